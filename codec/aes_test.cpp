// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Both AES backends, each run directly: FIPS 197 and agreement with Nettle.
#include "aes.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using tarnel::AesBackend;
using tarnel_test::Block;

// Each test body runs once per backend, named explicitly in the call, so the result does not
// depend on which backend the CPU would be given.
class AesBackends : public testing::TestWithParam<AesBackend> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the AES instructions are not reached on
    // a CPU that would fault on them.
    if (!tarnel::aes_backend_available(GetParam())) {
      GTEST_SKIP() << "this CPU has no AES instructions";
    }
  }

  // The block is taken by value because decryption overwrites it in place; the caller's ciphertext
  // stays intact.
  static Block decrypt(const Block &key, Block block) {
    tarnel::aes_decrypt_block(GetParam(), block.data(), key.data());
    return block;
  }
};

TEST_P(AesBackends, Fips197AppendixC1) {
  const Block key = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                     0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
  const Block cipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                        0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  const Block plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(decrypt(key, cipher), plain);
}

TEST_P(AesBackends, AgreesWithNettle) {
  Block key{};
  Block cipher{};
  for (unsigned round = 0; round < 512; ++round) {
    for (size_t i = 0; i < key.size(); ++i) {
      // The shifted term keeps rounds 256 apart distinct: round * 131 wraps to the same byte, but
      // key[0] is 0 in round 0 and 32 in round 256.
      key[i] = static_cast<uint8_t>(round * 131 + i * 17 + (round >> 3));
      cipher[i] = static_cast<uint8_t>(round * 7 + i * 59 + 1);
    }
    EXPECT_EQ(decrypt(key, cipher), tarnel_test::decrypt(key.data(), cipher.data()))
        << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, AesBackends,
                         testing::Values(AesBackend::kAesNi, AesBackend::kPortable),
                         [](const testing::TestParamInfo<AesBackend> &info) {
                           // Any value but kAesNi is named Portable, so a third backend needs its
                           // own name here: GoogleTest requires unique ones.
                           return info.param == AesBackend::kAesNi ? "AesNi" : "Portable";
                         });

}  // namespace
