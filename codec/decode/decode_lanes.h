// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The lane decoder: sixteen characters in the byte lanes of two 64-bit
// words, each lane's nibble value from masks and arithmetic (ct.h), on any
// byte order. The decoder of targets without a vector unit to count on
// (s390x, 32-bit x86); its loads and stores of a partial chunk also serve
// the vector decoder. Internal to the library; decode.h drives it.
#ifndef TARNEL_DECODE_LANES_H
#define TARNEL_DECODE_LANES_H

#include <cstddef>
#include <cstdint>

#include "ct.h"

namespace tarnel {

constexpr size_t kChunk = 16;  // characters a chunk: eight output bytes, two chunks a step

// The fewer of x and limit.
[[gnu::always_inline]] constexpr size_t fewer(size_t x, size_t limit) {
  return x < limit ? x : limit;
}

// Characters at to at + count - 1 of text (count at most 8) in the byte
// lanes 0 to count - 1 of a word, the rest 0, on any byte order. Only
// those characters are read, and no pointer past them is formed.
[[gnu::always_inline]] inline uint64_t load_lanes(const char *text, size_t at, size_t count) {
  uint64_t chars = 0;
  for (size_t k = 0; k < count; ++k) {
    chars |= static_cast<uint64_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
  }
  return chars;
}

// Writes the first count (at most 16) bytes of low, then high, each
// least significant byte first, to dst, on any byte order.
[[gnu::always_inline]] inline void store_words(uint8_t *dst, uint64_t low, uint64_t high,
                                               size_t count) {
  const size_t in_low = fewer(count, 8);
  for (size_t j = 0; j < in_low; ++j) {
    dst[j] = static_cast<uint8_t>(low >> (8 * j));
  }
  for (size_t j = 8; j < count; ++j) {
    dst[j] = static_cast<uint8_t>(high >> (8 * (j - 8)));
  }
}

namespace lanes {

using ct::lanes::in_range;
using ct::lanes::kTops;
using ct::lanes::minus;
using ct::lanes::splat;
using ct::lanes::widen;
using Chars = ct::lanes::Pair;

// The sixteen bytes of thirty-two nibble values, two a byte, high nibble
// first, in the byte lanes of two words.
struct Bytes {
  uint64_t low;
  uint64_t high;
};

// Lane 2j holds the high nibble of byte j, lane 2j + 1 the low one: pair
// them in 16-bit lanes, then close up the four bytes.
[[gnu::always_inline]] inline uint64_t pack_half(uint64_t values) {
  uint64_t bytes = ((values << 4) | (values >> 8)) & 0x00FF00FF00FF00FFU;
  bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFU;
  return (bytes | (bytes >> 16)) & 0xFFFFFFFFU;
}

// How decode.h moves chunks in and out, shared by both alphabets.
struct Decoder {
  using Chars = lanes::Chars;

  // The first count (at most 16) characters from text + at, the other
  // lanes 0.
  [[gnu::always_inline]] static Chars load_chunk(const char *text, size_t at, size_t count) {
    const uint64_t low = load_lanes(text, at, fewer(count, 8));
    const uint64_t high = count > 8 ? load_lanes(text, at + 8, count - 8) : 0;
    return Chars{low, high};
  }

  // The nibble values of characters 0-15 in first, 16-31 in second.
  [[gnu::always_inline]] static Bytes pack_nibbles(Chars first, Chars second) {
    return {pack_half(first[0]) | (pack_half(first[1]) << 32),
            pack_half(second[0]) | (pack_half(second[1]) << 32)};
  }

  // Writes the first count (at most 16) of bytes to dst.
  [[gnu::always_inline]] static void store_bytes(uint8_t *dst, Bytes bytes, size_t count) {
    store_words(dst, bytes.low, bytes.high, count);
  }
};

// 0-9, a-f and A-F as 0 to 15, every other byte as 0.
struct Hex : Decoder {
  [[gnu::always_inline]] static Chars values(Chars chars) {
    const Chars ascii = ~widen(chars & kTops);  // lanes 0x80 and up are in no alphabet
    const Chars plain = chars & ~kTops;
    // Setting bit 5 folds A-F onto a-f and no other byte onto them. Digits
    // are matched unfolded: folded, 0x10-0x19 would pass as digits.
    const Chars folded = plain | splat(0x20);
    const Chars digits = widen(in_range(plain, '0', '9')) & minus(plain, '0');
    const Chars letters = widen(in_range(folded, 'a', 'f')) & minus(folded, 'a' - 10);
    return (digits | letters) & ascii;
  }
};

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0. Setting bit 5 folds B-V onto b-v and no other byte onto
// them. d to l (2 to 10) and t to v (13 to 15) are runs; b, n and r stand
// alone; c, 0, adds nothing.
struct Modhex : Decoder {
  [[gnu::always_inline]] static Chars values(Chars chars) {
    const Chars ascii = ~widen(chars & kTops);
    const Chars l = (chars & ~kTops) | splat(0x20);
    const Chars values =
        (widen(in_range(l, 'b', 'b')) & splat(1)) | (widen(in_range(l, 'd', 'l')) & minus(l, 'b')) |
        (widen(in_range(l, 'n', 'n')) & splat(11)) | (widen(in_range(l, 'r', 'r')) & splat(12)) |
        (widen(in_range(l, 't', 'v')) & minus(l, 'g'));
    return values & ascii;
  }
};

}  // namespace lanes
}  // namespace tarnel

#endif  // TARNEL_DECODE_LANES_H
