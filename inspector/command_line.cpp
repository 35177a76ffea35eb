// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "echo.h"
#include "inspect_token.h"

int run_command_line(int argc, const char *const *argv) {
  if (argc < 3) {
    // With an empty argument vector there is no name to show; Linux (5.18
    // and later) then passes an empty argv[0]. The name is the caller's to
    // choose (a link's name, exec -a), so it is echoed as the arguments are.
    const char *name =
        argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "inspect-token";
    echo_line("Usage: ", name, std::strlen(name), " <aeskey> <token>");
    std::fputs(" AESKEY: Hex encoded AES-key\n", stdout);
    std::fputs(" TOKEN: ModHex encoded token\n", stdout);
    return 1;
  }

  const char *key_text = argv[1];
  if (std::strlen(key_text) != kKeyTextLength) {
    std::fputs("error: Hex encoded AES-key must be 32 characters.\n", stdout);
    return 1;
  }

  // An overlong token keeps its last 32 characters, seen in place.
  const char *token_text = argv[2];
  size_t token_length = std::strlen(token_text);
  if (token_length > kTokenTextLength) {
    const size_t dropped = token_length - kTokenTextLength;
    echo_line("warning: overlong token, ignoring prefix: ", token_text, dropped, "");
    token_text += dropped;
    token_length = kTokenTextLength;
  }
  if (token_length != kTokenTextLength) {
    std::fputs("error: ModHex encoded token must be 32 characters.\n", stdout);
    return 1;
  }

  return inspect_token(key_text, token_text);
}

int finish_output(std::FILE *stream, int status) {
  const bool flushed = std::fflush(stream) == 0;
  const int cause = errno;  // of the flush, or of the earlier write that failed
  if (flushed && std::ferror(stream) == 0) {
    return status;
  }
  // The report's own channel is the broken one, so the cause goes to
  // standard error, as the core utilities say it; a reader that left
  // (EPIPE) needs no word.
  if (cause != EPIPE) {
    errno = cause != 0 ? cause : EIO;
    std::perror("inspect-token: write error");
  }
  return 1;
}
