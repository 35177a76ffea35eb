// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The decoders as they were before they loaded whole vectors: kept for the
// benchmark to measure the vector decoders against. Not built into the
// library.
//
// A key's text passes through here, so a character's value decides no
// branch and no load address: sixteen characters at a time sit in the
// byte lanes of two 64-bit words, and every lane's value comes from masks
// and arithmetic on the whole words (SIMD within a register), never from
// a table. The one branch on a character is the test for the NUL that
// ends the text, which reveals only the text's length.
#ifndef BENCH_LANE_DECODER_H
#define BENCH_LANE_DECODER_H

#include <cstddef>
#include <cstdint>

#include "ct.h"

namespace lane_decoder {

namespace lanes {

constexpr uint64_t kOnes = 0x0101010101010101U;  // 1 in every byte lane
constexpr uint64_t kTops = 0x8080808080808080U;  // bit 7 of every lane

// Two words side by side: sixteen lanes that vector units work on at once
// (SSE2 on x86-64); elsewhere the compiler splits them into two words. The
// operations on them are plain arithmetic, so either way no branch.
using Pair = uint64_t __attribute__((vector_size(16)));

inline Pair splat(unsigned byte) { return Pair{} + kOnes * byte; }

// Bit 7 set in the lanes of v (lanes below 0x80) that lie in [lo, hi],
// lo and hi below 0x80. Setting bit 7 before subtracting keeps a borrow
// inside its lane.
inline Pair in_range(Pair v, unsigned lo, unsigned hi) {
  return ((v | kTops) - splat(lo)) & ((splat(hi) | kTops) - v) & kTops;
}

// 0xFF in every lane whose bit 7 is set in tops (a result of in_range).
inline Pair widen(Pair tops) { return tops | (tops - (tops >> 7)); }

// Each lane of v minus k, for lanes not below k; other lanes are garbage.
inline Pair minus(Pair v, unsigned k) { return ((v | kTops) - splat(k)) & ~kTops; }

}  // namespace lanes

// The alphabets, each a type whose values() gives the values of sixteen
// characters, one a lane (a type, not a function pointer, so that every
// call is direct).

// 0-9, a-f and A-F as 0 to 15, every other byte as 0.
struct Hex {
  static lanes::Pair values(lanes::Pair chars);
};

inline lanes::Pair Hex::values(lanes::Pair chars) {
  using namespace lanes;
  const Pair ascii = ~widen(chars & kTops);  // lanes 0x80 and up are in no alphabet
  const Pair plain = chars & ~kTops;
  // Setting bit 5 folds A-F onto a-f and no other byte onto them. Digits
  // are matched unfolded: folded, 0x10-0x19 would pass as digits.
  const Pair folded = plain | splat(0x20);
  const Pair digits = widen(in_range(plain, '0', '9')) & minus(plain, '0');
  const Pair letters = widen(in_range(folded, 'a', 'f')) & minus(folded, 'a' - 10);
  return (digits | letters) & ascii;
}

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0. Setting bit 5 folds B-V onto b-v and no other byte onto
// them. d to l (2 to 10) and t to v (13 to 15) are runs; b, n and r stand
// alone; c, 0, adds nothing.
struct Modhex {
  static lanes::Pair values(lanes::Pair chars);
};

inline lanes::Pair Modhex::values(lanes::Pair chars) {
  using namespace lanes;
  const Pair ascii = ~widen(chars & kTops);
  const Pair l = (chars & ~kTops) | splat(0x20);
  const Pair values =
      (widen(in_range(l, 'b', 'b')) & splat(1)) | (widen(in_range(l, 'd', 'l')) & minus(l, 'b')) |
      (widen(in_range(l, 'n', 'n')) & splat(11)) | (widen(in_range(l, 'r', 'r')) & splat(12)) |
      (widen(in_range(l, 't', 'v')) & minus(l, 'g'));
  return values & ascii;
}

// Characters 0 to count - 1 of text (count at most 8) in lanes 0 to
// count - 1, the rest 0. A whole word is one load, on any byte order.
inline uint64_t load_lanes(const char *text, size_t count) {
  const auto lane = [text](size_t k) {
    return static_cast<uint64_t>(static_cast<unsigned char>(text[k])) << (8 * k);
  };
  if (count == 8) {
    return lane(0) | lane(1) | lane(2) | lane(3) | lane(4) | lane(5) | lane(6) | lane(7);
  }
  uint64_t chars = 0;
  for (size_t k = 0; k < count; ++k) {
    chars |= lane(k);
  }
  return chars;
}

// Writes n bytes to dst from the first 2n characters of text, high nibble
// first. A NUL ends the reading: it and all that would follow read as 0,
// and nothing after it is read.
template <typename Alphabet>
inline void decode_nibbles(uint8_t *dst, const char *text, size_t n) {
  // The text's length, up to the 2n characters wanted: the one branch on
  // its characters, and all that it reveals.
  // Eight at a time first: && stops at a NUL, so nothing past it is read.
  constexpr size_t kChars = 8;  // characters a word, four output bytes
  size_t length = 0;
  const char *t = text;
  while (length + kChars <= 2 * n && t[length] != '\0' && t[length + 1] != '\0' &&
         t[length + 2] != '\0' && t[length + 3] != '\0' && t[length + 4] != '\0' &&
         t[length + 5] != '\0' && t[length + 6] != '\0' && t[length + 7] != '\0') {
    length += kChars;
  }
  while (length < 2 * n && text[length] != '\0') {
    ++length;
  }
  const auto available = [length](size_t first) {
    return length <= first ? 0 : length - first < kChars ? length - first : kChars;
  };
  for (size_t at = 0; at < n; at += kChars) {
    const size_t first = 2 * at;
    const lanes::Pair v =
        Alphabet::values(lanes::Pair{load_lanes(text + first, available(first)),
                                     load_lanes(text + first + kChars, available(first + kChars))});
    for (size_t half = 0; half < 2; ++half) {
      // Lane 2j holds the high nibble of byte j, lane 2j + 1 the low one:
      // pair them in 16-bit lanes, then close up the four bytes.
      uint64_t bytes = ((v[half] << 4) | (v[half] >> 8)) & 0x00FF00FF00FF00FFU;
      bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFU;
      bytes = bytes | (bytes >> 16);
      const size_t start = at + half * kChars / 2;
      const size_t out = start >= n ? 0 : n - start < kChars / 2 ? n - start : kChars / 2;
      for (size_t j = 0; j < out; ++j) {
        dst[start + j] = static_cast<uint8_t>(bytes >> (8 * j));
      }
    }
  }
}

}  // namespace lane_decoder

#endif  // BENCH_LANE_DECODER_H
