// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The tool's entry: argument checks, then the report.
#ifndef INSPECTOR_COMMAND_LINE_H
#define INSPECTOR_COMMAND_LINE_H

#include <cstdio>

// Reads argv[1] (the key text) and argv[2] (the token text), ignoring any
// further arguments. Prints the usage block when either is missing, an error
// when the key is not 32 characters or the token is shorter than 32, and a
// warning when the token is longer, whose surplus prefix is then dropped;
// otherwise runs inspect_token on the two texts. Returns the process exit
// status: inspect_token's, or 1 after the usage block or an error. The
// argument strings are only read.
int run_command_line(int argc, const char *const *argv);

// Flushes stream and returns status, or 1 when stream lost any of what was
// written to it: status 0 says a report was printed and passed, and a
// report that did not reach its reader (a closed pipe, a full disk) was not
// printed. A write that failed before the final flush counts too, though
// the flush itself then succeeds. The cause of a failure, but for a reader
// that went away (EPIPE), is said in one line on standard error.
int finish_output(std::FILE *stream, int status);

#endif  // INSPECTOR_COMMAND_LINE_H
