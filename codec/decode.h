// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Two-characters-a-byte texts over a 16-letter alphabet: decoding for the
// hex and ModHex alphabets, and the ModHex letters of nibbles. Internal to
// the library.
//
// A key's text passes through here, so a character's value decides no
// branch and no load address: sixteen characters at a time sit in the
// lanes of one 16-byte vector (SSE2 on x86-64, NEON on aarch64; elsewhere
// the byte lanes of two 64-bit words), and every lane's value comes from
// compares, masks and arithmetic on the whole vector, never from a table.
// The one branch on a character is the test for the NUL that ends the
// text, which reveals only the text's length; it runs first, so that no
// character after the NUL is read and no pointer past it is formed.
#ifndef TARNEL_NIBBLES_H
#define TARNEL_NIBBLES_H

#include <cstddef>
#include <cstdint>

#include "ct.h"
#include "wipe.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define TARNEL_DECODE_SSE2 1
#elif defined(__ARM_NEON) && defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define TARNEL_DECODE_NEON 1
#endif

namespace tarnel {

constexpr size_t kChunk = 16;  // characters a vector: eight output bytes, two vectors a step

// Whether none of the characters at to at + count - 1 of text is the NUL,
// read in order: && stops at the first NUL, so nothing past it is read.
template <size_t count>
inline bool none_is_nul(const char *text, size_t at) {
  if constexpr (count == 0) {
    return true;
  } else {
    return text[at] != '\0' && none_is_nul<count - 1>(text, at + 1);
  }
}

// The number of characters of text before its NUL, at most limit: sixteen
// at a time, unrolled, then one at a time.
inline size_t text_length(const char *text, size_t limit) {
  size_t length = 0;
  while (length + 16 <= limit && none_is_nul<16>(text, length)) {
    length += 16;
  }
  while (length < limit && text[length] != '\0') {
    ++length;
  }
  return length;
}

// Characters at to at + count - 1 of text (count at most 8) in the byte
// lanes 0 to count - 1 of a word, the rest 0, on any byte order. Only
// those characters are read, and no pointer past them is formed.
inline uint64_t load_lanes(const char *text, size_t at, size_t count) {
  uint64_t chars = 0;
  for (size_t k = 0; k < count; ++k) {
    chars |= static_cast<uint64_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
  }
  return chars;
}

constexpr size_t at_most(size_t x, size_t limit) { return x < limit ? x : limit; }

// Writes the first count (at most 16) bytes of low, then high, each
// least significant byte first, to dst, on any byte order.
inline void store_words(uint8_t *dst, uint64_t low, uint64_t high, size_t count) {
  const size_t in_low = at_most(count, 8);
  for (size_t j = 0; j < in_low; ++j) {
    dst[j] = static_cast<uint8_t>(low >> (8 * j));
  }
  for (size_t j = 8; j < count; ++j) {
    dst[j] = static_cast<uint8_t>(high >> (8 * (j - 8)));
  }
}

// Sixteen lanes in two 64-bit words (SIMD within a register): the decoders
// of targets without a vector unit to count on.
namespace lanes {

constexpr uint64_t kOnes = 0x0101010101010101U;  // 1 in every byte lane
constexpr uint64_t kTops = 0x8080808080808080U;  // bit 7 of every lane

// Two words side by side: the compiler splits them into two words where
// the target has no vector unit. The operations on them are plain
// arithmetic, so either way no branch.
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

// 0-9, a-f and A-F as 0 to 15, every other byte as 0.
struct Hex {
  static Pair values(Pair chars) {
    const Pair ascii = ~widen(chars & kTops);  // lanes 0x80 and up are in no alphabet
    const Pair plain = chars & ~kTops;
    // Setting bit 5 folds A-F onto a-f and no other byte onto them. Digits
    // are matched unfolded: folded, 0x10-0x19 would pass as digits.
    const Pair folded = plain | splat(0x20);
    const Pair digits = widen(in_range(plain, '0', '9')) & minus(plain, '0');
    const Pair letters = widen(in_range(folded, 'a', 'f')) & minus(folded, 'a' - 10);
    return (digits | letters) & ascii;
  }
};

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0. Setting bit 5 folds B-V onto b-v and no other byte onto
// them. d to l (2 to 10) and t to v (13 to 15) are runs; b, n and r stand
// alone; c, 0, adds nothing.
struct Modhex {
  static Pair values(Pair chars) {
    const Pair ascii = ~widen(chars & kTops);
    const Pair l = (chars & ~kTops) | splat(0x20);
    const Pair values =
        (widen(in_range(l, 'b', 'b')) & splat(1)) | (widen(in_range(l, 'd', 'l')) & minus(l, 'b')) |
        (widen(in_range(l, 'n', 'n')) & splat(11)) | (widen(in_range(l, 'r', 'r')) & splat(12)) |
        (widen(in_range(l, 't', 'v')) & minus(l, 'g'));
    return values & ascii;
  }
};

}  // namespace lanes

#if defined(TARNEL_DECODE_SSE2) || defined(TARNEL_DECODE_NEON)

// Sixteen characters, one a lane, as GCC's and Clang's vector extensions
// give them: the compares below become the target's own byte compares
// (PMINUB and PCMPEQB with SSE2, CMHS and CMEQ with NEON), each lane's
// result all ones or all zeros.
using Chars = uint8_t __attribute__((vector_size(16)));
using Words = uint64_t __attribute__((vector_size(16)));
using Halves = uint16_t __attribute__((vector_size(16)));

inline Chars splat(unsigned byte) { return Chars{} + static_cast<uint8_t>(byte); }
inline Chars mask_at_most(Chars v, unsigned hi) { return reinterpret_cast<Chars>(v <= splat(hi)); }
inline Chars mask_equal(Chars v, unsigned k) { return reinterpret_cast<Chars>(v == splat(k)); }

inline Chars load_chunk(const char *text, size_t at, size_t count) {
  if (count == kChunk) {
    Chars chars;
    __builtin_memcpy(&chars, text + at, sizeof chars);
    return chars;
  }
  // Fewer than sixteen characters before the NUL or the end: built in
  // general registers from those alone, then moved into a vector.
  const uint64_t low = load_lanes(text, at, at_most(count, 8));
  const uint64_t high = count > 8 ? load_lanes(text, at + 8, count - 8) : 0;
  return reinterpret_cast<Chars>(Words{low, high});
}

// The sixteen bytes of thirty-two nibble values, two a byte, high nibble
// first: the values of characters 0-15 in first, 16-31 in second.
#if defined(TARNEL_DECODE_SSE2)
using Bytes = __m128i;
#else
using Bytes = uint8x16_t;
#endif

inline Bytes pack_nibbles(Chars first, Chars second) {
  // Little-endian lanes: 16-bit lane j holds character 2j in its low byte.
  const auto pair = [](Chars values) {
    const Halves pairs = reinterpret_cast<Halves>(values);
    return ((pairs << 4) | (pairs >> 8)) & 0xFF;
  };
#if defined(TARNEL_DECODE_SSE2)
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
inline void store_bytes(uint8_t *dst, Bytes bytes, size_t count) {
  if (count == kChunk) {
    __builtin_memcpy(dst, &bytes, sizeof bytes);
    return;
  }
#if defined(TARNEL_DECODE_SSE2)
  store_words(dst, static_cast<uint64_t>(_mm_cvtsi128_si64(bytes)),
              static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes))), count);
#else
  store_words(dst, vgetq_lane_u64(vreinterpretq_u64_u8(bytes), 0),
              vgetq_lane_u64(vreinterpretq_u64_u8(bytes), 1), count);
#endif
}

// 0-9, a-f and A-F as 0 to 15, every other byte as 0. Setting bit 5 folds
// A-F onto a-f; digits are matched unfolded, since folded 0x10-0x19 would
// pass as digits. Bytes from 0x80 wrap far above either range.
struct Hex {
  static Chars values(Chars chars) {
    const Chars digit = chars - '0';
    const Chars letter = (chars | 0x20) - 'a';
    return (digit & mask_at_most(digit, 9)) | ((letter + 10) & mask_at_most(letter, 5));
  }
};

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0. With bit 5 set and 'b' taken away, b to v lie at 0 to
// 20: d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
struct Modhex {
  static Chars values(Chars chars) {
    const Chars x = (chars | 0x20) - 'b';
    return (x & mask_at_most(x - 2, 8)) | ((x - 5) & mask_at_most(x - 18, 2)) |
           (splat(1) & mask_equal(x, 0)) | (splat(11) & mask_equal(x, 12)) |
           (splat(12) & mask_equal(x, 16));
  }
};

#else  // portable: the lane arithmetic above

using Chars = lanes::Pair;
using Hex = lanes::Hex;
using Modhex = lanes::Modhex;

inline Chars load_chunk(const char *text, size_t at, size_t count) {
  const uint64_t low = load_lanes(text, at, at_most(count, 8));
  const uint64_t high = count > 8 ? load_lanes(text, at + 8, count - 8) : 0;
  return Chars{low, high};
}

inline uint64_t pack_half(uint64_t values) {
  // Lane 2j holds the high nibble of byte j, lane 2j + 1 the low one:
  // pair them in 16-bit lanes, then close up the four bytes.
  uint64_t bytes = ((values << 4) | (values >> 8)) & 0x00FF00FF00FF00FFU;
  bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFU;
  return (bytes | (bytes >> 16)) & 0xFFFFFFFFU;
}

// The sixteen bytes of thirty-two nibble values, two a byte, high nibble
// first, in the byte lanes of two words: characters 0-15 in first, 16-31
// in second.
struct Bytes {
  uint64_t low;
  uint64_t high;
};

inline Bytes pack_nibbles(Chars first, Chars second) {
  return {pack_half(first[0]) | (pack_half(first[1]) << 32),
          pack_half(second[0]) | (pack_half(second[1]) << 32)};
}

// Writes the first count (at most 16) of bytes to dst, on any byte order.
inline void store_bytes(uint8_t *dst, Bytes bytes, size_t count) {
  store_words(dst, bytes.low, bytes.high, count);
}

#endif

// The ModHex letter of the nibble v (0 to 15), the inverse of the above.
constexpr char modhex_letter(unsigned v) {
  return static_cast<char>((ct::equal_mask(v, 0) & 'c') | (ct::equal_mask(v, 1) & 'b') |
                           (ct::range_mask(v, 2, 10) & (v + 'b')) | (ct::equal_mask(v, 11) & 'n') |
                           (ct::equal_mask(v, 12) & 'r') | (ct::range_mask(v, 13, 15) & (v + 'g')));
}

// Writes n bytes to dst from the first 2n characters of text, high nibble
// first. A NUL ends the reading: it and all that would follow read as 0,
// and nothing after it is read.
template <typename Alphabet>
inline void decode_nibbles(uint8_t *dst, const char *text, size_t n) {
  const size_t length = text_length(text, 2 * n);
  // Whole vectors are loaded only where all sixteen characters are the
  // text's; what lies past its end reads as the zero byte, worth 0.
  const auto chunk = [text, length](size_t at) {
    return Alphabet::values(load_chunk(text, at, length > at ? at_most(length - at, kChunk) : 0));
  };
  for (size_t at = 0; at < 2 * n; at += 2 * kChunk) {
    store_bytes(dst + at / 2, pack_nibbles(chunk(at), chunk(at + kChunk)),
                at_most(n - at / 2, kChunk));
  }
}

// decode_nibbles, leaving nothing of text on the stack. 32-bit x86 has
// seven general registers and no vector unit to count on: there the lane
// arithmetic spills characters to the decoder's frame (GCC 12 makes frames
// of 750 and 1120 bytes), which runs outlined and is then burned.
// Elsewhere the decoder works in registers alone.
#if defined(__i386__)
constexpr size_t kDecodeStackDepth = 1536;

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
template <typename Alphabet>
inline void decode_without_residue(uint8_t *dst, const char *text, size_t n) {
  decode_nibbles<Alphabet>(dst, text, n);
}
#endif

}  // namespace tarnel

#endif  // TARNEL_NIBBLES_H
