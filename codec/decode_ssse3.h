// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Whole blocks of 32 characters into their 16 bytes, with SSSE3: two
// 16-lane halves, one after the other, each lane's value from compares
// and masks as in decode_vector.h, each pair of nibbles joined by
// PMADDUBSW (high * 16 + low), then one pack. The constants are memory
// operands, so that the decoder needs only four registers: beside the
// eleven round keys of tarnel_parse there are five. For x86-64 code built
// for SSSE3; the caller has checked that none of the 32 characters is the
// NUL. Internal to the library.
#ifndef TARNEL_DECODE_SSSE3_H
#define TARNEL_DECODE_SSSE3_H

#if defined(__x86_64__)

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tarnel::blocks {

// Every constant of the block decoders, one 32-byte row each (the SSSE3
// ones read the first 16 bytes).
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

TARNEL_SSSE3 __m128i row(const uint8_t (&r)[32]) {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(r));
}

// Keeps v in a register, computed here: the terms of a decoder are then
// added one at a time, rather than all at once in a balanced tree that
// takes a register for each (the compiler reassociates a chain of ORs).
TARNEL_SSSE3 __m128i step(__m128i v) {
  asm("" : "+x"(v));
  return v;
}

// All ones in the lanes of v at most hi, unsigned.
TARNEL_SSSE3 __m128i mask_at_most(__m128i v, __m128i hi) {
  return _mm_cmpeq_epi8(_mm_min_epu8(v, hi), v);
}

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0: with bit 5 set and 'b' taken away, b to v lie at 0 to
// 20; d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
struct Modhex {
  TARNEL_SSSE3 static __m128i values(__m128i c, const Constants *k) {
    const __m128i x = step(_mm_sub_epi8(_mm_or_si128(c, row(k->bit5)), row(k->b)));
    __m128i v = step(_mm_and_si128(x, mask_at_most(_mm_sub_epi8(x, row(k->two)), row(k->eight))));
    v = step(_mm_or_si128(
        v, _mm_and_si128(_mm_sub_epi8(x, row(k->five)),
                         mask_at_most(_mm_sub_epi8(x, row(k->eighteen)), row(k->two)))));
    v = step(_mm_or_si128(v, _mm_and_si128(row(k->one), _mm_cmpeq_epi8(x, _mm_setzero_si128()))));
    v = step(_mm_or_si128(v, _mm_and_si128(row(k->eleven), _mm_cmpeq_epi8(x, row(k->twelve)))));
    return _mm_or_si128(v, _mm_and_si128(row(k->twelve), _mm_cmpeq_epi8(x, row(k->sixteen))));
  }
};

// 0-9, a-f and A-F as 0 to 15, every other byte as 0: digits unfolded,
// letters with bit 5 set; bytes from 0x80 wrap far above either range.
struct Hex {
  TARNEL_SSSE3 static __m128i values(__m128i c, const Constants *k) {
    const __m128i digit = _mm_sub_epi8(c, row(k->digit0));
    const __m128i digits = step(_mm_and_si128(digit, mask_at_most(digit, row(k->nine))));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, row(k->bit5)), row(k->a));
    return _mm_or_si128(digits, _mm_and_si128(_mm_add_epi8(letter, row(k->ten)),
                                              mask_at_most(letter, row(k->five))));
  }
};

template <typename Alphabet>
TARNEL_SSSE3 __m128i half(const char *text, const Constants *k) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  return _mm_maddubs_epi16(Alphabet::values(c, k), row(k->weights));
}

// The 16 bytes of the 32 characters at text.
template <typename Alphabet>
TARNEL_SSSE3 __m128i decode_ssse3(const char *text) {
  // A table pointer of its own for each half, so that the compiler cannot
  // share the loads of one half's constants with the other's by keeping
  // them in registers.
  const __m128i first = step(half<Alphabet>(text, constants()));
  return _mm_packus_epi16(first, half<Alphabet>(text + 16, constants()));
}

#undef TARNEL_SSSE3

}  // namespace tarnel::blocks

#endif

#endif  // TARNEL_DECODE_SSSE3_H
