// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "aes.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

// FIPS 197, Appendix C.1 (AES-128).
constexpr Block kFipsKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                            0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
constexpr Block kFipsPlain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
// The ciphertext 69c4e0d86a7b0430d8cdb78070b4c55a, written in ModHex.
constexpr char kFipsToken[] = "hkrfuctjhlincfectjrtnijcicnfrggl";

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

#if defined(__x86_64__) || defined(__i386__)
// Instructions counted one at a time: with the trap flag (EFLAGS bit 8)
// set, the CPU raises a debug exception after each instruction, which
// Linux delivers as SIGTRAP. The handler runs with the flag clear, and
// sigreturn sets it again.
volatile sig_atomic_t g_steps = 0;
void count_step(int /*signal*/) { g_steps = g_steps + 1; }

template <typename Body>
long instructions_of(Body body) {
  struct sigaction step {};
  struct sigaction old {};
  step.sa_handler = count_step;
  sigaction(SIGTRAP, &step, &old);
  g_steps = 0;
#if defined(__x86_64__)
  asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq" : : : "memory", "cc");
#else
  asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl" : : : "memory", "cc");
#endif
  body();
#if defined(__x86_64__)
  asm volatile("pushfq\n\tandq $~0x100, (%%rsp)\n\tpopfq" : : : "memory", "cc");
#else
  asm volatile("pushfl\n\tandl $~0x100, (%%esp)\n\tpopfl" : : : "memory", "cc");
#endif
  const long steps = g_steps;
  sigaction(SIGTRAP, &old, nullptr);
  return steps;
}

// tarnel_parse runs the backend that the CPU chose: counted in
// instructions, not in time, it takes about what that backend takes, and
// far fewer than the portable one where the CPU has AES instructions.
TEST(Parse, RunsTheBackendThatTheCpuChose) {
  uint8_t out[TARNEL_BLOCK_SIZE];
  tarnel_parse(kFipsToken, kFipsKey.data(), out);  // binds the call
  const long parsed = instructions_of([&] { tarnel_parse(kFipsToken, kFipsKey.data(), out); });
  const long portable = instructions_of(
      [&] { tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, out, out, kFipsKey.data()); });
  if (parsed == 0 || portable == 0) {
    GTEST_SKIP() << "this CPU (an emulated one?) does not single-step";
  }
  std::printf("instructions: tarnel_parse %ld, the portable backend alone %ld\n", parsed, portable);
  if (tarnel::aes_default_backend() == tarnel::AesBackend::kAesNi) {
    EXPECT_LT(8 * parsed, portable);
  } else {
    EXPECT_GT(parsed, portable);
  }
}
#endif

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
