// Argument checks of the built tool: exact output, exit status, silence on
// standard error.
#include "command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "report_fixture.h"
#include "run_tool.h"

namespace {

using inspector_test::kGoodToken;
using inspector_test::kKeyText;
using inspector_test::run_tool;

const std::string kUsage =
    "Usage: inspect-token <aeskey> <token>\n"
    " AESKEY: Hex encoded AES-key\n"
    " TOKEN: ModHex encoded token\n";
const std::string kKeyError = "error: Hex encoded AES-key must be 32 characters.\n";
const std::string kTokenError = "error: ModHex encoded token must be 32 characters.\n";

TEST(CommandLine, RejectedArguments) {
  const std::string key31 = kKeyText.substr(1);
  const std::string key33 = kKeyText + "0";
  const std::string token31 = kGoodToken.substr(1);
  const std::string overlong = "cccc" + kGoodToken;
  const struct {
    const char *name;
    std::vector<std::string> args;
    const std::string &out;
  } cases[] = {
      {"no argument", {}, kUsage},
      {"key only", {kKeyText}, kUsage},
      {"empty key", {"", kGoodToken}, kKeyError},
      {"31-character key", {key31, kGoodToken}, kKeyError},
      {"33-character key", {key33, kGoodToken}, kKeyError},
      {"short key, short token", {key31, token31}, kKeyError},
      {"long key, overlong token", {key33, overlong}, kKeyError},
      {"empty key, empty token", {"", ""}, kKeyError},
      {"empty token", {kKeyText, ""}, kTokenError},
      {"31-character token", {kKeyText, token31}, kTokenError},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{"inspect-token"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = run_tool(argv);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
  }
}

TEST(CommandLine, UsageNamesTheProgramAsInvoked) {
  const auto result = run_tool({"./bin/x"});
  EXPECT_EQ(result.out,
            "Usage: ./bin/x <aeskey> <token>\n"
            " AESKEY: Hex encoded AES-key\n"
            " TOKEN: ModHex encoded token\n");
  EXPECT_EQ(result.status, 1);
}

TEST(CommandLine, OverlongTokenWarnsWithItsPrefixAndKeepsTheLast32) {
  const auto plain = run_tool({"inspect-token", kKeyText, kGoodToken});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(plain.out.find("warning"), std::string::npos);

  const struct {
    std::string prefix;
  } cases[] = {{"v"}, {"jtdlfvhr"}, {"%s%n%x99"}, {std::string(1000, 'c')}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.prefix.size());
    const auto result = run_tool({"inspect-token", kKeyText, c.prefix + kGoodToken});
    EXPECT_EQ(result.out,
              "warning: overlong token, ignoring prefix: " + c.prefix + "\n" + plain.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(CommandLine, ArgumentsAfterTheTokenAreIgnored) {
  const auto plain = run_tool({"inspect-token", kKeyText, kGoodToken});
  const auto extra = run_tool({"inspect-token", kKeyText, kGoodToken, "extra", "", "--help"});
  EXPECT_EQ(extra.out, plain.out);
  EXPECT_EQ(extra.err, "");
  EXPECT_EQ(extra.status, 0);
}

// A report that cannot be written was not printed: no pass.
TEST(CommandLine, LostReportIsNoPass) {
  const auto result = run_tool({"inspect-token", kKeyText, kGoodToken}, "/dev/full");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(run_tool({"inspect-token", kKeyText, kGoodToken}, "/dev/null").status, 0);
}

// The kernel gives argv[0] = "" to a program started with no arguments at
// all, so the empty vector is checked in-process.
TEST(CommandLine, EmptyArgumentVectorNamesTheTool) {
  FILE *capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);
  const char *const argv[] = {nullptr};
  const int status = run_command_line(0, argv);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(inspector_test::read_all(capture), kUsage);
  EXPECT_EQ(status, 1);
  std::fclose(capture);
}

}  // namespace
