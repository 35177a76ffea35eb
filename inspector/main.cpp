// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// inspect-token: prints the inspection report of one encrypted token.
#include <unistd.h>

#include <cstdio>

#include "command_line.h"

int main(int argc, char **argv) {
  // Standard output gets a static buffer rather than one stdio would take
  // from the heap: the run allocates nothing. A terminal still sees each line
  // as it is printed; a pipe or file gets everything at exit in one write.
  static char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF, sizeof buffer);
  return finish_output(stdout, run_command_line(argc, argv));
}
