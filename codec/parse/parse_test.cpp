// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What tarnel_parse costs, in instructions. Its results are tested with
// each path's (parse_paths_test.cpp), as one more row.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "aes.h"
#include "counting.h"
#include "instructions.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::instructions_of;
using tarnel_test::kFipsKey;
using tarnel_test::kFipsToken;

using Parse = tarnel_test::Counting;

// Counted in instructions, not in time: where the CPU has AES
// instructions, tarnel_parse takes far fewer than the portable backend
// alone, a short token's path included (under an eighth: the AES-NI
// paths take some 230 and 700 instructions, the backend some 20,000, with
// GCC 12.2 and clang 14.0.6); where it has none, more. (That it runs the
// chosen path is in chosen_cost_test.cpp.)
TEST_F(Parse, CostAgainstThePortableBackend) {
  // Binds the call and makes the choice.
  uint8_t out[TARNEL_BLOCK_SIZE];
  tarnel_parse(kFipsToken, kFipsKey.data(), out);
  const long parsed = instructions_of([&] { tarnel_parse(kFipsToken, kFipsKey.data(), out); });
  const std::string short_token(kFipsToken, TARNEL_TOKEN_LENGTH - 1);
  const long short_parsed =
      instructions_of([&] { tarnel_parse(short_token.c_str(), kFipsKey.data(), out); });
  const long portable = instructions_of(
      [&] { tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, out, out, kFipsKey.data()); });
  std::printf(
      "instructions: tarnel_parse %ld, of a short token %ld, the portable backend alone %ld\n",
      parsed, short_parsed, portable);
  if (tarnel::chosen<tarnel::AesBackend>() == tarnel::AesBackend::kAesNi) {
    EXPECT_LT(8 * parsed, portable);
    EXPECT_LT(8 * short_parsed, portable);
  } else {
    EXPECT_GT(parsed, portable);
  }
}

}  // namespace
