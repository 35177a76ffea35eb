// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test fixtures for the inspector: a key and a well-formed block with
// chosen fields, and its token, computed without the codec library
// (reference codecs and Nettle, from test_support.h). The reports that
// the tests expect are literal lines in the tests themselves.
#ifndef INSPECTOR_REPORT_FIXTURE_H
#define INSPECTOR_REPORT_FIXTURE_H

#include <string>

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

}  // namespace inspector_test

#endif  // INSPECTOR_REPORT_FIXTURE_H
