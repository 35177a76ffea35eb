// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exhaustive.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// n counts output bytes, so up to 2 * n characters of text are wanted.
Bytes modhex_decode(const char *text, size_t n) {
  return tarnel_test::decode_checked(tarnel_modhex_decode, text, n);
}

// The guard is checked with EXPECT rather than ASSERT, because a fatal assertion returns from its
// function without a value and this one returns the text.
std::string modhex_encode(const Bytes &bytes) {
  bool guard_ok = false;
  std::string out = tarnel_test::encode_guarded(bytes.data(), bytes.size(), &guard_ok);
  EXPECT_TRUE(guard_ok) << "no NUL after " << 2 * bytes.size() << " letters, or a write past it";
  return out;
}

// Each row runs in both directions, so its text must be what the encoder writes: "VV" also decodes
// to 0xff, but encodes back as "vv".
TEST(Modhex, Table) {
  const struct {
    std::string text;
    Bytes bytes;
  } cases[] = {
      {"", {}},
      {"cc", {0x00}},
      {"vv", {0xff}},
      {"cbdefghijklnrtuv", {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}},
      {"vutrnlkjihgfedbc", {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(modhex_decode(c.text.c_str(), c.bytes.size()), c.bytes);
    EXPECT_EQ(modhex_encode(c.bytes), c.text);
  }
}

// These rows are decoded only, since encoding their bytes would not give the text back. In the
// mixed row, 'a' is foreign and 'b' is 1, giving 0x01, then 'f' is 4 and 'j' is 8, giving 0x48.
TEST(ModhexDecode, UpperCaseAndForeignCharacters) {
  const struct {
    const char *text;
    Bytes bytes;
  } cases[] = {
      {"CBDEFGHIJKLNRTUV", {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}},
      {"vV", {0xff}},
      // Hex digits and other letters are outside ModHex: the nibble 0.
      {"0123456789abfj", {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x48}},
      {"amos", {0x00, 0x00}},
      {"\x80\xffvv", {0x00, 0xff}},
      // A NUL ends the text.
      {"v", {0xf0, 0x00}},
      // Only the first 2n characters are read.
      {"bbvv", {0x11}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // The number of expected bytes sets n: "v" with two bytes asks for four characters where one
    // exists, and "bbvv" with one byte stops after "bb".
    EXPECT_EQ(modhex_decode(c.text, c.bytes.size()), c.bytes);
  }
}

TEST(ModhexDecode, MatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(tarnel_modhex_decode, tarnel_test::kModhexAlphabet);
}

TEST(ModhexEncode, MatchesTheReferenceForEveryByteInEveryPosition) {
  std::vector<uint8_t> background(tarnel_test::kMaxBytes);
  for (size_t i = 0; i < background.size(); ++i) {
    // The cast keeps the value modulo 256: i = 6 gives 233, i = 7 gives 270, stored as 14. As 37
    // is odd, no value recurs within 256 positions.
    background[i] = static_cast<uint8_t>(37 * i + 11);
  }
  for (size_t n = 0; n <= tarnel_test::kMaxBytes; ++n) {
    tarnel_test::for_each_byte_in_each_position(
        tarnel_test::prefix(background, n), [](const Bytes &bytes) {
          bool guard_ok = false;
          const std::string got =
              tarnel_test::encode_guarded(bytes.data(), bytes.size(), &guard_ok);
          const std::string want = tarnel_test::reference_modhex(bytes.data(), bytes.size());
          // The guard counts separately, as the letters can match although the NUL is wrong.
          // ADD_FAILURE is not fatal, so the remaining inputs still run.
          if (got != want || !guard_ok) {
            ADD_FAILURE() << "got " << got << ", want " << want
                          << (guard_ok ? "" : ": bad NUL or a write past it");
          }
        });
  }
}

}  // namespace
