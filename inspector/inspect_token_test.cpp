// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The whole report, byte for byte, from the built tool.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "run_tool.h"

namespace {

using inspector_test::Block;
using inspector_test::kKeyText;
using inspector_test::run_tool;

// The whole report as literal lines, for blocks whose fields tell the
// formats apart: zero-fill to four and to two digits, decimal against
// hexadecimal, a computed residue with leading zeros.
TEST(Report, FieldsInTheirFormats) {
  // uid 01020a10a0ff, counter 0x0123, timestamp 0x1c:0x00ab, session use
  // 10, random 7, stored crc 0x0402, whose residue is 0x019e.
  const Block small{0x01, 0x02, 0x0a, 0x10, 0xa0, 0xff, 0x23, 0x01,
                    0xab, 0x00, 0x1c, 0x0a, 0x07, 0x00, 0x02, 0x04};
  ASSERT_EQ(tarnel_test::fcs16_bitwise(small.data(), small.size()), 0x019E);
  // uid 000000ffffff, counter 0x7fff, timestamp 0:0, session use 255,
  // random 5, stored crc 0xa55a: residue 0xafa2.
  const Block ill{0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x7f,
                  0x00, 0x00, 0x00, 0xff, 0x05, 0x00, 0x5a, 0xa5};
  ASSERT_EQ(tarnel_test::fcs16_bitwise(ill.data(), ill.size()), 0xAFA2);
  ASSERT_EQ(inspector_test::kGoodPlain[14] | inspector_test::kGoodPlain[15] << 8, 0x3b97);

  const struct {
    const char *name;
    const Block &plain;
    const char *token;
    const char *input_and_output;
    const char *struct_and_derived;
    int status;
  } cases[] = {
      {"well-formed", inspector_test::kGoodPlain, "vlefbbjifjrncveegdcuebulkicvuefv",
       "Input:\n"
       "  token: vlefbbjifjrncveegdcuebulkicvuefv\n"
       "          fa 34 11 87 48 cb 0f 33 52 0e 31 ea 97 0f e3 4f \n"
       "  aeskey: 2b7e151628aed2a6abf7158809cf4f3c\n"
       "          2b 7e 15 16 28 ae d2 a6 ab f7 15 88 09 cf 4f 3c \n"
       "Output:\n"
       "          8d 2a 4f 6c 1e 3b 01 80 21 4e 07 03 2c 01 97 3b \n",
       "\n"
       "Struct:\n"
       "  uid: 8d 2a 4f 6c 1e 3b \n"
       "  counter: 32769 (0x8001)\n"
       "  timestamp (low): 20001 (0x4e21)\n"
       "  timestamp (high): 7 (0x07)\n"
       "  session use: 3 (0x03)\n"
       "  random: 300 (0x12c)\n"
       "  crc: 15255 (0x3b97)\n"
       "\n"
       "Derived:\n"
       "  cleaned counter: 1 (0x0001)\n"
       "  modhex uid: jtdlfvhrbuen\n"
       "  triggered by caps lock: yes\n"
       "  crc: F0B8\n"
       "  crc check: ok\n",
       0},
      {"ill-formed", ill, "ufruluvdffgvdrvgdrnrlffjtrkkjjbb",
       "Input:\n"
       "  token: ufruluvdffgvdrvgdrnrlffjtrkkjjbb\n"
       "          e4 ce ae f2 44 5f 2c f5 2c bc a4 48 dc 99 88 11 \n"
       "  aeskey: 2b7e151628aed2a6abf7158809cf4f3c\n"
       "          2b 7e 15 16 28 ae d2 a6 ab f7 15 88 09 cf 4f 3c \n"
       "Output:\n"
       "          00 00 00 ff ff ff ff 7f 00 00 00 ff 05 00 5a a5 \n",
       "\n"
       "Struct:\n"
       "  uid: 00 00 00 ff ff ff \n"
       "  counter: 32767 (0x7fff)\n"
       "  timestamp (low): 0 (0x0000)\n"
       "  timestamp (high): 0 (0x00)\n"
       "  session use: 255 (0xff)\n"
       "  random: 5 (0x05)\n"
       "  crc: 42330 (0xa55a)\n"
       "\n"
       "Derived:\n"
       "  cleaned counter: 32767 (0x7fff)\n"
       "  modhex uid: ccccccvvvvvv\n"
       "  triggered by caps lock: no\n"
       "  crc: AFA2\n"
       "  crc check: fail\n",
       1},
      {"small values", small, "lneedrdtglrdkfhkbijhrlrbrcgbkrjt",
       "Input:\n"
       "  token: lneedrdtglrdkfhkbijhrlrbrcgbkrjt\n"
       "          ab 33 2c 2d 5a c2 94 69 17 86 ca c1 c0 51 9c 8d \n"
       "  aeskey: 2b7e151628aed2a6abf7158809cf4f3c\n"
       "          2b 7e 15 16 28 ae d2 a6 ab f7 15 88 09 cf 4f 3c \n"
       "Output:\n"
       "          01 02 0a 10 a0 ff 23 01 ab 00 1c 0a 07 00 02 04 \n",
       "\n"
       "Struct:\n"
       "  uid: 01 02 0a 10 a0 ff \n"
       "  counter: 291 (0x0123)\n"
       "  timestamp (low): 171 (0x00ab)\n"
       "  timestamp (high): 28 (0x1c)\n"
       "  session use: 10 (0x0a)\n"
       "  random: 7 (0x07)\n"
       "  crc: 1026 (0x0402)\n"
       "\n"
       "Derived:\n"
       "  cleaned counter: 291 (0x0123)\n"
       "  modhex uid: cbcdclbclcvv\n"
       "  triggered by caps lock: no\n"
       "  crc: 019E\n"
       "  crc check: fail\n",
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The token that Nettle makes of the block under the key.
    ASSERT_EQ(tarnel_test::make_token(inspector_test::kKey, c.plain), c.token);
    const auto result = run_tool({"inspect-token", kKeyText, c.token});
    EXPECT_EQ(result.out, std::string(c.input_and_output) + c.struct_and_derived);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(Report, UpperCaseKeyAndTokenDecodeAsLowerCase) {
  std::string key = kKeyText;
  std::string token = inspector_test::kGoodToken;
  // Pointers, so that the loop changes key and token themselves and not copies.
  for (std::string *text : {&key, &token}) {
    for (char &c : *text) {
      // toupper is undefined for negative values other than EOF, hence the step through unsigned
      // char.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  const auto lower = run_tool({"inspect-token", kKeyText, inspector_test::kGoodToken});
  const auto upper = run_tool({"inspect-token", key, token});
  EXPECT_EQ(upper.status, 0);
  // Only the two echoed input lines differ.
  const auto without_echo = [](std::string report, const std::string &key_text,
                               const std::string &token_text) {
    // Replaces the first occurrence only, which is the echo. Were the text missing, find would
    // give npos and replace would throw, failing the test.
    report.replace(report.find(token_text), token_text.size(), "TOKEN");
    report.replace(report.find(key_text), key_text.size(), "KEY");
    return report;
  };
  // The ModHex uid is not masked, so it has to come out in lower case for both spellings.
  EXPECT_EQ(without_echo(upper.out, key, token),
            without_echo(lower.out, kKeyText, inspector_test::kGoodToken));
}

// Outside its alphabet a character reads as the nibble 0: the zzz... key
// is the zero key, and of the token only b to f are ModHex letters. The
// report is that of the same bytes written in the alphabets, but for the
// echoed texts, and in full.
TEST(Report, CharactersOutsideTheAlphabetsStillGiveTheFullReport) {
  const std::string key(32, 'z');
  const std::string token = "0123456789abcdef0123456789abcdef";
  const std::string zero_key(32, '0');
  const std::vector<uint8_t> cipher =
      tarnel_test::reference_decode(tarnel_test::kModhexAlphabet, token.c_str(), 16);
  ASSERT_EQ(cipher, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x01, 0x02, 0x34, 0, 0, 0, 0, 0, 0x01,
                                          0x02, 0x34}));
  const std::string same_token = tarnel_test::reference_modhex(cipher.data(), cipher.size());
  const Block plain = tarnel_test::decrypt(Block{}.data(), cipher.data());
  // That block's FCS-16 register is not the good residue: the verdict is
  // fail, status 1 (worked out once by hand from the block below).
  const int status = 1;

  const auto outside = run_tool({"inspect-token", key, token});
  const auto inside = run_tool({"inspect-token", zero_key, same_token});
  ASSERT_EQ(plain, (Block{0xff, 0x77, 0x62, 0x04, 0x2f, 0x85, 0x33, 0x88, 0x0d, 0xd5, 0x38, 0xe0,
                          0x4e, 0xdd, 0x10, 0xcc}));
  const std::string head =
      "Input:\n"
      "  token: 0123456789abcdef0123456789abcdef\n"
      "          00 00 00 00 00 01 02 34 00 00 00 00 00 01 02 34 \n"
      "  aeskey: zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n"
      "          00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
      "Output:\n"
      "          ff 77 62 04 2f 85 33 88 0d d5 38 e0 4e dd 10 cc \n";
  ASSERT_EQ(outside.out.substr(0, head.size()), head);
  // From the Output section on, the two reports are the same.
  const auto from_output = [](const std::string &report) {
    return report.substr(report.find("Output:\n"));
  };
  EXPECT_EQ(from_output(outside.out), from_output(inside.out));
  EXPECT_NE(outside.out.find("\nDerived:\n"), std::string::npos);
  EXPECT_EQ(outside.status, status);
  EXPECT_EQ(inside.status, status);
}

TEST(Report, PrintfDirectivesInArgumentsArePrintedLiterally) {
  const std::string key = "%n%s%x%d%p%n%s%x%d%p%n%s%x%d%p%n";
  const std::string token = "%s%n%x%d%s%n%x%d%s%n%x%d%s%n%x%d";
  ASSERT_EQ(key.size(), 32U);
  ASSERT_EQ(token.size(), 32U);
  const auto result = run_tool({"inspect-token", key, "%n%s" + token});
  EXPECT_EQ(result.out.rfind("warning: overlong token, ignoring prefix: %n%s\n"
                             "Input:\n"
                             "  token: " +
                                 token + "\n",
                             0),
            0U)
      << result.out;
  EXPECT_NE(result.out.find("  aeskey: " + key + "\n"), std::string::npos);
  EXPECT_NE(result.out.find("  crc check: "), std::string::npos);
  EXPECT_EQ(result.err, "");
}

}  // namespace
