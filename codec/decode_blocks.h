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

#define TARNEL_SSSE3 [[gnu::target("ssse3"), gnu::always_inline]] inline
#define TARNEL_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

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

// Each alphabet's values written once, and built at each width by a
// function of that width's target: a function built for SSSE3 cannot
// inline AVX2 code, nor a generic one either.
//
// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0: with bit 5 set and 'b' taken away, b to v lie at 0 to
// 20; d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
#define TARNEL_MODHEX_VALUES(Lanes)                                                     \
  const Lanes w{};                                                                      \
  const Lanes x = step(sub(either(c, row(k->bit5, w)), row(k->b, w)));                  \
  Lanes v = step(both(x, mask_at_most(sub(x, row(k->two, w)), row(k->eight, w))));      \
  v = step(either(v, both(sub(x, row(k->five, w)),                                      \
                          mask_at_most(sub(x, row(k->eighteen, w)), row(k->two, w))))); \
  v = step(either(v, both(row(k->one, w), mask_equal(x, zero(w)))));                    \
  v = step(either(v, both(row(k->eleven, w), mask_equal(x, row(k->twelve, w)))));       \
  return either(v, both(row(k->twelve, w), mask_equal(x, row(k->sixteen, w))))

// 0-9, a-f and A-F as 0 to 15, every other byte as 0: digits unfolded,
// letters with bit 5 set; bytes from 0x80 wrap far above either range.
#define TARNEL_HEX_VALUES(Lanes)                                                \
  const Lanes w{};                                                              \
  const Lanes digit = sub(c, row(k->digit0, w));                                \
  const Lanes digits = step(both(digit, mask_at_most(digit, row(k->nine, w)))); \
  const Lanes letter = sub(either(c, row(k->bit5, w)), row(k->a, w));           \
  return either(digits, both(add(letter, row(k->ten, w)), mask_at_most(letter, row(k->five, w))))

struct Modhex {
  TARNEL_SSSE3 static __m128i values(__m128i c, const Constants *k) {
    TARNEL_MODHEX_VALUES(__m128i);
  }
  TARNEL_AVX2 static __m256i values(__m256i c, const Constants *k) {
    TARNEL_MODHEX_VALUES(__m256i);
  }
};

struct Hex {
  TARNEL_SSSE3 static __m128i values(__m128i c, const Constants *k) { TARNEL_HEX_VALUES(__m128i); }
  TARNEL_AVX2 static __m256i values(__m256i c, const Constants *k) { TARNEL_HEX_VALUES(__m256i); }
};

#undef TARNEL_MODHEX_VALUES
#undef TARNEL_HEX_VALUES

template <typename Alphabet>
TARNEL_SSSE3 __m128i half(const char *text, const Constants *k) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  return _mm_maddubs_epi16(Alphabet::values(c, k), row(k->weights, __m128i{}));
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
  const __m256i pairs = _mm256_maddubs_epi16(Alphabet::values(c, k), row(k->weights, __m256i{}));
  return _mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
}

#undef TARNEL_SSSE3
#undef TARNEL_AVX2

}  // namespace tarnel::blocks

#endif

#endif  // TARNEL_DECODE_BLOCKS_H
