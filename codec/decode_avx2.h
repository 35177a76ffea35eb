// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Whole blocks of 32 characters into their 16 bytes, with AVX2: the
// arithmetic of decode_ssse3.h on one 32-lane vector, with the same
// constants as memory operands, each pair of nibbles joined by VPMADDUBSW,
// then one pack of the two 128-bit halves. For x86-64 code built for
// AVX2; the caller has checked that none of the 32 characters is the NUL.
// Internal to the library.
#ifndef TARNEL_DECODE_AVX2_H
#define TARNEL_DECODE_AVX2_H

#if defined(__x86_64__)

#include <immintrin.h>

#include "decode_ssse3.h"

namespace tarnel::blocks {

#define TARNEL_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

TARNEL_AVX2 __m256i row256(const uint8_t (&r)[32]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(r));
}

TARNEL_AVX2 __m256i step(__m256i v) {
  asm("" : "+x"(v));
  return v;
}

TARNEL_AVX2 __m256i mask_at_most(__m256i v, __m256i hi) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, hi), v);
}

struct Modhex256 {
  TARNEL_AVX2 static __m256i values(__m256i c, const Constants *k) {
    const __m256i x = step(_mm256_sub_epi8(_mm256_or_si256(c, row256(k->bit5)), row256(k->b)));
    __m256i v = step(
        _mm256_and_si256(x, mask_at_most(_mm256_sub_epi8(x, row256(k->two)), row256(k->eight))));
    v = step(_mm256_or_si256(
        v,
        _mm256_and_si256(_mm256_sub_epi8(x, row256(k->five)),
                         mask_at_most(_mm256_sub_epi8(x, row256(k->eighteen)), row256(k->two)))));
    v = step(_mm256_or_si256(
        v, _mm256_and_si256(row256(k->one), _mm256_cmpeq_epi8(x, _mm256_setzero_si256()))));
    v = step(_mm256_or_si256(
        v, _mm256_and_si256(row256(k->eleven), _mm256_cmpeq_epi8(x, row256(k->twelve)))));
    return _mm256_or_si256(
        v, _mm256_and_si256(row256(k->twelve), _mm256_cmpeq_epi8(x, row256(k->sixteen))));
  }
};

struct Hex256 {
  TARNEL_AVX2 static __m256i values(__m256i c, const Constants *k) {
    const __m256i digit = _mm256_sub_epi8(c, row256(k->digit0));
    const __m256i digits = step(_mm256_and_si256(digit, mask_at_most(digit, row256(k->nine))));
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(c, row256(k->bit5)), row256(k->a));
    return _mm256_or_si256(digits, _mm256_and_si256(_mm256_add_epi8(letter, row256(k->ten)),
                                                    mask_at_most(letter, row256(k->five))));
  }
};

// The 16 bytes of the 32 characters at text.
template <typename Alphabet>
TARNEL_AVX2 __m128i decode_avx2(const char *text) {
  const Constants *k = constants();
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  const __m256i pairs = _mm256_maddubs_epi16(Alphabet::values(c, k), row256(k->weights));
  return _mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
}

#undef TARNEL_AVX2

}  // namespace tarnel::blocks

#endif

#endif  // TARNEL_DECODE_AVX2_H
