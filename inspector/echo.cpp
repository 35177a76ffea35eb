// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "echo.h"

#include <cstdio>

namespace {

bool g_terminal = false;

}  // namespace

void echo_set_terminal(bool terminal) { g_terminal = terminal; }

void echo_line(const char *lead, const char *text, size_t length) {
  if (!g_terminal) {
    // An argument is at most 128 KiB on Linux, far below INT_MAX.
    std::printf("%s%.*s\n", lead, static_cast<int>(length), text);
    return;
  }
  // Escaped a piece at a time: four characters at most for each byte.
  char piece[256];
  size_t at = 0;
  for (const char *c = lead; *c != '\0'; ++c) {
    piece[at++] = *c;  // lead is short: a label
  }
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) {
      piece[at++] = static_cast<char>(byte);
    } else {
      piece[at++] = '\\';
      piece[at++] = 'x';
      piece[at++] = hex_digit(byte >> 4);
      piece[at++] = hex_digit(byte);
    }
    if (at > sizeof piece - 5) {
      std::fwrite(piece, 1, at, stdout);
      at = 0;
    }
  }
  piece[at++] = '\n';
  std::fwrite(piece, 1, at, stdout);
}
