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
    std::fwrite(text, 1, length, stdout);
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
