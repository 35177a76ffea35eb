// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Constant-time selection on byte values: one value at a time, sixteen in
// the byte lanes of two 64-bit words, sixteen in one vector, or a block
// decoder's 16 or 32. Each mask
// is all ones or all zeros and comes from arithmetic alone, so that no
// branch and no load address depends on the values compared (the way
// BearSSL and libsodium treat secret data). Internal to the library.
#ifndef TARNEL_CT_H
#define TARNEL_CT_H

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#include "isa.h"
#endif

namespace tarnel::ct {

// 1 when x < y, else 0, for x and y below 256: the unsigned difference
// wraps round, setting bit 8 and above, exactly when x < y.
[[gnu::always_inline]] constexpr unsigned less(unsigned x, unsigned y) {
  return ((x - y) >> 8) & 1U;
}

// All ones when lo <= x <= hi, else 0; all three below 256.
[[gnu::always_inline]] constexpr unsigned range_mask(unsigned x, unsigned lo, unsigned hi) {
  return 0U - ((less(x, lo) | less(hi, x)) ^ 1U);
}

// All ones when x == y, else 0; both below 256.
[[gnu::always_inline]] constexpr unsigned equal_mask(unsigned x, unsigned y) {
  return range_mask(x, y, y);
}

// Sixteen byte lanes in two 64-bit words (SIMD within a register), for
// targets without a vector unit to count on.
namespace lanes {

constexpr uint64_t kOnes = 0x0101010101010101U;  // 1 in every byte lane
constexpr uint64_t kTops = 0x8080808080808080U;  // bit 7 of every lane

// Two words side by side: the compiler splits them into two words where
// the target has no vector unit. The operations on them are plain
// arithmetic, so either way no branch.
using Pair = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pair splat(unsigned byte) { return Pair{} + kOnes * byte; }

// Bit 7 set in the lanes of v (lanes below 0x80) that lie in [lo, hi],
// lo and hi below 0x80. Setting bit 7 before subtracting keeps a borrow
// inside its lane.
[[gnu::always_inline]] inline Pair in_range(Pair v, unsigned lo, unsigned hi) {
  return ((v | kTops) - splat(lo)) & ((splat(hi) | kTops) - v) & kTops;
}

// 0xFF in every lane whose bit 7 is set in tops (a result of in_range).
[[gnu::always_inline]] inline Pair widen(Pair tops) { return tops | (tops - (tops >> 7)); }

// Each lane of v minus k, for lanes not below k; other lanes are garbage.
[[gnu::always_inline]] inline Pair minus(Pair v, unsigned k) {
  return ((v | kTops) - splat(k)) & ~kTops;
}

}  // namespace lanes

// Sixteen bytes, one a lane of a vector, as GCC's and Clang's vector
// extensions give them: the compares
// become the target's own byte compares (PMINUB and PCMPEQB with SSE2,
// CMHS and CMEQ with NEON), each lane's result all ones or all zeros.
// Always inlined: a vector helper left out of line would take and return
// its vectors on the stack.
namespace vector {

using Chars = uint8_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Chars splat(unsigned byte) {
  return Chars{} + static_cast<uint8_t>(byte);
}
[[gnu::always_inline]] inline Chars mask_at_most(Chars v, unsigned hi) {
  return reinterpret_cast<Chars>(v <= splat(hi));
}
[[gnu::always_inline]] inline Chars mask_equal(Chars v, unsigned k) {
  return reinterpret_cast<Chars>(v == splat(k));
}

}  // namespace vector

#if defined(__x86_64__)
// The same two masks on the block decoders' vectors, 16 lanes with SSSE3
// or 32 with AVX2, overloaded on the width, each built for its own target
// (which only x86-64 has).
namespace blocks {

// All ones in the lanes of v at most hi, unsigned.
TARNEL_SSSE3 __m128i mask_at_most(__m128i v, __m128i hi) {
  return _mm_cmpeq_epi8(_mm_min_epu8(v, hi), v);
}
TARNEL_AVX2 __m256i mask_at_most(__m256i v, __m256i hi) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, hi), v);
}
// All ones in the lanes where a equals b.
TARNEL_SSSE3 __m128i mask_equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
TARNEL_AVX2 __m256i mask_equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }

}  // namespace blocks
#endif

}  // namespace tarnel::ct

#endif  // TARNEL_CT_H
