// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Checks shared by the codec tests: decoding into a guarded buffer, and
// every byte value in every position of inputs of every length from 0 to
// kMaxBytes (past one block), each compared with a reference from
// test_support.h.
#ifndef TARNEL_EXHAUSTIVE_H
#define TARNEL_EXHAUSTIVE_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "test_support.h"

namespace tarnel_test {

constexpr size_t kMaxBytes = TARNEL_BLOCK_SIZE + 4;

// Decodes n bytes of text, failing the test on a write past them.
inline std::vector<uint8_t> decode_checked(Decoder decoder, const char *text, size_t n) {
  bool canary_ok = false;
  std::vector<uint8_t> out = decode_guarded(decoder, text, n, &canary_ok);
  EXPECT_TRUE(canary_ok) << "wrote past " << n << " bytes";
  return out;
}

// Calls check(bytes) for bytes = base with every byte value in turn in
// every position (once with base itself when it is empty).
template <typename Check>
void for_each_byte_in_each_position(std::vector<uint8_t> bytes, Check check) {
  if (bytes.empty()) {
    check(bytes);
  }
  for (size_t position = 0; position < bytes.size(); ++position) {
    const uint8_t kept = bytes[position];
    for (unsigned value = 0; value < 256; ++value) {
      bytes[position] = static_cast<uint8_t>(value);
      check(bytes);
    }
    bytes[position] = kept;
  }
}

// The first n bytes of background.
inline std::vector<uint8_t> prefix(const std::vector<uint8_t> &background, size_t n) {
  return {background.begin(), background.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The decoder against the reference, over texts of alphabet letters in
// both cases, two characters longer than the 2n read, with every byte in
// every position. A NUL cuts the text there, in a buffer that ends with it,
// so that AddressSanitizer sees any read past it.
inline void expect_decoder_matches_reference(Decoder decoder, const char *alphabet) {
  std::vector<uint8_t> background(2 * kMaxBytes + 2);
  for (size_t i = 0; i < background.size(); ++i) {
    const char c = alphabet[(7 * i + 3) % 16];
    background[i] = static_cast<uint8_t>(i % 3 == 0 ? std::toupper(c) : c);
  }
  for (size_t n = 0; n <= kMaxBytes; ++n) {
    for_each_byte_in_each_position(
        prefix(background, 2 * n), [&](const std::vector<uint8_t> &chars) {
          std::vector<char> text(chars.begin(), chars.end());
          text.push_back(static_cast<char>(background[2 * n]));
          text.push_back(static_cast<char>(background[2 * n + 1]));
          for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\0') {
              text.resize(i);
              break;
            }
          }
          text.push_back('\0');
          bool canary_ok = false;
          const std::vector<uint8_t> got = decode_guarded(decoder, text.data(), n, &canary_ok);
          const std::vector<uint8_t> want = reference_decode(alphabet, text.data(), n);
          if (got != want || !canary_ok) {
            ADD_FAILURE() << "n=" << n << " text=\"" << std::string(text.data()) << "\""
                          << (canary_ok ? "" : ": wrote past the output");
          }
        });
  }
}

}  // namespace tarnel_test

#endif  // TARNEL_EXHAUSTIVE_H
