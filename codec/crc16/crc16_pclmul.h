// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The FCS-16 with x86-64's PCLMULQDQ (crc16_clmul_body.h), and SSSE3's
// PSHUFB for a first block shorter than 16 bytes, as inline functions:
// for crc16_pclmul.cpp's path, and for code that checksums a block it
// holds in a register. Internal to the library; x86-64 only.
#ifndef TARNEL_CRC16_PCLMUL_H
#define TARNEL_CRC16_PCLMUL_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "crc16_clmul.h"

namespace tarnel {
namespace pclmul {

using namespace clmul;  // NOLINT(google-build-using-namespace): the body's constants
using Vec = __m128i;

#define TARNEL_CLMUL [[gnu::target("pclmul,ssse3"), gnu::always_inline]] inline

TARNEL_CLMUL Vec load(const uint8_t *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
// Each lane moved from a general register (MOVQ), not built in memory,
// where the bytes would stay.
TARNEL_CLMUL Vec from_lanes(uint64_t low, uint64_t high) {
  return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(low)),
                            _mm_cvtsi64_si128(static_cast<long long>(high)));
}
TARNEL_CLMUL Vec vxor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
// Carry-less products of a lane of a and a lane of b: low by low, high by
// high, a's low by b's high.
TARNEL_CLMUL Vec mul_low(Vec a, Vec b) { return _mm_clmulepi64_si128(a, b, 0x00); }
TARNEL_CLMUL Vec mul_high(Vec a, Vec b) { return _mm_clmulepi64_si128(a, b, 0x11); }
TARNEL_CLMUL Vec mul_low_high(Vec a, Vec b) { return _mm_clmulepi64_si128(a, b, 0x10); }
// The high lane in the low one, zero above.
TARNEL_CLMUL Vec high_lane(Vec a) { return _mm_srli_si128(a, 8); }
TARNEL_CLMUL Vec shift_lanes_left1(Vec a) { return _mm_slli_epi64(a, 1); }
// Bits 64 to 79.
TARNEL_CLMUL uint16_t word4(Vec a) { return static_cast<uint16_t>(_mm_extract_epi16(a, 4)); }
// The first r (1 to 15) bytes of a in bytes 16 - r to 15, zeros before
// them: PSHUFB zeros each byte whose index has its top bit set.
TARNEL_CLMUL Vec at_top(Vec a, size_t r) {
  const Vec index =
      _mm_sub_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                   _mm_set1_epi8(static_cast<char>(16 - r)));
  return _mm_shuffle_epi8(a, index);
}

#include "crc16_clmul_body.h"

// The FCS-16 of the block in x, without a load.
TARNEL_CLMUL uint16_t crc16_of_block(Vec x) { return reduce(vxor(x, from_lanes(0xFFFF, 0))); }

#undef TARNEL_CLMUL

}  // namespace pclmul

}  // namespace tarnel

#endif  // TARNEL_CRC16_PCLMUL_H
