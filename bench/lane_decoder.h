// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The decoders as they were before they loaded whole vectors: a NUL scan
// eight at a time, then the characters moved into the lanes of two words a
// byte at a time. Kept for the benchmark to measure the vector decoders
// against; not built into the library.
#ifndef BENCH_LANE_DECODER_H
#define BENCH_LANE_DECODER_H

#include <cstddef>
#include <cstdint>

#include "decode.h"

namespace lane_decoder {

// The lane arithmetic is the library's own (its decoder on targets without
// a vector unit); what differs is how the characters got there.
namespace lanes = tarnel::lanes;
using Hex = tarnel::lanes::Hex;
using Modhex = tarnel::lanes::Modhex;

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
