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

#include <climits>
#include <csignal>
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

// The command that runs the program at path with the argument vector args
// (args[0] is the name it is run under). A cross build's tests name the
// emulator in INSPECT_TOKEN_RUNNER: the program then runs under it, with
// args[0] passed on through qemu's -0.
inline std::vector<std::string> tool_command(const std::vector<std::string> &args,
                                             const std::string &path) {
#ifdef INSPECT_TOKEN_RUNNER
  std::vector<std::string> command = {INSPECT_TOKEN_RUNNER, "-0", args.empty() ? "" : args[0],
                                      path};
  if (!args.empty()) {
    command.insert(command.end(), args.begin() + 1, args.end());
  }
  return command;
#else
  (void)path;
  return args;
#endif
}

inline std::string tool_program(const std::string &path) {
#ifdef INSPECT_TOKEN_RUNNER
  (void)path;
  return tool_command({}, path)[0];
#else
  return path;
#endif
}

// Starts the program at path with the argument vector args, an empty
// environment (but for the build's library dir, for a tool built without
// a run path), the default action for every signal the tool may change
// (whatever this process ignores), and actions for its files; returns its
// pid, or -1.
inline pid_t spawn_tool(const std::vector<std::string> &args,
                        const posix_spawn_file_actions_t *actions,
                        const std::string &path = INSPECT_TOKEN_PATH) {
  std::vector<std::string> command = tool_command(args, path);
  std::vector<char *> argv;
  for (std::string &arg : command) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
#ifdef INSPECT_TOKEN_LIBRARY_PATH
  std::string library_path = "LD_LIBRARY_PATH=" INSPECT_TOKEN_LIBRARY_PATH;
  char *const env[] = {library_path.data(), nullptr};
#else
  char *const env[] = {nullptr};
#endif
  const int rc =
      posix_spawn(&pid, tool_program(path).c_str(), actions, &attributes, argv.data(), env);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

// Where a run's standard streams go: standard input from a path, standard
// output and standard error to descriptors of this process (-1: closed
// for output, inherited for errors), and descriptors the child must not
// keep (the other ends of its pipes).
struct Streams {
  const char *stdin_path = "/dev/null";
  int stdin_flags = O_RDONLY;
  int out = -1;
  int err = -1;
  std::vector<int> close_in_child = {};
};

// Starts the program (see spawn_tool) with its streams as given; returns
// its pid, or -1.
inline pid_t spawn_with(const std::vector<std::string> &args, const Streams &streams,
                        const std::string &path = INSPECT_TOKEN_PATH) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.out < 0) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, streams.out, STDOUT_FILENO);
  }
  if (streams.err >= 0) {
    posix_spawn_file_actions_adddup2(&actions, streams.err, STDERR_FILENO);
  }
  for (const int fd : streams.close_in_child) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.stdin_path, streams.stdin_flags,
                                   0);
  const pid_t pid = spawn_tool(args, &actions, path);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Everything that can be read from fd until its end (or an error, as EIO
// from a terminal whose program has gone).
inline std::string read_to_end(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<size_t>(got));
  }
  return text;
}

// The exit status of pid, or -1 when it did not exit.
inline int wait_status(pid_t pid) {
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    return WEXITSTATUS(wstatus);
  }
  return -1;
}

// Runs the program at path (see spawn_tool) and collects its standard
// output, standard error and exit status. Standard output goes to
// stdout_path when one is given (result.out is then empty).
inline RunResult run_tool(const std::vector<std::string> &args, const char *stdout_path = nullptr,
                          const std::string &path = INSPECT_TOKEN_PATH) {
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  RunResult result;
  const int out_fd = stdout_path == nullptr ? fileno(out) : open(stdout_path, O_WRONLY | O_CLOEXEC);
  if (out_fd >= 0) {
    result.status = wait_status(spawn_with(args, {.out = out_fd, .err = fileno(err)}, path));
  }
  if (stdout_path != nullptr && out_fd >= 0) {
    close(out_fd);
  }
  result.out = read_all(out);
  result.err = read_all(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

// Runs the program (see spawn_tool) with standard output on a pipe in
// packet mode (O_DIRECT), where each write(2) is a packet of its own, and
// standard input from stdin_path; returns the packets, read while it runs,
// since a pipe holds only so many of them.
inline std::vector<std::string> packets_of_run(const std::vector<std::string> &args,
                                               const char *stdin_path = "/dev/null") {
  int fds[2];
  if (pipe2(fds, O_DIRECT) != 0) {
    return {"pipe2 failed"};
  }
  const pid_t pid = spawn_with(args, {.stdin_path = stdin_path,
                                      .stdin_flags = O_RDWR | O_NOCTTY,
                                      .out = fds[1],
                                      .close_in_child = {fds[0]}});
  close(fds[1]);
  std::vector<std::string> packets;
  char packet[PIPE_BUF];
  ssize_t got = 0;
  while ((got = read(fds[0], packet, sizeof packet)) > 0) {
    packets.emplace_back(packet, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (wait_status(pid) < 0) {
    packets.emplace_back("the tool did not exit");
  }
  return packets;
}

}  // namespace inspector_test

#endif  // INSPECTOR_RUN_TOOL_H
