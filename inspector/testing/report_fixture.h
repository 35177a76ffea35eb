// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test fixtures for the inspector: a key, plaintext blocks with chosen
// fields, their tokens, and the report lines that the tests expect, all
// computed without the codec library (reference codecs and Nettle, from
// test_support.h).
#ifndef INSPECTOR_REPORT_FIXTURE_H
#define INSPECTOR_REPORT_FIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace inspector_test {

using tarnel_test::Block;

// FIPS 197, Appendix A.1: the AES-128 key of the key expansion example.
constexpr Block kKey = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                        0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
inline const std::string kKeyText = tarnel_test::hex(kKey);

// uid 8d2a4f6c1e3b, counter 0x8001 (caps lock and 1), timestamp 0x07:0x4e21,
// session use 3, random 300, crc set so that the block is well-formed.
inline const Block kGoodPlain = tarnel_test::with_crc(
    {0x8d, 0x2a, 0x4f, 0x6c, 0x1e, 0x3b, 0x01, 0x80, 0x21, 0x4e, 0x07, 0x03, 0x2c, 0x01});
inline const std::string kGoodToken = tarnel_test::make_token(kKey, kGoodPlain);

// Ten spaces, then each byte as "%02x ", then a line feed.
inline std::string dump(const uint8_t *bytes, size_t n) {
  std::string line(10, ' ');
  for (size_t i = 0; i < n; ++i) {
    line += tarnel_test::kHexAlphabet[bytes[i] >> 4];
    line += tarnel_test::kHexAlphabet[bytes[i] & 0x0F];
    line += ' ';
  }
  return line + "\n";
}

inline std::string dump(const Block &bytes) { return dump(bytes.data(), bytes.size()); }

// The Input and Output sections, which only dump what went in and came
// out: the token's and the key's bytes by the reference decoders.
inline std::string input_and_output(const std::string &token, const std::string &key_text,
                                    const Block &plain) {
  const std::vector<uint8_t> cipher =
      tarnel_test::reference_decode(tarnel_test::kModhexAlphabet, token.c_str(), TARNEL_BLOCK_SIZE);
  const std::vector<uint8_t> key =
      tarnel_test::reference_decode(tarnel_test::kHexAlphabet, key_text.c_str(), TARNEL_KEY_SIZE);
  return "Input:\n  token: " + token + "\n" + dump(cipher.data(), cipher.size()) +
         "  aeskey: " + key_text + "\n" + dump(key.data(), key.size()) + "Output:\n" + dump(plain);
}

inline std::string input_and_output(const std::string &token, const Block &plain) {
  return input_and_output(token, kKeyText, plain);
}

}  // namespace inspector_test

#endif  // INSPECTOR_REPORT_FIXTURE_H
