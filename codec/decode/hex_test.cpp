// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "exhaustive.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex_decode(const char *text, size_t n) {
  return tarnel_test::decode_checked(tarnel_hex_decode, text, n);
}

TEST(HexDecode, Table) {
  const struct {
    const char *text;
    Bytes bytes;
  } cases[] = {
      {"", {}},
      {"00", {0x00}},
      {"0123456789abcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}},
      {"ABCDEF", {0xab, 0xcd, 0xef}},
      {"fF00Ff", {0xff, 0x00, 0xff}},
      // Outside the alphabet: the nibble 0.
      {"zz1g", {0x00, 0x10}},
      {"-1 2", {0x01, 0x02}},
      {"\xff\x80", {0x00}},
      // Bytes that differ from a digit or a letter in bit 5 alone.
      {"\x10\x19\x41\x47", {0x00, 0xa0}},
      // A NUL ends the text: it and what would follow read as zero.
      {"ab", {0xab, 0x00, 0x00}},
      {"abc", {0xab, 0xc0, 0x00}},
      // Only the first 2n digits are read.
      {"1234ffff", {0x12, 0x34}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hex_decode(c.text, c.bytes.size()), c.bytes);
  }
}

TEST(HexDecode, MatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(tarnel_hex_decode, tarnel_test::kHexAlphabet);
}

}  // namespace
