// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Two-characters-a-byte texts over a 16-letter alphabet (hex, ModHex):
// what a decoder may read, and which decoder this target runs. Internal
// to the library.
//
// A key's text passes through here, so a character's value decides no
// branch and no load address: sixteen characters at a time are decoded
// by masks and arithmetic, in the lanes of a vector (decode_vector.h) or
// of two words (decode_lanes.h). The one branch on a character is the
// test for the NUL that ends the text, which reveals only the text's
// length; it runs first, so that no character after the NUL is read and
// no pointer past it is formed.
#ifndef TARNEL_DECODE_H
#define TARNEL_DECODE_H

#include <cstddef>
#include <cstdint>
#include <utility>

#include "decode_lanes.h"
#include "wipe.h"

#if (defined(__SSE2__) && defined(__x86_64__)) || \
    (defined(__ARM_NEON) && defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#define TARNEL_DECODE_VECTOR 1
#include "decode_vector.h"
#endif

namespace tarnel {

// Whether none of the characters at to at + count - 1 of text is the NUL,
// read in order: && stops at the first NUL, so nothing past it is read.
// One expression, so that the compiler inlines all of it where it is used.
template <size_t... k>
[[gnu::always_inline]] inline bool none_is_nul(const char *text, size_t at,
                                               std::index_sequence<k...>) {
  return ((text[at + k] != '\0') && ...);
}
template <size_t count>
[[gnu::always_inline]] inline bool none_is_nul(const char *text, size_t at) {
  return none_is_nul(text, at, std::make_index_sequence<count>{});
}

// The number of characters of text before its NUL, at most limit: sixteen
// at a time, unrolled, then one at a time.
[[gnu::always_inline]] inline size_t text_length(const char *text, size_t limit) {
  size_t length = 0;
  while (length + 16 <= limit && none_is_nul<16>(text, length)) {
    length += 16;
  }
  while (length < limit && text[length] != '\0') {
    ++length;
  }
  return length;
}

// Writes n bytes to dst from the first 2n characters of text, high nibble
// first, with Alphabet (lanes::Hex, vector::Modhex, ...). A NUL ends the
// reading: it and all that would follow read as 0, and nothing after it
// is read. Everything here is inlined, whatever the build's inlining
// heuristics (sanitizers raise the cost of each line): a call in the
// middle would spill the characters' values to the stack.
template <typename Alphabet>
[[gnu::always_inline]] inline auto chunk_values(const char *text, size_t length, size_t at) {
  // Whole chunks are loaded only where all sixteen characters are the
  // text's; what lies past its end reads as the zero byte, worth 0.
  return Alphabet::values(
      Alphabet::load_chunk(text, at, length > at ? fewer(length - at, kChunk) : 0));
}

template <typename Alphabet>
[[gnu::always_inline]] inline void decode_nibbles(uint8_t *dst, const char *text, size_t n) {
  const size_t length = text_length(text, 2 * n);
  for (size_t at = 0; at < 2 * n; at += 2 * kChunk) {
    Alphabet::store_bytes(dst + at / 2,
                          Alphabet::pack_nibbles(chunk_values<Alphabet>(text, length, at),
                                                 chunk_values<Alphabet>(text, length, at + kChunk)),
                          fewer(n - at / 2, kChunk));
  }
}

// The decoders this target runs.
#if defined(TARNEL_DECODE_VECTOR)
using Hex = vector::Hex;
using Modhex = vector::Modhex;
#else
using Hex = lanes::Hex;
using Modhex = lanes::Modhex;
#endif

// decode_nibbles, leaving nothing of text on the stack. 32-bit x86 has
// seven general registers and no vector unit to count on: there the lane
// arithmetic spills characters to the decoder's frame (with Debian's
// flags, GCC 12 reaches 820 bytes below its caller for hex and 1180 for
// ModHex; the residue test measures them), which runs outlined and is
// then burned.
// Elsewhere the decoder works in registers alone.
#if defined(__i386__)
constexpr size_t kDecodeStackDepth = 1536 + kSanitizerDepth;

template <typename Alphabet>
[[gnu::noinline]] void decode_nibbles_outlined(uint8_t *dst, const char *text, size_t n) {
  decode_nibbles<Alphabet>(dst, text, n);
}

template <typename Alphabet>
inline void decode_without_residue(uint8_t *dst, const char *text, size_t n) {
  decode_nibbles_outlined<Alphabet>(dst, text, n);
  burn_stack<kDecodeStackDepth>();
}
#else
constexpr size_t kDecodeStackDepth = 0;

template <typename Alphabet>
inline void decode_without_residue(uint8_t *dst, const char *text, size_t n) {
  decode_nibbles<Alphabet>(dst, text, n);
}
#endif

}  // namespace tarnel

#endif  // TARNEL_DECODE_H
