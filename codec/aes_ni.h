// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES-128 steps with the x86 AES instructions, for the AES-NI backend
// and the fused path of tarnel_parse: the FIPS 197 key expansion (5.2) in
// two forms, and the equivalent inverse cipher (5.3.5), whose middle round
// keys go through InvMixColumns (AESIMC) so that AESDEC can run them. The
// instructions take no time and no address from their data; inlined, the
// round keys live in vector registers only. Internal to the library.
#ifndef TARNEL_AES_NI_H
#define TARNEL_AES_NI_H

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>
#include <tmmintrin.h>
#include <wmmintrin.h>

#include <cstdint>

#include "aes.h"

#define TARNEL_AESNI [[gnu::target("aes,sse2"), gnu::always_inline]] inline

namespace tarnel::aes_ni {

// Two ways to SubWord(RotWord(w[4i - 1])) ^ Rcon[i] (Schedule, aes.h).
// AESKEYGENASSIST gives it in its top lane; it is as fast as any AES
// instruction on AMD's CPUs, but microcoded, several times slower, on
// Intel's. PSHUFB puts RotWord(w[4i - 1]) in all four columns, where
// ShiftRows moves nothing, and AESENCLAST then adds SubWord and, as its
// round key, Rcon in every column.

template <int kRcon>
TARNEL_AESNI __m128i assist_word(__m128i key) {
  return _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, kRcon), 0xFF);
}

template <int kRcon>
[[gnu::target("aes,ssse3"), gnu::always_inline]] inline __m128i enclast_word(__m128i key) {
  const __m128i rot_last =
      _mm_setr_epi8(13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12);
  return _mm_aesenclast_si128(_mm_shuffle_epi8(key, rot_last), _mm_set1_epi32(kRcon));
}

// One step of the AES-128 key expansion (Nk = 4), from round key i - 1 to
// round key i: w[4i] = w[4i - 4] ^ word, then each further word the XOR of
// the one before it and the one four before.
template <Schedule kSchedule, int kRcon>
[[gnu::target("aes,ssse3"), gnu::always_inline]] inline __m128i next_round_key(__m128i key) {
  const __m128i word =
      kSchedule == Schedule::kEnclast ? enclast_word<kRcon>(key) : assist_word<kRcon>(key);
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
  return _mm_xor_si128(key, word);
}

// The inverse cipher of block x under the round keys k0 to k10.
TARNEL_AESNI __m128i decrypt(__m128i x, __m128i k0, __m128i k1, __m128i k2, __m128i k3, __m128i k4,
                             __m128i k5, __m128i k6, __m128i k7, __m128i k8, __m128i k9,
                             __m128i k10) {
  x = _mm_xor_si128(x, k10);
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k9));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k8));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k7));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k6));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k5));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k4));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k3));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k2));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(k1));
  return _mm_aesdeclast_si128(x, k0);
}

// Declares k0 to k10, the round keys of the 16 bytes at key, as local
// variables of the caller: by name and by value, where the compiler keeps
// them in registers; an array, or keys behind a reference, would be kept
// in memory where a sanitizer instruments the code. In two parts, for a
// caller that does other work between them: k0 to k2, then k3 to k10.
#define TARNEL_AES_NI_FIRST_ROUND_KEYS(kSchedule, key)                  \
  __m128i k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key)); \
  __m128i k1 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x01>(k0);   \
  __m128i k2 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x02>(k1)
#define TARNEL_AES_NI_LAST_ROUND_KEYS(kSchedule)                      \
  __m128i k3 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x04>(k2); \
  __m128i k4 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x08>(k3); \
  __m128i k5 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x10>(k4); \
  __m128i k6 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x20>(k5); \
  __m128i k7 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x40>(k6); \
  __m128i k8 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x80>(k7); \
  __m128i k9 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x1B>(k8); \
  __m128i k10 = ::tarnel::aes_ni::next_round_key<kSchedule, 0x36>(k9)
#define TARNEL_AES_NI_ROUND_KEYS(kSchedule, key)  \
  TARNEL_AES_NI_FIRST_ROUND_KEYS(kSchedule, key); \
  TARNEL_AES_NI_LAST_ROUND_KEYS(kSchedule)

// The eleven, as asm operands that an asm reads and changes in their
// registers: an empty asm with them holds the schedule where it stands.
#define TARNEL_AES_NI_HELD                                                                  \
  "+x"(k0), "+x"(k1), "+x"(k2), "+x"(k3), "+x"(k4), "+x"(k5), "+x"(k6), "+x"(k7), "+x"(k8), \
      "+x"(k9), "+x"(k10)

// The eleven as the arguments of decrypt.
#define TARNEL_AES_NI_KEYS k0, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10

// The backend's way: the round keys as the inverse cipher needs them.
template <Schedule kSchedule>
[[gnu::target("aes,ssse3"), gnu::always_inline]] inline __m128i decrypt_under(__m128i x,
                                                                              const uint8_t *key) {
  TARNEL_AES_NI_ROUND_KEYS(kSchedule, key);
  return decrypt(x, TARNEL_AES_NI_KEYS);
}

}  // namespace tarnel::aes_ni

#endif

#endif  // TARNEL_AES_NI_H
