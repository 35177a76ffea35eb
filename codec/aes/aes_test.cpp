// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every AES backend, each run directly: FIPS 197, the AESAVS known-answer
// patterns and agreement with Nettle, and the overlaps that the seam allows.
#include "aes.h"

#include <bearssl_block.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backends.h"
#include "counting.h"
#include "cpu.h"
#include "instructions.h"
#include "row_test.h"
#include "test_support.h"

namespace {

using tarnel::AesBackend;
using tarnel_test::Block;

class AesBackends : public tarnel_test::RowTest<tarnel_test::Callable<tarnel::BlockFunction>> {
 protected:
  static Block decrypt(const Block &key, const Block &cipher) {
    Block plain{};
    GetParam().call(plain.data(), cipher.data(), key.data());
    return plain;
  }
};

TEST_P(AesBackends, Fips197AppendixC1) {
  EXPECT_EQ(decrypt(tarnel_test::kFipsKey, tarnel_test::kFipsCipher), tarnel_test::kFipsPlain);
}

// The AESAVS VarKey and VarTxt patterns: every key with one bit set (the
// block zero) and every block with one bit set (the key zero), each
// encrypted with Nettle and decrypted by the backend; then keys and blocks
// that fill every byte.
TEST_P(AesBackends, AgreesWithNettle) {
  for (const auto &[key, plain] : tarnel_test::nettle_cases(512)) {
    const Block cipher = tarnel_test::encrypt(key, plain);
    ASSERT_EQ(decrypt(key, cipher), plain)
        << "key " << tarnel_test::hex(key) << ", block " << tarnel_test::hex(plain);
  }
}

// The output may be the key's buffer or the ciphertext's: both are read
// before it is written.
TEST_P(AesBackends, OutputOverTheKeyOrTheCiphertext) {
  const Block key = tarnel_test::kSampleKey;
  const Block plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Block cipher = tarnel_test::encrypt(key, plain);
  Block over_key = key;
  GetParam().call(over_key.data(), cipher.data(), over_key.data());
  EXPECT_EQ(over_key, plain);
  Block over_cipher = cipher;
  GetParam().call(over_cipher.data(), over_cipher.data(), key.data());
  EXPECT_EQ(over_cipher, plain);
}

// Buffers at any address: the key, the ciphertext and the output each at
// every offset from a 16-byte boundary.
TEST_P(AesBackends, BuffersAtAnyAlignment) {
  const Block &key = tarnel_test::kFipsKey;
  const Block &plain = tarnel_test::kFipsPlain;
  const Block cipher = tarnel_test::encrypt(key, plain);
  alignas(16) uint8_t arena[3][2 * TARNEL_BLOCK_SIZE];
  for (size_t offset = 0; offset < TARNEL_BLOCK_SIZE; ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    uint8_t *const k = arena[0] + offset;
    uint8_t *const in = arena[1] + (offset * 5 + 3) % TARNEL_BLOCK_SIZE;
    uint8_t *const out = arena[2] + (offset * 11 + 7) % TARNEL_BLOCK_SIZE;
    std::memcpy(k, key.data(), key.size());
    std::memcpy(in, cipher.data(), cipher.size());
    GetParam().call(out, in, k);
    EXPECT_EQ(0, std::memcmp(out, plain.data(), plain.size()));
  }
}

using AesCost = tarnel_test::Counting;

// Counted in instructions: the portable backend decrypts its block in one
// round of BearSSL's four lanes, cheaper than BearSSL's own decryption of
// five blocks (two rounds), called here.
TEST_F(AesCost, ThePortableBackendRunsOneRoundOfFourBlocks) {
  const Block &key = tarnel_test::kFipsKey;
  Block out{};
  const long backend = tarnel_test::instructions_of([&] {
    tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, out.data(), out.data(), key.data());
  });
  const long five_blocks = tarnel_test::instructions_of([&] {
    br_aes_ct64_cbcdec_keys ctx;
    br_aes_ct64_cbcdec_init(&ctx, key.data(), key.size());
    unsigned char iv[TARNEL_BLOCK_SIZE] = {};
    unsigned char blocks[5 * TARNEL_BLOCK_SIZE] = {};
    br_aes_ct64_cbcdec_run(&ctx, iv, blocks, sizeof blocks);
  });
  std::printf("instructions: the portable backend %ld, BearSSL on five blocks %ld\n", backend,
              five_blocks);
  EXPECT_LT(backend, five_blocks);
}

INSTANTIATE_TEST_SUITE_P(Backends, AesBackends, testing::ValuesIn(tarnel_test::kBackends),
                         tarnel_test::RowName{});

}  // namespace
