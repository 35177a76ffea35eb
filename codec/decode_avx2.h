// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A whole token's 32 characters into its block, with AVX2: one 32-lane
// vector, the ModHex arithmetic of decode_vector.h written in AVX2's own
// intrinsics (a 32-byte vector may not cross into code that was not built
// for AVX), each pair of nibbles joined by VPMADDUBSW (high * 16 + low),
// then one pack of the two 128-bit halves. For x86-64 code built for AVX2;
// the caller has checked that none of the characters is the NUL. Internal
// to the library.
#ifndef TARNEL_DECODE_AVX2_H
#define TARNEL_DECODE_AVX2_H

#if defined(__x86_64__)

#include <immintrin.h>

namespace tarnel::avx2 {

#define TARNEL_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

TARNEL_AVX2 __m256i splat(char byte) { return _mm256_set1_epi8(byte); }

// All ones in the lanes of v at most hi, unsigned.
TARNEL_AVX2 __m256i mask_at_most(__m256i v, char hi) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, splat(hi)), v);
}

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0: with bit 5 set and 'b' taken away, b to v lie at 0 to
// 20; d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
TARNEL_AVX2 __m256i modhex_values(__m256i chars) {
  const __m256i x = _mm256_sub_epi8(_mm256_or_si256(chars, splat(0x20)), splat('b'));
  const __m256i runs = _mm256_or_si256(
      _mm256_and_si256(x, mask_at_most(_mm256_sub_epi8(x, splat(2)), 8)),
      _mm256_and_si256(_mm256_sub_epi8(x, splat(5)),
                       mask_at_most(_mm256_sub_epi8(x, splat(18)), 2)));
  const __m256i singles = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(splat(1), _mm256_cmpeq_epi8(x, splat(0))),
                      _mm256_and_si256(splat(11), _mm256_cmpeq_epi8(x, splat(12)))),
      _mm256_and_si256(splat(12), _mm256_cmpeq_epi8(x, splat(16))));
  return _mm256_or_si256(runs, singles);
}

// The 16 bytes of the 32 ModHex characters at text.
TARNEL_AVX2 __m128i decode_modhex_block(const char *text) {
  const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  const __m256i pairs = _mm256_maddubs_epi16(modhex_values(chars), _mm256_set1_epi16(0x0110));
  return _mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
}

#undef TARNEL_AVX2

}  // namespace tarnel::avx2

#endif

#endif  // TARNEL_DECODE_AVX2_H
