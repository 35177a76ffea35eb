/*
 * Checks the public ModHex encoder and decoder against known pairs of text and bytes, then against
 * each other. Calls go through two helpers that also look for writes past the end of the output,
 * so each case tests bounds as well as values. In the tables the number of expected bytes is the n
 * passed to the decoder, which may ask for more or fewer characters than the text holds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "tarnel.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A letter's index is its nibble value; lower case only.
constexpr char kAlphabet[] = "cbdefghijklnrtuv";

Bytes modhex_decode(const char *text, size_t n) {
  // Starts false, so the check passes only if decode_guarded reports the canary intact.
  bool canary_ok = false;
  Bytes out = tarnel_test::decode_guarded(tarnel_modhex_decode, text, n, &canary_ok);
  EXPECT_TRUE(canary_ok) << "wrote past " << n << " bytes";
  return out;
}

// Encodes into a buffer one character longer than 2n + 1 and checks that
// the last stays as it was.
std::string modhex_encode(const Bytes &bytes) {
  // For 3 bytes this is 8 characters: letters at 0 to 5, the NUL at 6 and the guard at 7.
  std::string out(2 * bytes.size() + 2, '#');
  tarnel_modhex_encode(out.data(), bytes.data(), bytes.size());
  EXPECT_EQ(out.back(), '#') << "wrote past the NUL";
  EXPECT_EQ(out[2 * bytes.size()], '\0') << "no terminating NUL";
  return out.substr(0, 2 * bytes.size());
}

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
    EXPECT_EQ(modhex_decode(c.text, c.bytes.size()), c.bytes);
  }
}

TEST(ModhexDecode, EveryLetterInEitherCase) {
  for (int value = 0; value < 16; ++value) {
    const char lower = kAlphabet[value];
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(lower)));
    // c is nibble 0, so the other letter's value stands alone: v gives 0xf0 in front and 0x0f
    // behind.
    const std::string texts[] = {{lower, 'c'}, {upper, 'c'}, {'c', lower}, {'c', upper}};
    const Bytes high{static_cast<uint8_t>(value << 4)};
    const Bytes low{static_cast<uint8_t>(value)};
    EXPECT_EQ(modhex_decode(texts[0].c_str(), 1), high);
    EXPECT_EQ(modhex_decode(texts[1].c_str(), 1), high);
    EXPECT_EQ(modhex_decode(texts[2].c_str(), 1), low);
    EXPECT_EQ(modhex_decode(texts[3].c_str(), 1), low);
  }
}

TEST(Modhex, RoundTripOfEveryByteValue) {
  Bytes all(256);
  for (size_t i = 0; i < all.size(); ++i) {
    all[i] = static_cast<uint8_t>(i);
  }
  const std::string text = modhex_encode(all);
  ASSERT_EQ(text.size(), 512U);
  // The round trip alone would miss upper-case output, since the decoder accepts either case.
  EXPECT_EQ(text.find_first_not_of(kAlphabet), std::string::npos);
  EXPECT_EQ(modhex_decode(text.c_str(), all.size()), all);
}

}  // namespace
