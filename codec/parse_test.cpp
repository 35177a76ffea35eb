// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "aes.h"
#include "instructions.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;
using tarnel_test::instructions_of;

using tarnel_test::kFipsKey;
using tarnel_test::kFipsPlain;
using tarnel_test::kFipsToken;

// Parses with the key in a heap buffer of exactly TARNEL_KEY_SIZE bytes,
// so that AddressSanitizer sees a read past it, into a buffer with a
// canary after the block.
Block parse(const char *token, const Block &key) {
  const auto key_copy = std::make_unique<uint8_t[]>(TARNEL_KEY_SIZE);
  std::memcpy(key_copy.get(), key.data(), TARNEL_KEY_SIZE);
  uint8_t out[TARNEL_BLOCK_SIZE + 1];
  std::memset(out, tarnel_test::kCanary, sizeof out);
  tarnel_parse(token, key_copy.get(), out);
  EXPECT_EQ(out[TARNEL_BLOCK_SIZE], tarnel_test::kCanary) << "wrote past the block";
  Block block;
  std::memcpy(block.data(), out, block.size());
  return block;
}

TEST(Parse, Fips197AppendixC1) { EXPECT_EQ(parse(kFipsToken, kFipsKey), kFipsPlain); }

TEST(Parse, UpperCaseTokenDecryptsTheSame) {
  EXPECT_EQ(parse("HKRFUCTJHLINCFECTJRTNIJCICNFRGGL", kFipsKey), kFipsPlain);
}

TEST(Parse, ReadsOnlyThirtyTwoCharacters) {
  const std::string longer = std::string(kFipsToken) + "vvvv";
  EXPECT_EQ(parse(longer.c_str(), kFipsKey), kFipsPlain);
}

// The output may be the key's own buffer: the key is read first.
TEST(Parse, DecryptsOverTheKey) {
  uint8_t buffer[TARNEL_BLOCK_SIZE];
  std::memcpy(buffer, kFipsKey.data(), sizeof buffer);
  tarnel_parse(kFipsToken, buffer, buffer);
  EXPECT_EQ(0, std::memcmp(buffer, kFipsPlain.data(), sizeof buffer));
}

// The token, the key and the output at any address.
TEST(Parse, BuffersAtAnyAlignment) {
  alignas(16) char text[2 * TARNEL_TOKEN_LENGTH];
  alignas(16) uint8_t arena[2][2 * TARNEL_BLOCK_SIZE];
  for (size_t offset = 0; offset < TARNEL_BLOCK_SIZE; ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    char *const token = text + (offset * 3 + 1) % TARNEL_BLOCK_SIZE;
    uint8_t *const key = arena[0] + offset;
    uint8_t *const out = arena[1] + (offset * 7 + 5) % TARNEL_BLOCK_SIZE;
    std::memcpy(token, kFipsToken, sizeof kFipsToken);
    std::memcpy(key, kFipsKey.data(), kFipsKey.size());
    tarnel_parse(token, key, out);
    EXPECT_EQ(0, std::memcmp(out, kFipsPlain.data(), kFipsPlain.size()));
  }
}

// Counted in instructions, not in time: tarnel_parse runs the path that
// the CPU chose, chosen once (a later call costs that path and a few
// instructions of its own), and far fewer than the portable backend takes
// where the CPU has AES instructions, a short token's path included.
TEST(Parse, RunsThePathThatTheCpuChose) {
  // Binds the call and makes the choice.
  uint8_t out[TARNEL_BLOCK_SIZE];
  tarnel_parse(kFipsToken, kFipsKey.data(), out);
  const tarnel::ParseFunction chosen = tarnel::parse_function(tarnel::parse_default_path());
  const long direct = instructions_of([&] { chosen(kFipsToken, kFipsKey.data(), out); });
  const long parsed = instructions_of([&] { tarnel_parse(kFipsToken, kFipsKey.data(), out); });
  const std::string short_token(kFipsToken, TARNEL_TOKEN_LENGTH - 1);
  const long short_parsed =
      instructions_of([&] { tarnel_parse(short_token.c_str(), kFipsKey.data(), out); });
  const long portable = instructions_of(
      [&] { tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, out, out, kFipsKey.data()); });
  if (parsed == 0 || portable == 0) {
    GTEST_SKIP() << "this CPU (an emulated one?) does not single-step";
  }
  if (!tarnel_test::kCountsAreTheCode) {
    GTEST_SKIP() << "built with AddressSanitizer, whose checks a count would measure";
  }
  std::printf(
      "instructions: the chosen path %ld, tarnel_parse %ld, of a short token %ld, "
      "the portable backend alone %ld\n",
      direct, parsed, short_parsed, portable);
  // The PLT's jump, and the load, test and jump of the kept choice.
  EXPECT_LE(parsed, direct + tarnel_test::kChosenCallInstructions);
  if (tarnel::aes_default_backend() == tarnel::AesBackend::kAesNi) {
    EXPECT_LT(8 * parsed, portable);
    EXPECT_LT(8 * short_parsed, portable);
  } else {
    EXPECT_GT(parsed, portable);
  }
}

TEST(Parse, RoundTripsBlocksEncryptedWithNettle) {
  Block key{};
  Block plain{};
  for (int round = 0; round < 64; ++round) {
    for (size_t i = 0; i < key.size(); ++i) {
      key[i] = static_cast<uint8_t>(round * 29 + i * 7);
      plain[i] = static_cast<uint8_t>(round * 13 + i * 101 + 5);
    }
    const std::string token = tarnel_test::make_token(key, plain);
    ASSERT_EQ(token.size(), size_t{TARNEL_TOKEN_LENGTH});
    EXPECT_EQ(parse(token.c_str(), key), plain) << token;
  }
}

}  // namespace
