// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "exhaustive.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

TEST(Crc16, CatalogueCheckValue) {
  // CRC catalogue, CRC-16/IBM-SDLC (alias X-25): check = 0x906E over
  // "123456789", the complement of the register this function returns.
  const char *check = "123456789";
  // The length of 9 leaves out the string's terminating NUL, which would otherwise be hashed too.
  const uint16_t reg = tarnel_crc16(reinterpret_cast<const uint8_t *>(check), 9);
  EXPECT_EQ(reg, 0x6F91);
  EXPECT_EQ(reg ^ 0xFFFFU, 0x906EU);
}

// With n = 0 the loop never runs, so the byte behind the pointer must not affect the result.
TEST(Crc16, EmptyInputLeavesTheInitialValue) {
  const uint8_t nothing = 0xA5;
  EXPECT_EQ(tarnel_crc16(&nothing, 0), 0xFFFF);
}

TEST(Crc16, MatchesTheBitwiseDefinitionForEveryByteInEveryPosition) {
  std::vector<uint8_t> background(tarnel_test::kMaxBytes);
  for (size_t i = 0; i < background.size(); ++i) {
    // 37 is odd, so the values repeat only after 256 positions: 11, 48, 85 and so on.
    background[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  for (size_t n = 0; n <= tarnel_test::kMaxBytes; ++n) {
    tarnel_test::for_each_byte_in_each_position(
        tarnel_test::prefix(background, n), [](const std::vector<uint8_t> &data) {
          const uint16_t got = tarnel_crc16(tarnel_test::bytes_of(data), data.size());
          const uint16_t want = tarnel_test::fcs16_bitwise(data.data(), data.size());
          // A mismatch is recorded without stopping the sweep, so one run reports each failing
          // input.
          if (got != want) {
            ADD_FAILURE() << "n=" << data.size() << ": " << got << " != " << want;
          }
        });
  }
}

TEST(Crc16, GoodFrameResidue) {
  const Block blocks[] = {
      Block{},
      Block{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e},
      Block{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
  };
  for (const Block &plain : blocks) {
    const Block good = tarnel_test::with_crc(plain);
    EXPECT_EQ(tarnel_crc16(good.data(), good.size()), TARNEL_CRC16_GOOD);

    Block swapped = good;
    std::swap(swapped[14], swapped[15]);
    // Swapping equal bytes changes nothing and the residue would stay good. When they differ, the
    // check must fail: after a given prefix, only one final byte pair leads to any given register
    // value.
    if (swapped[14] != swapped[15]) {
      EXPECT_NE(tarnel_crc16(swapped.data(), swapped.size()), TARNEL_CRC16_GOOD);
    }
  }
}

// Starting from 0xFFFF, zero bytes still move the register: the first takes it to 0x0F87.
TEST(Crc16, AllZeroBlockIsNotGood) {
  const Block zero{};
  EXPECT_NE(tarnel_crc16(zero.data(), zero.size()), TARNEL_CRC16_GOOD);
}

}  // namespace
