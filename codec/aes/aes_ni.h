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
#include "isa.h"

// The attributes of a function that holds round keys (RoundKeys, below),
// built for isa. The sanitizers are off there: AddressSanitizer keeps each
// aggregate of a function that it instruments in stack memory, and
// UndefinedBehaviorSanitizer each that an asm's operand names, and the
// round keys would stay there after the call. The bounds of such a
// function's reads and writes are left to the guard-page tests.
#define TARNEL_HOLDS_ROUND_KEYS(isa) \
  [[gnu::target(isa)]] __attribute__((no_sanitize("address", "undefined")))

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
TARNEL_AESNI __m128i enclast_word(__m128i key) {
  const __m128i rot_last =
      _mm_setr_epi8(13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12);
  return _mm_aesenclast_si128(_mm_shuffle_epi8(key, rot_last), _mm_set1_epi32(kRcon));
}

// One step of the AES-128 key expansion (Nk = 4), from round key i - 1 to
// round key i: w[4i] = w[4i - 4] ^ word, then each further word the XOR of
// the one before it and the one four before.
template <Schedule kSchedule, int kRcon>
TARNEL_AESNI __m128i next_round_key(__m128i key) {
  const __m128i word =
      kSchedule == Schedule::kEnclast ? enclast_word<kRcon>(key) : assist_word<kRcon>(key);
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
  return _mm_xor_si128(key, word);
}

// The eleven round keys of one key, by name. Passed and returned by value
// only: once the functions below are inlined the compiler keeps each in a
// register, as it does a local; behind a reference or in an array indexed
// in a loop they would be kept in memory (and are, where a sanitizer
// checks each reference).
struct RoundKeys {
  __m128i k0, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10;
};

// Round keys 0 to 2 of the 16 bytes at key (the rest zero), then 3 to 10:
// in two parts, for a caller that does other work between them.
template <Schedule kSchedule>
TARNEL_AESNI RoundKeys first_round_keys(const uint8_t *key) {
  RoundKeys r{};
  r.k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  r.k1 = next_round_key<kSchedule, 0x01>(r.k0);
  r.k2 = next_round_key<kSchedule, 0x02>(r.k1);
  return r;
}
template <Schedule kSchedule>
TARNEL_AESNI RoundKeys last_round_keys(RoundKeys r) {
  r.k3 = next_round_key<kSchedule, 0x04>(r.k2);
  r.k4 = next_round_key<kSchedule, 0x08>(r.k3);
  r.k5 = next_round_key<kSchedule, 0x10>(r.k4);
  r.k6 = next_round_key<kSchedule, 0x20>(r.k5);
  r.k7 = next_round_key<kSchedule, 0x40>(r.k6);
  r.k8 = next_round_key<kSchedule, 0x80>(r.k7);
  r.k9 = next_round_key<kSchedule, 0x1B>(r.k8);
  r.k10 = next_round_key<kSchedule, 0x36>(r.k9);
  return r;
}
template <Schedule kSchedule>
TARNEL_AESNI RoundKeys round_keys(const uint8_t *key) {
  return last_round_keys<kSchedule>(first_round_keys<kSchedule>(key));
}

// The round keys held where they stand: an empty asm that claims to read
// and change them in their registers, so that the compiler computes them
// here, ahead of what follows.
TARNEL_AESNI RoundKeys held(RoundKeys r) {
  asm volatile(""
               : "+x"(r.k0), "+x"(r.k1), "+x"(r.k2), "+x"(r.k3), "+x"(r.k4), "+x"(r.k5), "+x"(r.k6),
                 "+x"(r.k7), "+x"(r.k8), "+x"(r.k9), "+x"(r.k10));
  return r;
}

// The inverse cipher of block x.
TARNEL_AESNI __m128i decrypt(__m128i x, RoundKeys r) {
  x = _mm_xor_si128(x, r.k10);
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k9));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k8));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k7));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k6));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k5));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k4));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k3));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k2));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r.k1));
  return _mm_aesdeclast_si128(x, r.k0);
}

// The backend's way: the round keys as the inverse cipher needs them.
template <Schedule kSchedule>
TARNEL_AESNI __m128i decrypt_under(__m128i x, const uint8_t *key) {
  return decrypt(x, round_keys<kSchedule>(key));
}

}  // namespace tarnel::aes_ni

#endif

#endif  // TARNEL_AES_NI_H
