// inspect-token: prints the inspection report of one encrypted token.
#include "command_line.h"

int main(int argc, char **argv) { return run_command_line(argc, argv); }
