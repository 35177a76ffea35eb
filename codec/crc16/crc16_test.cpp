// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_crc16 and each of its paths against the bitwise definition.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "backends.h"
#include "counting.h"
#include "exhaustive.h"
#include "instructions.h"
#include "row_test.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

using Checksum = tarnel_test::Callable<tarnel::Crc16Function>;
using tarnel_test::PrintTo;

using Crc16 = tarnel_test::RowTest<Checksum>;

// What the checksum must give, or must not, for inputs whose value is
// known apart from any code: the CRC catalogue's check, the register's
// start, and RFC 1662's good-frame residue for frames ending in their FCS
// (the FCS's bytes swapped, or a block of zeros, must not give it).
TEST_P(Crc16, KnownAnswers) {
  struct Known {
    std::string what;
    std::vector<uint8_t> bytes;
    uint16_t value;
    bool equal;
  };
  const std::string check = "123456789";
  std::vector<Known> known = {
      // CRC-16/IBM-SDLC (alias X-25): check 0x906E, this register's complement.
      {"the catalogue's check", {check.begin(), check.end()}, 0x6F91, true},
      {"no bytes", {}, 0xFFFF, true},
      {"a block of zeros", std::vector<uint8_t>(TARNEL_BLOCK_SIZE), TARNEL_CRC16_GOOD, false},
  };
  const Block blocks[] = {
      Block{},
      Block{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e},
      Block{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
  };
  for (const Block &plain : blocks) {
    const Block good = tarnel_test::with_crc(plain);
    known.push_back(
        {"a frame " + tarnel_test::hex(good), {good.begin(), good.end()}, TARNEL_CRC16_GOOD, true});
    Block swapped = good;
    std::swap(swapped[14], swapped[15]);
    if (swapped[14] != swapped[15]) {
      known.push_back(
          {"its FCS's bytes swapped", {swapped.begin(), swapped.end()}, TARNEL_CRC16_GOOD, false});
    }
  }
  for (const Known &k : known) {
    const uint16_t got = GetParam().call(tarnel_test::bytes_of(k.bytes), k.bytes.size());
    if (k.equal) {
      EXPECT_EQ(got, k.value) << k.what;
    } else {
      EXPECT_NE(got, k.value) << k.what;
    }
  }
}

TEST_P(Crc16, MatchesTheBitwiseDefinitionForEveryByteInEveryPosition) {
  const tarnel::Crc16Function crc = GetParam().call;
  std::vector<uint8_t> background(tarnel_test::kMaxBytes);
  for (size_t i = 0; i < background.size(); ++i) {
    background[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  for (size_t n = 0; n <= tarnel_test::kMaxBytes; ++n) {
    tarnel_test::for_each_byte_in_each_position(
        tarnel_test::prefix(background, n), [crc](const std::vector<uint8_t> &data) {
          const uint16_t got = crc(tarnel_test::bytes_of(data), data.size());
          const uint16_t want = tarnel_test::fcs16_bitwise(data.data(), data.size());
          if (got != want) {
            ADD_FAILURE() << "n=" << data.size() << ": " << got << " != " << want;
          }
        });
  }
}

// Random bytes at every length from 0 to 300 and at random lengths up to
// 5000, each at every alignment from 0 to 15, against the definition.
TEST_P(Crc16, AnyLengthAtAnyAlignment) {
  std::mt19937 random(20261219);
  std::vector<uint8_t> buffer(5000 + 16);
  for (uint8_t &byte : buffer) {
    byte = static_cast<uint8_t>(random());
  }
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) {
    lengths.push_back(n);
  }
  for (int i = 0; i < 40; ++i) {
    lengths.push_back(301 + random() % 4700);
  }
  for (size_t n : lengths) {
    for (size_t at = 0; at < 16; ++at) {
      const uint8_t *data = buffer.data() + at;
      ASSERT_EQ(GetParam().call(data, n), tarnel_test::fcs16_bitwise(data, n))
          << "n=" << n << " at +" << at;
    }
  }
}

using Crc16Cost = tarnel_test::Counting;

// Counted in instructions, on each carry-less path that this CPU runs: a
// token's block is the cheapest length (its own straight line), and past
// four blocks, the four-block loop's rounds cost less than blocks folded
// one at a time (so the loop is entered, and left, where it should be).
TEST_F(Crc16Cost, TheBlockAndTheFourBlockLoop) {
  static const std::vector<uint8_t> data(1024, 0x5A);
  // The paths but the last, the portable one, which needs nothing.
  const auto &rows = tarnel_test::kCrc16;
  for (auto row = rows.begin(); row + 1 != rows.end(); ++row) {
    if (!row->path || !row->runs_here()) {
      continue;
    }
    SCOPED_TRACE(row->name);
    const tarnel::Crc16Function crc = row->call;
    volatile uint16_t sink = 0;
    const auto cost = [&](size_t n) {
      return tarnel_test::instructions_of([&] { sink = crc(data.data(), n); });
    };
    for (size_t n = 0; n <= 128; ++n) {
      if (n != 16) {
        EXPECT_LT(cost(16), cost(n)) << n << " bytes";
      }
    }
    // The first block, then: 64 bytes, three blocks alone; 80, the loop's
    // first four; 96 and 112, one and two blocks alone after them; 144, a
    // round of the loop after them. A fault that moves the loop's bounds
    // makes one of these the other's cost to the instruction.
    const long one_block = cost(112) - cost(96);
    const long one_round = cost(144) - cost(80);
    std::printf("instructions: %s, a block alone %ld, a round of four %ld\n", row->name.c_str(),
                one_block, one_round);
    EXPECT_LT(cost(80) - cost(64), one_block) << "80 bytes fold their last block alone";
    EXPECT_LT(one_round, 4 * one_block) << "144 bytes fold their last four blocks alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc16, testing::ValuesIn(tarnel_test::kCrc16),
                         tarnel_test::RowName{});

}  // namespace
