// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The vector decoder: sixteen characters in the lanes of one 16-byte
// vector (SSE2 on x86-64, NEON on little-endian aarch64), each lane's
// nibble value from byte compares and masks (ct.h), never from a table.
// Internal to the library; decode.h drives it and includes it only where
// TARNEL_DECODE_VECTOR is set.
#ifndef TARNEL_DECODE_VECTOR_H
#define TARNEL_DECODE_VECTOR_H

#include <cstddef>
#include <cstdint>

#include "ct.h"
#include "decode_lanes.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#else
#include <arm_neon.h>
#endif

namespace tarnel::vector {

using ct::vector::Chars;
using ct::vector::mask_at_most;
using ct::vector::mask_equal;
using ct::vector::splat;
using Halves = uint16_t __attribute__((vector_size(16)));

// The sixteen bytes of thirty-two nibble values, two a byte, high nibble
// first.
#if defined(__SSE2__) && defined(__x86_64__)
using Bytes = __m128i;
#else
using Bytes = uint8x16_t;
#endif

// How decode.h moves chunks in and out, shared by both alphabets.
struct Decoder {
  using Chars = vector::Chars;

  // The two nibbles of each byte joined in its 16-bit lane. Little-endian
  // lanes: 16-bit lane j holds character 2j in its low byte.
  [[gnu::always_inline]] static Halves pair(Chars values) {
    const Halves pairs = reinterpret_cast<Halves>(values);
    return ((pairs << 4) | (pairs >> 8)) & 0xFF;
  }

  // The first count (at most 16) characters from text + at, the other
  // lanes 0. Fewer than sixteen are built in general registers from those
  // alone, then moved into a vector.
  [[gnu::always_inline]] static Chars load_chunk(const char *text, size_t at, size_t count) {
    if (count == kChunk) {
      Chars chars;
      __builtin_memcpy(&chars, text + at, sizeof chars);
      return chars;
    }
    return reinterpret_cast<Chars>(lanes::Decoder::load_chunk(text, at, count));
  }

  // The nibble values of characters 0-15 in first, 16-31 in second.
  [[gnu::always_inline]] static Bytes pack_nibbles(Chars first, Chars second) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_packus_epi16(reinterpret_cast<__m128i>(pair(first)),
                            reinterpret_cast<__m128i>(pair(second)));
#else
    return vcombine_u8(vmovn_u16(reinterpret_cast<uint16x8_t>(pair(first))),
                       vmovn_u16(reinterpret_cast<uint16x8_t>(pair(second))));
#endif
  }

  // Writes the first count (at most 16) of bytes to dst. Fewer than
  // sixteen go out of two general registers, a byte at a time: a vector
  // indexed by a variable would be stored to the stack and read back from
  // there, and the decoded bytes would stay behind in the frame.
  [[gnu::always_inline]] static void store_bytes(uint8_t *dst, Bytes bytes, size_t count) {
    if (count == kChunk) {
      __builtin_memcpy(dst, &bytes, sizeof bytes);
      return;
    }
#if defined(__SSE2__) && defined(__x86_64__)
    store_words(dst, static_cast<uint64_t>(_mm_cvtsi128_si64(bytes)),
                static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes))), count);
#else
    store_words(dst, vgetq_lane_u64(vreinterpretq_u64_u8(bytes), 0),
                vgetq_lane_u64(vreinterpretq_u64_u8(bytes), 1), count);
#endif
  }
};

// 0-9, a-f and A-F as 0 to 15, every other byte as 0. Setting bit 5 folds
// A-F onto a-f; digits are matched unfolded, since folded 0x10-0x19 would
// pass as digits. Bytes from 0x80 wrap far above either range.
struct Hex : Decoder {
  [[gnu::always_inline]] static Chars values(Chars chars) {
    const Chars digit = chars - '0';
    const Chars letter = (chars | 0x20) - 'a';
    return (digit & mask_at_most(digit, 9)) | ((letter + 10) & mask_at_most(letter, 5));
  }
};

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0. With bit 5 set and 'b' taken away, b to v lie at 0 to
// 20: d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
struct Modhex : Decoder {
  [[gnu::always_inline]] static Chars values(Chars chars) {
    const Chars x = (chars | 0x20) - 'b';
    return (x & mask_at_most(x - 2, 8)) | ((x - 5) & mask_at_most(x - 18, 2)) |
           (splat(1) & mask_equal(x, 0)) | (splat(11) & mask_equal(x, 12)) |
           (splat(12) & mask_equal(x, 16));
  }
};

}  // namespace tarnel::vector

#endif  // TARNEL_DECODE_VECTOR_H
