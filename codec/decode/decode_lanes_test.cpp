// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The lane decoder on every target, against the references: it is plain
// C++, so a fault in it shows here too, not only on the targets that
// run it in the library (s390x, 32-bit x86).
#include "decode_lanes.h"

#include <gtest/gtest.h>

#include "decode.h"
#include "exhaustive.h"
#include "test_support.h"

namespace {

void lane_hex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles<tarnel::lanes::Hex>(dst, text, n);
}

void lane_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles<tarnel::lanes::Modhex>(dst, text, n);
}

TEST(LaneDecoder, HexMatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(lane_hex_decode, tarnel_test::kHexAlphabet);
}

TEST(LaneDecoder, ModhexMatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(lane_modhex_decode, tarnel_test::kModhexAlphabet);
}

}  // namespace
