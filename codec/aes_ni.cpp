// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// AES-128 decryption of one block with the x86 AES instructions: the FIPS
// 197 key expansion (5.2), then the equivalent inverse cipher (5.3.5), whose
// middle round keys go through InvMixColumns (AESIMC) so that AESDEC can
// run them. The instructions take no time and no address from their
// data, and the eleven round keys and the block live in vector registers
// only: on x86-64 nothing secret is written to memory. (32-bit x86 has
// eight vector registers; there the caller burns what spilled.)
#include "aes.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>
#include <wmmintrin.h>

#define TARNEL_AESNI [[gnu::target("aes,sse2"), gnu::always_inline]] inline

namespace tarnel {
namespace {

// One step of the AES-128 key expansion (Nk = 4), from round key i - 1 to
// round key i: w[4i] = w[4i - 4] ^ SubWord(RotWord(w[4i - 1])) ^ Rcon[i],
// then each further word the XOR of the one before it and the one four
// before. AESKEYGENASSIST gives SubWord(RotWord(w[4i - 1])) ^ Rcon[i] in
// its top lane. (Built from AESENCLAST instead, the schedule took 1.4
// times as long on the CPUs measured: bench/aes_ni_enclast.h.)
template <int kRcon>
TARNEL_AESNI __m128i next_round_key(__m128i key) {
  const __m128i word = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, kRcon), 0xFF);
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
  return _mm_xor_si128(key, word);
}

}  // namespace

[[gnu::target("aes,sse2")]] void aes_ni_decrypt(uint8_t *out, const uint8_t *in,
                                                const uint8_t *key) {
  const __m128i k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  const __m128i k1 = next_round_key<0x01>(k0);
  const __m128i k2 = next_round_key<0x02>(k1);
  const __m128i k3 = next_round_key<0x04>(k2);
  const __m128i k4 = next_round_key<0x08>(k3);
  const __m128i k5 = next_round_key<0x10>(k4);
  const __m128i k6 = next_round_key<0x20>(k5);
  const __m128i k7 = next_round_key<0x40>(k6);
  const __m128i k8 = next_round_key<0x80>(k7);
  const __m128i k9 = next_round_key<0x1B>(k8);
  const __m128i k10 = next_round_key<0x36>(k9);

  __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), k10);
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k9));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k8));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k7));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k6));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k5));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k4));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k3));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k2));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k1));
  x = _mm_aesdeclast_si128(x, k0);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
}

}  // namespace tarnel

#else

namespace tarnel {

// Never chosen: aes_backend_available says no on other CPUs.
void aes_ni_decrypt(uint8_t *, const uint8_t *, const uint8_t *) { __builtin_trap(); }

}  // namespace tarnel

#endif
