// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Whole blocks of 32 characters into their 16 bytes, one decoder at two
// widths: with SSSE3, two 16-lane halves one after the other; with AVX2,
// one 32-lane vector. Each lane's value comes from compares and masks
// (ct.h) as in decode_vector.h, each pair of nibbles is joined by
// PMADDUBSW (high * 16 + low), then one pack. The constants are memory
// operands, so that the SSSE3 decoder needs only four registers: beside
// the eleven round keys of tarnel_parse there are five. For x86-64 code
// built for SSSE3 or AVX2; the caller has checked that none of the 32
// characters is the NUL. Internal to the library.
#ifndef TARNEL_DECODE_BLOCKS_H
#define TARNEL_DECODE_BLOCKS_H

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "ct.h"
#include "isa.h"

namespace tarnel::blocks {

// Every constant of the block decoders, one 32-byte row each (the SSSE3
// decoder reads the first 16 bytes).
struct alignas(32) Constants {
  uint8_t bit5[32], b[32], two[32], eight[32], five[32], eighteen[32], one[32], eleven[32],
      twelve[32], sixteen[32], digit0[32], nine[32], a[32], ten[32], weights[32];
};

constexpr Constants make_constants() {
  Constants c{};
  for (size_t i = 0; i < 32; ++i) {
    c.bit5[i] = 0x20;
    c.b[i] = 'b';
    c.two[i] = 2;
    c.eight[i] = 8;
    c.five[i] = 5;
    c.eighteen[i] = 18;
    c.one[i] = 1;
    c.eleven[i] = 11;
    c.twelve[i] = 12;
    c.sixteen[i] = 16;
    c.digit0[i] = '0';
    c.nine[i] = 9;
    c.a[i] = 'a';
    c.ten[i] = 10;
    c.weights[i] = i % 2 == 0 ? 0x10 : 0x01;  // the high nibble's weight, then the low one's
  }
  return c;
}
// Internal to each file that uses it: one copy in each, no symbol to export.
static constexpr Constants kConstants = make_constants();

// The table through a pointer that the compiler cannot see through: each
// use of a constant is then a load, folded into its instruction, and no
// register is kept for one.
[[gnu::always_inline]] inline const Constants *constants() {
  const Constants *k = &kConstants;
  asm volatile("" : "+r"(k));
  return k;
}

// The operations of the decoders at each width, overloaded on it: 16
// lanes with SSSE3, 32 with AVX2. A constant's row is read at the width
// of the tag, a zero vector that the compiler drops.
TARNEL_SSSE3 __m128i row(const uint8_t (&r)[32], __m128i) {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(r));
}
TARNEL_AVX2 __m256i row(const uint8_t (&r)[32], __m256i) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(r));
}
TARNEL_SSSE3 __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
TARNEL_AVX2 __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
TARNEL_SSSE3 __m128i add(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
TARNEL_AVX2 __m256i add(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
TARNEL_SSSE3 __m128i both(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
TARNEL_AVX2 __m256i both(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
TARNEL_SSSE3 __m128i either(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
TARNEL_AVX2 __m256i either(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
TARNEL_SSSE3 __m128i zero(__m128i) { return _mm_setzero_si128(); }
TARNEL_AVX2 __m256i zero(__m256i) { return _mm256_setzero_si256(); }
using ct::blocks::mask_at_most;
using ct::blocks::mask_equal;

// Keeps v in a register, computed here: the terms of a decoder are then
// added one at a time, rather than all at once in a balanced tree that
// takes a register for each (the compiler reassociates a chain of ORs).
TARNEL_SSSE3 __m128i step(__m128i v) {
  asm("" : "+x"(v));
  return v;
}
TARNEL_AVX2 __m256i step(__m256i v) {
  asm("" : "+x"(v));
  return v;
}

// The alphabets, as tags.
struct Modhex {};
struct Hex {};

// Each alphabet's values at each width, written once and built for each
// width's target: a function built for SSSE3 cannot inline AVX2 code, nor
// a generic one either.
namespace ssse3 {
using Lanes = __m128i;
#define TARNEL_BLOCKS_TARGET TARNEL_SSSE3
#include "decode_blocks_values.h"
#undef TARNEL_BLOCKS_TARGET
}  // namespace ssse3
namespace avx2 {
using Lanes = __m256i;
#define TARNEL_BLOCKS_TARGET TARNEL_AVX2
#include "decode_blocks_values.h"
#undef TARNEL_BLOCKS_TARGET
}  // namespace avx2

template <typename Alphabet>
TARNEL_SSSE3 __m128i half(const char *text, const Constants *k) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  return _mm_maddubs_epi16(ssse3::values(Alphabet{}, c, k), row(k->weights, __m128i{}));
}

// The 16 bytes of the 32 characters at text, with SSSE3: two halves.
template <typename Alphabet>
TARNEL_SSSE3 __m128i decode_ssse3(const char *text) {
  // A table pointer of its own for each half, so that the compiler cannot
  // share the loads of one half's constants with the other's by keeping
  // them in registers.
  const __m128i first = step(half<Alphabet>(text, constants()));
  return _mm_packus_epi16(first, half<Alphabet>(text + 16, constants()));
}

// The same with AVX2, in one vector, then one pack of its two halves.
template <typename Alphabet>
TARNEL_AVX2 __m128i decode_avx2(const char *text) {
  const Constants *k = constants();
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  const __m256i pairs =
      _mm256_maddubs_epi16(avx2::values(Alphabet{}, c, k), row(k->weights, __m256i{}));
  return _mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
}

}  // namespace tarnel::blocks

#endif

#endif  // TARNEL_DECODE_BLOCKS_H
