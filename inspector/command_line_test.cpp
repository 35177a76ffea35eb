// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Argument checks of the built tool: exact output, exit status, silence on
// standard error.
#include "command_line.h"

#include <fcntl.h>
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

// A pipe or a file gets the whole report at exit, in one write(2): a pipe
// in packet mode (O_DIRECT) keeps each write a packet of its own.
TEST(CommandLine, ReportReachesAPipeInOneWrite) {
  const auto plain = run_tool({"inspect-token", kKeyText, kGoodToken});
  EXPECT_EQ(inspector_test::packets_of_run({"inspect-token", kKeyText, kGoodToken}),
            std::vector<std::string>{plain.out});
}

// A cookie stream whose writes fail as planned: the first `failures`
// writes fail, the rest succeed. It keeps what it took.
struct PlannedWrites {
  int failures = 0;
  std::string taken;
};

ssize_t planned_write(void *cookie, const char *data, size_t size) {
  auto *plan = static_cast<PlannedWrites *>(cookie);
  if (plan->failures > 0) {
    --plan->failures;
    return -1;
  }
  plan->taken.append(data, size);
  return static_cast<ssize_t>(size);
}

TEST(CommandLine, FinishOutputFailsOnAnyLostWrite) {
  const struct {
    const char *name;
    int failures;        // writes that fail, from the first
    bool flush_between;  // a flush between the two halves of the output
    int status_in;
    int status_out;
  } cases[] = {
      {"all written, pass", 0, true, 0, 0},
      {"all written, fail", 0, true, 1, 1},
      {"final flush fails", 1, false, 0, 1},
      {"earlier write lost, final flush succeeds", 1, true, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlannedWrites plan{c.failures, {}};
    FILE *stream = fopencookie(&plan, "w", {nullptr, planned_write, nullptr, nullptr});
    ASSERT_NE(stream, nullptr);
    std::fputs("first half\n", stream);
    if (c.flush_between) {
      std::fflush(stream);
    }
    std::fputs("second half\n", stream);
    EXPECT_EQ(finish_output(stream, c.status_in), c.status_out);
    if (c.failures == 0) {
      EXPECT_EQ(plan.taken, "first half\nsecond half\n");
    }
    std::fclose(stream);
  }
}

// A missing or empty program name: the usage line names the tool. The
// kernel gives argv[0] = "" to a program started with no arguments at all,
// so the vectors without one are checked in-process, and an empty name
// through the built tool too.
TEST(CommandLine, MissingOrEmptyProgramNameNamesTheTool) {
  const char *const empty_vector[] = {nullptr};
  const char *const null_name[] = {nullptr, nullptr};
  const char *const empty_name[] = {"", nullptr};
  const struct {
    const char *name;
    int argc;
    const char *const *argv;
  } cases[] = {{"argc 0", 0, empty_vector},
               {"argc 1, argv[0] NULL", 1, null_name},
               {"argc 1, argv[0] empty", 1, empty_name}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    const int status = run_command_line(c.argc, c.argv);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(inspector_test::read_all(capture), kUsage);
    EXPECT_EQ(status, 1);
    std::fclose(capture);
  }
  const auto result = run_tool({""});
  EXPECT_EQ(result.out, kUsage);
  EXPECT_EQ(result.status, 1);
}

// The buffering follows standard output alone: with a terminal on standard
// input and a pipe on standard output, the report still reaches the pipe
// in one write.
TEST(CommandLine, TerminalOnStandardInputLeavesThePipeOneWrite) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::vector<std::string> packets =
      inspector_test::packets_of_run({"inspect-token", kKeyText, kGoodToken}, ptsname(master));
  close(master);
  EXPECT_EQ(packets.size(), 1U);
}

}  // namespace
