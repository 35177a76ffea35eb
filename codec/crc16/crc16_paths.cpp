// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The paths of tarnel_crc16 (RFC 1662 FCS-16: register initialised to
// 0xFFFF, bits taken least significant first with the reflected
// polynomial 0x8408, x^16 + x^12 + x^5 + 1, no final complement): the
// carry-less ones first, and a byte at a time as the last.
#include "crc16_paths.h"

#include "wipe.h"

namespace tarnel {
namespace {

// A byte at a time without RFC 1662's table, whose index would be secret:
// the blocks checked here are decrypted ones. With x the low byte of the
// register XOR the data byte, and x folded once by x ^= x << 4 (x^12 of
// the polynomial acting within the byte), the eight bit steps of the
// polynomial reduce to three shifted copies of x.
uint16_t crc16_portable(const uint8_t *data, size_t n) {
  unsigned reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    unsigned x = (reg ^ data[i]) & 0xFFU;
    x = (x ^ (x << 4)) & 0xFFU;
    reg = (reg >> 8) ^ (x << 8) ^ (x << 3) ^ (x >> 4);
  }
  // What held the block's bytes is cleared; the result alone is left.
  return static_cast<uint16_t>(clear_registers_but(reg) & 0xFFFFU);
}

// 32-bit x86 CPUs have PCLMULQDQ too, but the path is x86-64's.
constexpr unsigned kPclmulNeeds = needs_code(kX86_64, kCpuPclmul);

}  // namespace

constexpr Path<Crc16Function> kCrc16Paths[] = {
    {"Pclmul", crc16_pclmul, kPclmulNeeds, 0},
    {"Pmull", crc16_pmull, needs_code(kAarch64, kCpuArmv8Pmull), 0},
    {"Portable", crc16_portable, 0, 0},
};
static_assert(well_formed(kCrc16Paths));
static_assert(row_is(kCrc16Paths, Crc16Path::kPclmul, "Pclmul") &&
              row_is(kCrc16Paths, Crc16Path::kPmull, "Pmull") &&
              row_is(kCrc16Paths, Crc16Path::kPortable, "Portable"));

}  // namespace tarnel
