// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_crc16 with the ARMv8 Cryptography Extensions' PMULL
// (crc16_clmul_body.h), and TBL for a first block shorter than 16 bytes.
#include "crc16_paths.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "crc16_clmul.h"
#include "wipe.h"

namespace tarnel {
namespace pmull {

using namespace clmul;  // NOLINT(google-build-using-namespace): the body's constants
using Vec = uint64x2_t;

#define TARNEL_CLMUL [[gnu::target("+crypto"), gnu::always_inline]] inline

TARNEL_CLMUL Vec load(const uint8_t *p) { return vreinterpretq_u64_u8(vld1q_u8(p)); }
TARNEL_CLMUL Vec from_lanes(uint64_t low, uint64_t high) {
  return vcombine_u64(vcreate_u64(low), vcreate_u64(high));
}
TARNEL_CLMUL Vec vxor(Vec a, Vec b) { return veorq_u64(a, b); }
// Carry-less products of a lane of a and a lane of b: low by low, high by
// high, a's low by b's high.
TARNEL_CLMUL Vec mul_low(Vec a, Vec b) {
  return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(vreinterpretq_p64_u64(a), 0),
                                          vgetq_lane_p64(vreinterpretq_p64_u64(b), 0)));
}
TARNEL_CLMUL Vec mul_high(Vec a, Vec b) {
  return vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(a), vreinterpretq_p64_u64(b)));
}
TARNEL_CLMUL Vec mul_low_high(Vec a, Vec b) {
  return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(vreinterpretq_p64_u64(a), 0),
                                          vgetq_lane_p64(vreinterpretq_p64_u64(b), 1)));
}
// The high lane in the low one, zero above.
TARNEL_CLMUL Vec high_lane(Vec a) { return vcombine_u64(vget_high_u64(a), vcreate_u64(0)); }
TARNEL_CLMUL Vec shift_lanes_left1(Vec a) { return vshlq_n_u64(a, 1); }
// Bits 64 to 79.
TARNEL_CLMUL uint16_t word4(Vec a) { return vgetq_lane_u16(vreinterpretq_u16_u64(a), 4); }
// The first r (1 to 15) bytes of a in bytes 16 - r to 15, zeros before
// them: TBL gives zero for an index past the table.
TARNEL_CLMUL Vec at_top(Vec a, size_t r) {
  const uint8x16_t iota = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint8x16_t index = vsubq_u8(iota, vdupq_n_u8(static_cast<uint8_t>(16 - r)));
  return vreinterpretq_u64_u8(vqtbl1q_u8(vreinterpretq_u8_u64(a), index));
}

#include "crc16_clmul_body.h"

#undef TARNEL_CLMUL

}  // namespace pmull

[[gnu::target("+crypto")]] uint16_t crc16_pmull(const uint8_t *data, size_t n) {
  return static_cast<uint16_t>(clear_registers_but(pmull::crc16(data, n)));
}

}  // namespace tarnel

#else

namespace tarnel {

// Never run: its row needs what no CPU of this target has.
uint16_t crc16_pmull(const uint8_t *, size_t) { __builtin_trap(); }

}  // namespace tarnel

#endif
