// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The RFC 1662 FCS-16 by carry-less multiplication: the constants, derived
// here at compile time, and the primitives that crc16_clmul_body.h reads.
// Internal to the library.
//
// The FCS-16 is reflected: a message's first bit is the least significant
// bit of its first byte and the highest power of x, so that 16 bytes
// loaded little-endian hold the coefficients of x^127 down to x^0 in bits
// 0 to 127 ("reflected"). A carry-less product of two reflected 64-bit
// values A and B is the reflected 128-bit A * B * x. With P = x^16 + x^12
// + x^5 + 1 and the register's 0xFFFF XORed into the first 16 bits, the
// FCS-16 of a message M of n bytes is (0xFFFF * x^(8n) + M * x^16) mod P.
#ifndef TARNEL_CRC16_CLMUL_H
#define TARNEL_CRC16_CLMUL_H

#include <cstddef>
#include <cstdint>

namespace tarnel::clmul {

// P without its x^16 term, bit d for x^d (0x8408 reflected).
constexpr uint32_t kPoly = 0x1021;

// x^n mod P, bit d for x^d.
constexpr uint32_t x_to_the(unsigned n) {
  uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    r ^= (r >> 16) * (0x10000U | kPoly);
  }
  return r;
}

// a * b mod P, both below P.
constexpr uint32_t times(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int d = 15; d >= 0; --d) {
    r <<= 1;
    r ^= (r >> 16) * (0x10000U | kPoly);
    r ^= ((b >> d) & 1U) * a;
  }
  return r;
}

// floor(x^80 / P) without its x^64 term, bit d for x^d: Barrett's
// constant for a remainder of 80 bits (the 64 of a value times x^16).
constexpr uint64_t barrett() {
  uint32_t rem = 0;
  uint64_t quotient = 0;
  for (int d = 80; d >= 0; --d) {
    rem = rem << 1 | (d == 80 ? 1U : 0U);
    if ((rem & 0x10000U) != 0) {
      rem ^= 0x10000U | kPoly;
      if (d < 64) {
        quotient |= uint64_t{1} << d;
      }
    }
  }
  return quotient;
}

// The low w bits of v in the opposite order.
constexpr uint64_t reflected(uint64_t v, unsigned w) {
  uint64_t r = 0;
  for (unsigned i = 0; i < w; ++i) {
    r |= ((v >> i) & 1U) << (w - 1 - i);
  }
  return r;
}

// The 64-bit lanes of the constants. Folding a reflected 128-bit value
// A = H * x^64 + L (H its low lane) forward by D bits: H * x^(64 + D) + L
// * x^D, congruent to the products of H and L with x^(D + 63) mod P and
// x^(D - 1) mod P, reflected at the top of 64 bits: a product of two
// reflected lanes brings its own x.
struct Fold {
  uint64_t high, low;  // for H, for L
};
constexpr Fold fold_by(unsigned bits) {
  return {reflected(x_to_the(bits + 63), 16) << 48, reflected(x_to_the(bits - 1), 16) << 48};
}

// The last step, from 128 bits to 16, A * x^16 mod P: H * x^80 folded as H
// times x^79 mod P (reflected in the low 16 bits, which leaves the product's
// quotient by x^16 in its low lane and the remainder in the high one),
// then Barrett's reduction of the 64-bit quotient T: q = T + floor(T *
// mu / x^64), and the remainder q * (P - x^16) mod x^16 lands in bits 64 to 79
// of the product with (P - x^16) reflected and shifted left by one.
struct Final {
  uint64_t fold, mu, poly;
};
constexpr Final kFinal = {reflected(x_to_the(79), 16), reflected(barrett(), 64),
                          reflected(kPoly, 16) << 1};

// 0xFFFF * x^(8n) mod P for a message of n bytes, reflected: the register's
// start for one shorter than a block, which is folded with its zeros in
// front.
struct Starts {
  uint16_t of[16];
};
constexpr Starts starts() {
  Starts s{};
  for (unsigned n = 0; n < 16; ++n) {
    s.of[n] = static_cast<uint16_t>(reflected(times(0xFFFF, x_to_the(8 * n)), 16));
  }
  return s;
}

}  // namespace tarnel::clmul

#endif  // TARNEL_CRC16_CLMUL_H
