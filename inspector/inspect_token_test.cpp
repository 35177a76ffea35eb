// The whole report, byte for byte, from the built tool.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "report_fixture.h"
#include "run_tool.h"

namespace {

using inspector_test::Block;
using inspector_test::input_and_output;
using inspector_test::kKeyText;
using inspector_test::run_tool;

TEST(Report, WellFormedBlock) {
  const Block &plain = inspector_test::kGoodPlain;
  const std::string &token = inspector_test::kGoodToken;
  char stored_crc[32];
  const unsigned crc = plain[14] | plain[15] << 8;
  std::snprintf(stored_crc, sizeof stored_crc, "  crc: %u (0x%04x)\n", crc, crc);

  const auto result = run_tool({"inspect-token", kKeyText, token});
  EXPECT_EQ(result.out, input_and_output(token, plain) +
                            "\n"
                            "Struct:\n"
                            "  uid: 8d 2a 4f 6c 1e 3b \n"
                            "  counter: 32769 (0x8001)\n"
                            "  timestamp (low): 20001 (0x4e21)\n"
                            "  timestamp (high): 7 (0x07)\n"
                            "  session use: 3 (0x03)\n"
                            "  random: 300 (0x12c)\n" +
                            stored_crc +
                            "\n"
                            "Derived:\n"
                            "  cleaned counter: 1 (0x0001)\n"
                            "  modhex uid: jtdlfvhrbuen\n"
                            "  triggered by caps lock: yes\n"
                            "  crc: F0B8\n"
                            "  crc check: ok\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(Report, IllFormedBlock) {
  // uid 000000ffffff, counter 0x7fff, timestamp 0:0, session use 255,
  // random 5, stored crc 0xa55a: not the block's checksum.
  const Block plain{0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x7f,
                    0x00, 0x00, 0x00, 0xff, 0x05, 0x00, 0x5a, 0xa5};
  const uint16_t residue = tarnel_crc16(plain.data(), plain.size());
  ASSERT_NE(residue, TARNEL_CRC16_GOOD);
  char computed[32];
  std::snprintf(computed, sizeof computed, "  crc: %04X\n", residue);
  const std::string token = tarnel_test::make_token(inspector_test::kKey, plain);

  const auto result = run_tool({"inspect-token", kKeyText, token});
  EXPECT_EQ(result.out, input_and_output(token, plain) +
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
                            "  triggered by caps lock: no\n" +
                            computed + "  crc check: fail\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
}

TEST(Report, UpperCaseKeyAndTokenDecodeAsLowerCase) {
  std::string key = kKeyText;
  std::string token = inspector_test::kGoodToken;
  for (std::string *text : {&key, &token}) {
    for (char &c : *text) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  const auto lower = run_tool({"inspect-token", kKeyText, inspector_test::kGoodToken});
  const auto upper = run_tool({"inspect-token", key, token});
  EXPECT_EQ(upper.status, 0);
  // Only the two echoed input lines differ.
  const auto without_echo = [](std::string report, const std::string &key_text,
                               const std::string &token_text) {
    report.replace(report.find(token_text), token_text.size(), "TOKEN");
    report.replace(report.find(key_text), key_text.size(), "KEY");
    return report;
  };
  EXPECT_EQ(without_echo(upper.out, key, token),
            without_echo(lower.out, kKeyText, inspector_test::kGoodToken));
}

TEST(Report, CharactersOutsideTheAlphabetsStillGiveTheFullReport) {
  const std::string key(32, 'z');
  const std::string token = "0123456789abcdef0123456789abcdef";
  const auto result = run_tool({"inspect-token", key, token});
  // The key reads as sixteen zero bytes; of the token, only b to f are
  // ModHex letters, the rest read as the nibble 0.
  Block cipher{};
  tarnel_modhex_decode(cipher.data(), token.c_str(), cipher.size());
  Block plain{};
  tarnel_parse(token.c_str(), Block{}.data(), plain.data());
  const std::string head = inspector_test::dump(cipher) + "  aeskey: " + key + "\n" +
                           inspector_test::dump(Block{}) + "Output:\n" +
                           inspector_test::dump(plain);
  EXPECT_NE(result.out.find(head), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\nDerived:\n"), std::string::npos);
  EXPECT_EQ(result.status, tarnel_crc16(plain.data(), plain.size()) == TARNEL_CRC16_GOOD ? 0 : 1);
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

  const auto usage = run_tool({"%n%n%s%s%x"});
  EXPECT_EQ(usage.out.rfind("Usage: %n%n%s%s%x <aeskey> <token>\n", 0), 0U) << usage.out;
  EXPECT_EQ(usage.status, 1);
}

}  // namespace
