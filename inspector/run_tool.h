// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test helper: runs the built inspect-token with an argument vector and
// collects its standard output, standard error and exit status.
#ifndef INSPECTOR_RUN_TOOL_H
#define INSPECTOR_RUN_TOOL_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace inspector_test {

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit
  std::string out;
  std::string err;
};

inline std::string read_all(FILE *file) {
  std::string text;
  std::rewind(file);
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
  }
  return text;
}

// Runs the program at path with the argument vector args (args[0] is the
// name it is run under) and an empty environment. Standard output goes to
// stdout_path when one is given (result.out is then empty).
inline RunResult run_tool(const std::vector<std::string> &args, const char *stdout_path = nullptr,
                          const std::string &path = INSPECT_TOKEN_PATH) {
  std::vector<char *> argv;
  for (const std::string &arg : args) {
    argv.push_back(const_cast<char *>(arg.c_str()));
  }
  argv.push_back(nullptr);

  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  RunResult result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_path != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path, O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  char *const env[] = {nullptr};
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env) == 0) {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
      result.status = WEXITSTATUS(wstatus);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_all(out);
  result.err = read_all(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

}  // namespace inspector_test

#endif  // INSPECTOR_RUN_TOOL_H
