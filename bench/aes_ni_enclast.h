// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES-NI backend with its key schedule built the other way, from
// AESENCLAST, kept for the benchmark: the library builds it from
// AESKEYGENASSIST, which this measurement found faster. Not built into the
// library.
#ifndef BENCH_AES_NI_ENCLAST_H
#define BENCH_AES_NI_ENCLAST_H

#include <emmintrin.h>
#include <wmmintrin.h>

#include <cstdint>

namespace bench {

#define BENCH_AESNI [[gnu::target("aes,sse2"), gnu::always_inline]] inline

// FIPS 197 5.2 for Nk = 4. SubWord comes from AESENCLAST on w[4i - 1] in
// all four columns, where ShiftRows moves nothing; its round key, Rcon one
// byte up, becomes Rcon in the low byte once RotWord turns each lane.
template <int kRcon>
BENCH_AESNI __m128i next_round_key(__m128i key) {
  __m128i word = _mm_aesenclast_si128(_mm_shuffle_epi32(key, 0xFF), _mm_set1_epi32(kRcon << 8));
  word = _mm_or_si128(_mm_srli_epi32(word, 8), _mm_slli_epi32(word, 24));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
  return _mm_xor_si128(key, word);
}

[[gnu::target("aes,sse2"), gnu::noinline]] inline void aes_ni_enclast_decrypt(uint8_t *out,
                                                                              const uint8_t *in,
                                                                              const uint8_t *key) {
  __m128i k[11];
  k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  k[1] = next_round_key<0x01>(k[0]);
  k[2] = next_round_key<0x02>(k[1]);
  k[3] = next_round_key<0x04>(k[2]);
  k[4] = next_round_key<0x08>(k[3]);
  k[5] = next_round_key<0x10>(k[4]);
  k[6] = next_round_key<0x20>(k[5]);
  k[7] = next_round_key<0x40>(k[6]);
  k[8] = next_round_key<0x80>(k[7]);
  k[9] = next_round_key<0x1B>(k[8]);
  k[10] = next_round_key<0x36>(k[9]);
  __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), k[10]);
  for (int round = 9; round >= 1; --round) {
    x = _mm_aesdec_si128(x, _mm_aesimc_si128(k[round]));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_aesdeclast_si128(x, k[0]));
}

}  // namespace bench

#endif  // BENCH_AES_NI_ENCLAST_H
