// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "echo.h"

#include <cstdio>

namespace {

bool g_terminal = false;

}  // namespace

void echo_set_terminal(bool terminal) { g_terminal = terminal; }

void echo_text(const char *text, size_t length) {
  if (!g_terminal) {
    // An argument is at most 128 KiB on Linux, far below INT_MAX.
    std::printf("%.*s", static_cast<int>(length), text);
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) {
      std::putchar(byte);
    } else {
      std::printf("\\x%02x", byte);
    }
  }
}
