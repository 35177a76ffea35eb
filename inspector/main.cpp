// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// inspect-token: prints the inspection report of one encrypted token.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "command_line.h"
#include "echo.h"

int main(int argc, char **argv) {
  // A reader that went away, or a file size limit, makes a write fail
  // (EPIPE, EFBIG) rather than end the process: the exit status then says
  // that the report was lost.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Standard output gets a static buffer rather than one stdio would take
  // from the heap: the run allocates nothing. A terminal still sees each line
  // as it is printed, with the echoed arguments escaped; a pipe or file gets
  // everything at exit in one write, the arguments as given.
  static char buffer[BUFSIZ];
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  std::setvbuf(stdout, buffer, terminal ? _IOLBF : _IOFBF, sizeof buffer);
  echo_set_terminal(terminal);
  return finish_output(stdout, run_command_line(argc, argv));
}
