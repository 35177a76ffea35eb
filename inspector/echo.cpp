// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "echo.h"

#include <cstdio>

#include "hex_digit.h"

namespace {

bool g_terminal = false;

}  // namespace

void echo_set_terminal(bool terminal) { g_terminal = terminal; }

namespace {

// Characters gathered for one fwrite, so that a terminal gets whole lines.
class Piece {
 public:
  void put(char c) {
    if (at_ == sizeof chars_) {
      flush();
    }
    chars_[at_++] = c;
  }
  void put_all(const char *text) {
    for (; *text != '\0'; ++text) {
      put(*text);
    }
  }
  void flush() {
    std::fwrite(chars_, 1, at_, stdout);
    at_ = 0;
  }

 private:
  char chars_[256] = {};
  size_t at_ = 0;
};

}  // namespace

void echo_line(const char *lead, const char *text, size_t length, const char *tail) {
  if (!g_terminal) {
    // An argument is at most 128 KiB on Linux, far below INT_MAX.
    std::printf("%s%.*s%s\n", lead, static_cast<int>(length), text, tail);
    return;
  }
  Piece piece;
  piece.put_all(lead);
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) {
      piece.put(static_cast<char>(byte));
    } else {
      piece.put('\\');
      piece.put('x');
      piece.put(hex_digit(byte >> 4));
      piece.put(hex_digit(byte));
    }
  }
  piece.put_all(tail);
  piece.put('\n');
  piece.flush();
}
