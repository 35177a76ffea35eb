// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A whole token's 32 characters into its block, with SSSE3: two 16-lane
// halves through the vector decoder's alphabets (decode_vector.h), one
// after the other so that few registers are live at once, each pair of
// nibbles joined by PMADDUBSW (high * 16 + low), then one pack. For
// x86-64 code built for SSSE3; the caller has checked that none of the
// characters is the NUL. Internal to the library.
#ifndef TARNEL_DECODE_SSSE3_H
#define TARNEL_DECODE_SSSE3_H

#if defined(__x86_64__)

#include <tmmintrin.h>

#include "decode_vector.h"

namespace tarnel::ssse3 {

// 0x10 then 0x01 in each 16-bit lane: the weights of the high and the low
// nibble.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i nibble_weights() {
  return _mm_set1_epi16(0x0110);
}

template <typename Alphabet>
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i half(const char *text) {
  vector::Chars chars;
  __builtin_memcpy(&chars, text, sizeof chars);
  return _mm_maddubs_epi16(reinterpret_cast<__m128i>(Alphabet::values(chars)), nibble_weights());
}

// The 16 bytes of the 32 characters at text.
template <typename Alphabet>
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i decode_block(const char *text) {
  const __m128i first = half<Alphabet>(text);
  return _mm_packus_epi16(first, half<Alphabet>(text + 16));
}

}  // namespace tarnel::ssse3

#endif

#endif  // TARNEL_DECODE_SSSE3_H
