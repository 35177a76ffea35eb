// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The FCS-16 by carry-less multiplication (crc16_clmul.h), written once:
// included by crc16_pclmul.cpp and crc16_pmull.cpp, each in a namespace
// of its own that holds its target's primitives on Vec, two 64-bit lanes,
// and names their attributes TARNEL_CLMUL. Every byte of the message is
// loaded once, into vector registers (one shorter than a block, into
// general ones first); what is loaded and multiplied depends on n alone.
// Deliberately without an include guard.

// The constants, each two lanes.
alignas(16) constexpr uint64_t kFold128[2] = {fold_by(128).high, fold_by(128).low};
alignas(16) constexpr uint64_t kFold256[2] = {fold_by(256).high, fold_by(256).low};
alignas(16) constexpr uint64_t kFold384[2] = {fold_by(384).high, fold_by(384).low};
alignas(16) constexpr uint64_t kFold512[2] = {fold_by(512).high, fold_by(512).low};
alignas(16) constexpr uint64_t kReduce[2] = {kFinal.fold, kFinal.mu};
alignas(16) constexpr uint64_t kPolyLane[2] = {kFinal.poly, 0};
constexpr Starts kStarts = starts();

TARNEL_CLMUL Vec constant(const uint64_t (&lanes)[2]) {
  return load(reinterpret_cast<const uint8_t *>(lanes));
}

// A congruent to a * x^bits, for the constant k of fold_by(bits).
TARNEL_CLMUL Vec fold(Vec a, Vec k) { return vxor(mul_low(a, k), mul_high(a, k)); }

// a * x^16 mod P, reflected.
TARNEL_CLMUL uint16_t reduce(Vec a) {
  const Vec k = constant(kReduce);
  // Low lane: the quotient by x^16 of a * x^16, folded to 80 bits; high
  // lane: its remainder.
  const Vec t = vxor(mul_low(a, k), high_lane(a));
  const Vec q = vxor(t, shift_lanes_left1(mul_low_high(t, k)));
  return word4(vxor(mul_low(q, constant(kPolyLane)), t));
}

// The n (below 8) bytes at p, little-endian, from the end of the word: a
// load of each power of two in n.
TARNEL_CLMUL uint64_t bytes_below_8(const uint8_t *p, size_t n) {
  uint64_t word = 0;
  size_t at = 0;
  if ((n & 4) != 0) {
    uint32_t four;
    __builtin_memcpy(&four, p, sizeof four);
    word = four;
    at = 4;
  }
  if ((n & 2) != 0) {
    uint16_t two;
    __builtin_memcpy(&two, p + at, sizeof two);
    word |= uint64_t{two} << (8 * at);
    at += 2;
  }
  if ((n & 1) != 0) {
    word |= uint64_t{p[at]} << (8 * at);
  }
  return word;
}

// The n (below 16) bytes at p at the top of a block, zeros before them.
TARNEL_CLMUL Vec short_block(const uint8_t *p, size_t n) {
  if (n >= 8) {
    uint64_t first;
    uint64_t last;
    __builtin_memcpy(&first, p, sizeof first);
    __builtin_memcpy(&last, p + n - 8, sizeof last);
    // The bytes before the last eight, at the top of the low lane.
    return from_lanes(n == 8 ? 0 : first << (8 * (16 - n)), last);
  }
  return from_lanes(0, n == 0 ? 0 : bytes_below_8(p, n) << (8 * (8 - n)));
}

// The FCS-16 of the n bytes at data. Shorter than a block: folded with
// zeros in front, which add nothing, and the register's start for n
// added. Longer: the register XORed into the first two bytes; a first
// block of n mod 16 bytes, then whole blocks, four at a time while 64
// bytes are left, each folded into its own value.
TARNEL_CLMUL uint16_t crc16(const uint8_t *data, size_t n) {
  const Vec first_two = from_lanes(0xFFFF, 0);
  // The block of a token, on every check: one fold and one reduction.
  if (n == 16) [[likely]] {
    return reduce(vxor(load(data), first_two));
  }
  if (n < 16) {
    return static_cast<uint16_t>(reduce(short_block(data, n)) ^ kStarts.of[n]);
  }
  const Vec k128 = constant(kFold128);
  const Vec first = vxor(load(data), first_two);
  const size_t r = n % 16;
  Vec a = first;
  const uint8_t *p = data + 16;
  if (r != 0) {
    // With a first block of one byte, the register's second byte falls in
    // the next block.
    a = vxor(fold(at_top(first, r), k128), vxor(load(data + r), from_lanes(r == 1 ? 0xFF : 0, 0)));
    p = data + r + 16;
  }
  const uint8_t *const end = data + n;
  if (end - p >= 64) {
    const Vec k512 = constant(kFold512);
    Vec a0 = vxor(fold(a, k128), load(p));
    Vec a1 = load(p + 16);
    Vec a2 = load(p + 32);
    Vec a3 = load(p + 48);
    for (p += 64; end - p >= 64; p += 64) {
      a0 = vxor(fold(a0, k512), load(p));
      a1 = vxor(fold(a1, k512), load(p + 16));
      a2 = vxor(fold(a2, k512), load(p + 32));
      a3 = vxor(fold(a3, k512), load(p + 48));
    }
    a = vxor(vxor(fold(a0, constant(kFold384)), fold(a1, constant(kFold256))),
             vxor(fold(a2, k128), a3));
  }
  for (; end - p >= 16; p += 16) {
    a = vxor(fold(a, k128), load(p));
  }
  return reduce(a);
}
