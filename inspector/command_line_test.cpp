// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Argument checks of the built tool: exact output, exit status, silence on
// standard error.
#include "command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "run_tool.h"

namespace {

using inspector_test::kGoodToken;
using inspector_test::kKeyText;
using inspector_test::run_tool;

// The usage, naming the program as name.
std::string usage(const std::string &name) {
  return "Usage: " + name +
         " <aeskey> <token>\n"
         " AESKEY: Hex encoded AES-key\n"
         " TOKEN: ModHex encoded token\n";
}
const std::string kUsage = usage("inspect-token");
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

// Runs the tool with standard output on out_fd (closed when -1) and
// standard error on a pipe; file_size_zero sets its RLIMIT_FSIZE to 0.
inspector_test::RunResult run_with_stdout(const std::vector<std::string> &args, int out_fd,
                                          bool file_size_zero = false) {
  inspector_test::RunResult result;
  int err[2];
  if (pipe(err) != 0) {
    return result;
  }
  // The child inherits the limit it is started with; this process writes
  // no file while it is set.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (file_size_zero) {
    rlimit zero = saved;
    zero.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &zero);
  }
  const pid_t pid =
      inspector_test::spawn_with(args, {.out = out_fd, .err = err[1], .close_in_child = {err[0]}});
  setrlimit(RLIMIT_FSIZE, &saved);
  close(err[1]);
  result.err = inspector_test::read_to_end(err[0]);
  close(err[0]);
  result.status = inspector_test::wait_status(pid);
  return result;
}

// A report that cannot be written was not printed: no pass, and never a
// death by SIGPIPE or SIGXFSZ. The cause goes to standard error, but for
// a reader that went away.
TEST(CommandLine, LostReportIsNoPass) {
  const std::vector<std::string> report = {"inspect-token", kKeyText, kGoodToken};
  const std::vector<std::string> long_report = {"inspect-token", kKeyText,
                                                std::string(70000, 'c') + kGoodToken};
  const auto gone_reader = [](const std::vector<std::string> &args) {
    int fds[2];
    if (pipe(fds) != 0) {
      return inspector_test::RunResult{};
    }
    close(fds[0]);
    auto result = run_with_stdout(args, fds[1]);
    close(fds[1]);
    return result;
  };
  const auto to_file = [](const std::vector<std::string> &args, const char *path,
                          bool file_size_zero) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto result = run_with_stdout(args, fd, file_size_zero);
    close(fd);
    return result;
  };
  char scratch[] = "/tmp/inspect-token-test-XXXXXX";
  const int scratch_fd = mkstemp(scratch);
  ASSERT_GE(scratch_fd, 0);
  close(scratch_fd);

  const struct {
    const char *name;
    inspector_test::RunResult result;
    const char *err;
  } cases[] = {
      {"standard output closed", run_with_stdout(report, -1),
       "inspect-token: write error: Bad file descriptor\n"},
      {"full device", to_file(report, "/dev/full", false),
       "inspect-token: write error: No space left on device\n"},
      {"file size limit 0", to_file(report, scratch, true),
       "inspect-token: write error: File too large\n"},
      {"reader gone before the write", gone_reader(report), ""},
      {"reader gone, a report longer than the pipe", gone_reader(long_report), ""},
  };
  unlink(scratch);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.status, 1);
    EXPECT_EQ(c.result.err, c.err);
  }
  EXPECT_EQ(run_tool(report, "/dev/null").status, 0);
}

// A pipe or a file gets the whole report at exit, in one write(2): a pipe
// in packet mode (O_DIRECT) keeps each write a packet of its own. The
// buffering follows standard output alone: with a terminal on standard
// input, the pipe still gets one write.
TEST(CommandLine, ReportReachesAPipeInOneWrite) {
  const std::vector<std::string> args = {"inspect-token", kKeyText, kGoodToken};
  const std::string report = run_tool(args).out;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  const bool terminal = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0;
  const struct {
    const char *what;
    const char *stdin_path;
  } cases[] = {
      {"standard input /dev/null", "/dev/null"},
      {"standard input a terminal", terminal ? ptsname(master) : nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stdin_path != nullptr) {
      EXPECT_EQ(inspector_test::packets_of_run(args, c.stdin_path),
                std::vector<std::string>{report});
    }
  }
  if (master >= 0) {
    close(master);
  }
  if (!terminal) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal: standard input a terminal not run";
  }
}

// What the tool wrote to a terminal, and in how many write(2) calls (-1
// where the kernel does not count them).
struct TerminalRun {
  std::string out;
  long writes = -1;
};

// The write calls of this process so far, those of the children it has
// reaped included, from the kernel's accounting (/proc/self/io, syscw); -1
// where it has none. Any user may read their own; another process's, even
// a child's that has exited, only root may read.
long write_calls_so_far() {
  FILE *io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) {
    return -1;
  }
  long writes = -1;
  char name[32];
  long value = 0;
  while (std::fscanf(io, "%31s %ld", name, &value) == 2) {
    if (std::string(name) == "syscw:") {
      writes = value;
    }
  }
  std::fclose(io);
  return writes;
}

// What the tool writes to a terminal: standard output on a pseudo-terminal
// in raw mode, so that its bytes arrive untranslated.
TerminalRun run_on_terminal_counted(const std::vector<std::string> &args) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    return {"no pseudo-terminal"};
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  // This process writes nothing between the two counts: what they differ
  // by is the tool's, added when it is reaped.
  const long before = write_calls_so_far();
  const pid_t pid = inspector_test::spawn_with(args, {.out = slave});
  close(slave);
  const std::string out = inspector_test::read_to_end(master);  // EIO once the tool has gone
  close(master);
  inspector_test::wait_status(pid);
  const long after = write_calls_so_far();
  return {out, before < 0 || after < 0 ? -1 : after - before};
}

std::string run_on_terminal(const std::vector<std::string> &args) {
  return run_on_terminal_counted(args).out;
}

bool has_terminal() {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) {
    return false;
  }
  close(probe);
  return true;
}

// The usage names the program as it was invoked, and the tool where that
// name is empty; a name that is a format, or that would drive a terminal,
// is printed as itself to a pipe and escaped on a terminal.
TEST(CommandLine, UsageNamesTheProgramAsInvoked) {
  const struct {
    const char *what;
    std::string name;
    std::string on_pipe;
    std::string on_terminal;
  } cases[] = {
      {"a path", "./bin/x", "./bin/x", "./bin/x"},
      {"empty", "", "inspect-token", "inspect-token"},
      {"printf's directives", "%n%n%s%s%x", "%n%n%s%s%x", "%n%n%s%s%x"},
      {"a terminal's title sequence", "\x1b]0;pwn\x07x", "\x1b]0;pwn\x07x", "\\x1b]0;pwn\\x07x"},
  };
  const bool terminal = has_terminal();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = run_tool({c.name});
    EXPECT_EQ(result.out, usage(c.on_pipe));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
    if (terminal) {
      EXPECT_EQ(run_on_terminal({c.name}), usage(c.on_terminal));
    }
  }
  if (!terminal) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal: the terminal's cases not run";
  }
}

// On a terminal, the echoed key, token and dropped prefix show every byte
// that is not printable ASCII as \xNN, so that they cannot retitle, clear
// or recolour it; to a pipe or a file they stay exactly as given.
TEST(CommandLine, EchoesOnATerminalAreEscaped) {
  if (!has_terminal()) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal";
  }
  const std::string key = "\x1b]0;title\x07\x1b[2J\x9b" + std::string(17, 'a');
  ASSERT_EQ(key.size(), 32U);
  const std::string prefix = "\x1b[31m\x01~";
  const std::vector<std::string> args = {"inspect-token", key, prefix + kGoodToken};
  const std::string shown = run_on_terminal(args);
  EXPECT_NE(shown.find("warning: overlong token, ignoring prefix: \\x1b[31m\\x01~\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  aeskey: \\x1b]0;title\\x07\\x1b[2J\\x9b" + std::string(17, 'a') + "\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  token: " + kGoodToken + "\n"), std::string::npos) << shown;
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte <= 0x7E)) << "byte " << unsigned{byte};
  }
  const auto piped = run_tool(args);
  EXPECT_EQ(piped.out.rfind("warning: overlong token, ignoring prefix: " + prefix + "\n", 0), 0U);
  EXPECT_NE(piped.out.find("  aeskey: " + key + "\n"), std::string::npos);
  // A valid key and token read the same either way.
  EXPECT_EQ(run_on_terminal({"inspect-token", kKeyText, kGoodToken}),
            run_tool({"inspect-token", kKeyText, kGoodToken}).out);
}

// Every byte value but NUL, over and over, in a dropped prefix longer than
// the echo's own buffer: on a terminal each shows as itself (space to ~)
// or as \xNN (DEL and the control and high bytes), none lost or doubled.
// So does a program name that carries escape sequences.
TEST(CommandLine, EveryByteOnATerminalShowsOnceAsItselfOrEscaped) {
  if (!has_terminal()) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal";
  }
  std::string prefix;
  std::string shown_prefix;
  for (int round = 0; round < 3; ++round) {
    for (unsigned byte = 1; byte < 256; ++byte) {
      prefix += static_cast<char>(byte);
      if (byte >= 0x20 && byte <= 0x7E) {
        shown_prefix += static_cast<char>(byte);
      } else {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        shown_prefix += escape;
      }
    }
  }
  const std::string shown = run_on_terminal({"inspect-token", kKeyText, prefix + kGoodToken});
  EXPECT_EQ(shown.substr(0, shown.find('\n') + 1),
            "warning: overlong token, ignoring prefix: " + shown_prefix + "\n");
  EXPECT_NE(shown_prefix.find("\\x1f !"), std::string::npos);
  EXPECT_NE(shown_prefix.find("}~\\x7f\\x80"), std::string::npos);
}

// A terminal gets each line as it is printed: one write(2) a line (an
// empty line goes out with the title after it).
TEST(CommandLine, ATerminalGetsOneWriteALine) {
  if (!has_terminal()) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal";
  }
  const TerminalRun run = run_on_terminal_counted({"inspect-token", kKeyText, kGoodToken});
  if (run.writes < 0) {
    GTEST_SKIP() << "this kernel does not count a process's writes (/proc/self/io)";
  }
  long lines = 0;
  for (size_t i = 0; i < run.out.size(); ++i) {
    lines += run.out[i] != '\n' && (i == 0 || run.out[i - 1] == '\n') ? 1 : 0;
  }
  EXPECT_EQ(lines, 21);
  EXPECT_EQ(run.writes, lines);
}

// A cookie stream whose writes fail as planned: the first `failures`
// writes fail, the rest succeed. It keeps what it took.
struct PlannedWrites {
  int failures = 0;
  std::string taken;
  int error = ENOSPC;  // what a failed write leaves in errno
};

ssize_t planned_write(void *cookie, const char *data, size_t size) {
  auto *plan = static_cast<PlannedWrites *>(cookie);
  if (plan->failures > 0) {
    --plan->failures;
    errno = plan->error;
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
    int error;        // errno after a failed write
    const char *err;  // what goes to standard error
  } cases[] = {
      {"all written, pass", 0, true, 0, 0, ENOSPC, ""},
      {"all written, fail", 0, true, 1, 1, ENOSPC, ""},
      {"final flush fails", 1, false, 0, 1, ENOSPC,
       "inspect-token: write error: No space left on device\n"},
      {"earlier write lost, final flush succeeds", 1, true, 0, 1, ENOSPC,
       "inspect-token: write error: No space left on device\n"},
      {"a write fails without a cause", 1, false, 0, 1, 0,
       "inspect-token: write error: Input/output error\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PlannedWrites plan{c.failures, {}, c.error};
    FILE *stream = fopencookie(&plan, "w", {nullptr, planned_write, nullptr, nullptr});
    ASSERT_NE(stream, nullptr);
    std::fputs("first half\n", stream);
    if (c.flush_between) {
      std::fflush(stream);
    }
    std::fputs("second half\n", stream);
    FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    EXPECT_EQ(finish_output(stream, c.status_in), c.status_out);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(inspector_test::read_all(err), c.err);
    std::fclose(err);
    if (c.failures == 0) {
      EXPECT_EQ(plan.taken, "first half\nsecond half\n");
    }
    std::fclose(stream);
  }
}

// A missing or empty program name: the usage line names the tool. The
// kernel gives argv[0] = "" to a program started with no arguments at all,
// so the vectors without one are checked in-process (an empty name through
// the built tool is a case of UsageNamesTheProgramAsInvoked).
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
}

}  // namespace
