// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every path of tarnel_parse, each run directly, against the reference
// ModHex decoder and Nettle: FIPS 197, the AESAVS patterns, every byte in
// every position of the token, tokens cut short by a NUL, overlaps and
// alignments; and the choice of path for this CPU.
#include "parse_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backends.h"
#include "cpu.h"
#include "row_test.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel::ParsePath;
using tarnel_test::Block;

using ParseRow = tarnel_test::Callable<tarnel::ParseFunction>;
using tarnel_test::PrintTo;

class ParsePaths : public tarnel_test::RowTest<ParseRow> {
 protected:
  // The token and the key in heap buffers of exactly their sizes (the
  // token's up to its NUL), so that AddressSanitizer sees a read past
  // either; the block into a buffer with a canary after it.
  static Block parse(const std::string &token, const Block &key) {
    const auto text = std::make_unique<char[]>(token.size() + 1);
    std::memcpy(text.get(), token.c_str(), token.size() + 1);
    const auto key_copy = std::make_unique<uint8_t[]>(TARNEL_KEY_SIZE);
    std::memcpy(key_copy.get(), key.data(), TARNEL_KEY_SIZE);
    uint8_t out[TARNEL_BLOCK_SIZE + 1];
    std::memset(out, tarnel_test::kCanary, sizeof out);
    GetParam().call(text.get(), key_copy.get(), out);
    EXPECT_EQ(out[TARNEL_BLOCK_SIZE], tarnel_test::kCanary) << "wrote past the block";
    Block block;
    std::memcpy(block.data(), out, block.size());
    return block;
  }
};

using tarnel_test::kFipsKey;
using tarnel_test::kFipsPlain;
using tarnel_test::kFipsToken;

TEST_P(ParsePaths, Fips197AppendixC1InEitherCase) {
  EXPECT_EQ(parse(kFipsToken, kFipsKey), kFipsPlain);
  EXPECT_EQ(parse("HKRFUCTJHLINCFECTJRTNIJCICNFRGGL", kFipsKey), kFipsPlain);
  EXPECT_EQ(parse(std::string(kFipsToken) + "vvvv", kFipsKey), kFipsPlain);
}

// The AESAVS VarKey and VarTxt patterns (one bit set in the key, the block
// zero, and the other way round), then keys and blocks that fill every
// byte: each encrypted with Nettle, written in ModHex, parsed.
TEST_P(ParsePaths, AgreesWithNettle) {
  for (const auto &[key, plain] : tarnel_test::nettle_cases(256)) {
    ASSERT_EQ(parse(tarnel_test::make_token(key, plain), key), plain)
        << "key " << tarnel_test::hex(key) << ", block " << tarnel_test::hex(plain);
  }
}

// Every byte value in every position of the token, NUL included (which
// cuts it short there): the reference decoder's block, decrypted by Nettle.
TEST_P(ParsePaths, EveryByteInEveryPositionOfTheToken) {
  const Block key = tarnel_test::kSampleKey;
  std::string token = tarnel_test::kSampleToken;
  for (size_t position = 0; position < token.size(); ++position) {
    const char kept = token[position];
    for (unsigned value = 0; value < 256; ++value) {
      token[position] = static_cast<char>(value);
      const std::string text = token.substr(0, std::strlen(token.c_str()));
      const Block want = tarnel_test::decrypt_token(text.c_str(), key.data());
      const Block got = parse(text, key);
      if (got != want) {
        ADD_FAILURE() << "byte " << value << " at " << position;
      }
    }
    token[position] = kept;
  }
}

// The output may be the key's own buffer; the token, the key and the
// output at any address.
TEST_P(ParsePaths, OverTheKeyAndAtAnyAlignment) {
  uint8_t buffer[TARNEL_BLOCK_SIZE];
  std::memcpy(buffer, kFipsKey.data(), sizeof buffer);
  GetParam().call(kFipsToken, buffer, buffer);
  EXPECT_EQ(0, std::memcmp(buffer, kFipsPlain.data(), sizeof buffer));

  alignas(32) char text[2 * TARNEL_TOKEN_LENGTH];
  alignas(16) uint8_t arena[2][2 * TARNEL_BLOCK_SIZE];
  for (size_t offset = 0; offset < 2 * TARNEL_BLOCK_SIZE; ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    char *const token = text + offset;
    uint8_t *const k = arena[0] + offset % TARNEL_BLOCK_SIZE;
    uint8_t *const out = arena[1] + (offset * 7 + 5) % TARNEL_BLOCK_SIZE;
    std::memcpy(token, kFipsToken, sizeof kFipsToken);
    std::memcpy(k, kFipsKey.data(), kFipsKey.size());
    GetParam().call(token, k, out);
    EXPECT_EQ(0, std::memcmp(out, kFipsPlain.data(), kFipsPlain.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ParsePaths, testing::ValuesIn(tarnel_test::kParse),
                         tarnel_test::RowName{});

}  // namespace
