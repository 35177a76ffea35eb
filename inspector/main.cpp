// inspect-token: prints the inspection report of one encrypted token.
#include <unistd.h>

#include <cstdio>

#include "command_line.h"

int main(int argc, char **argv) {
  // Standard output gets a static buffer rather than one stdio would take
  // from the heap: the run allocates nothing. A terminal still sees each line
  // as it is printed; a pipe or file gets everything at exit, in order.
  static char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF, sizeof buffer);
  const int status = run_command_line(argc, argv);
  // Status 0 says a report was printed and passed. When the report did not
  // reach standard output (a closed pipe, a full disk), it was not printed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    return 1;
  }
  return status;
}
