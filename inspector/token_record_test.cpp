// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "token_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "report_fixture.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

// The record views a plain array, as the inspector's own block is.
struct RawBlock {
  uint8_t bytes[kBlockSize];
};

// A Block does not bind to the constructor's reference to a 16-byte array, hence the copy. A
// record keeps only that reference, so each test holds the result in a named local that outlives
// the record.
RawBlock raw(const Block &block) {
  RawBlock copy;
  std::memcpy(copy.bytes, block.data(), kBlockSize);
  return copy;
}

TEST(TokenRecord, FieldsAreLittleEndianAtTheirOffsets) {
  Block block{};
  for (size_t i = 0; i < block.size(); ++i) {
    // Byte i is 0x11 * i, up to 0xff at 15, so no two bytes match and a wrong offset or byte order
    // changes the value read.
    block[i] = static_cast<uint8_t>(0x10 * i + i);  // 00 11 22 ... ff
  }
  const RawBlock bytes = raw(block);
  const token_record record(bytes.bytes);
  // Compares addresses: uid() must point into the viewed array, not at a copy.
  EXPECT_EQ(record.uid(), &bytes.bytes[0]);
  // Bytes 6 and 7 hold 0x66 and 0x77; low byte first, that is 0x66 | 0x77 << 8.
  EXPECT_EQ(record.counter(), 0x7766);
  EXPECT_EQ(record.timestamp_low(), 0x9988);
  EXPECT_EQ(record.timestamp_high(), 0xaa);
  EXPECT_EQ(record.session_use(), 0xbb);
  EXPECT_EQ(record.random(), 0xddcc);
  EXPECT_EQ(record.crc(), 0xffee);
}

TEST(TokenRecord, CounterCleanedValueAndCapsLockFlag) {
  const struct {
    uint8_t low, high;
    uint16_t counter, cleaned;
    bool caps_lock;
  } cases[] = {
      {0x01, 0x02, 513, 513, false},       // byte 6 is the low byte
      {0x00, 0x80, 0x8000, 0, true},       // only bit 15
      {0xff, 0x7f, 0x7fff, 32767, false},  // bits 0 to 14
      {0xff, 0xff, 65535, 32767, true},    // all sixteen
      {0x01, 0x80, 0x8001, 1, true},       // bits 15 and 0
      {0x00, 0x00, 0, 0, false},           // none
  };
  for (const auto &c : cases) {
    Block block{};
    block[6] = c.low;
    block[7] = c.high;
    const RawBlock bytes = raw(block);
    const token_record record(bytes.bytes);
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(record.counter(), c.counter);
    EXPECT_EQ(record.cleaned_counter(), c.cleaned);
    EXPECT_EQ(record.caps_lock(), c.caps_lock);
  }
}

TEST(TokenRecord, ChecksumRuleIsTheResidueOverAllSixteenBytes) {
  const Block &good = inspector_test::kGoodPlain;
  // With equal crc bytes the swap below would change nothing and that block would still be
  // well-formed.
  ASSERT_NE(good[14], good[15]);

  Block swapped = good;
  std::swap(swapped[14], swapped[15]);
  // The FCS-16 itself, not complemented: a comparison with a recomputed
  // value would take it, the residue rule does not.
  Block uncomplemented = good;
  uncomplemented[14] ^= 0xFF;
  uncomplemented[15] ^= 0xFF;
  Block flipped_bit = good;
  // Turns uid byte 0x6c into 0x68 and leaves the crc stale; a CRC detects any single-bit change.
  flipped_bit[3] ^= 0x04;

  const struct {
    const char *name;
    // Binding the Block{} temporary here in braced aggregate initialization extends its life to
    // that of the array.
    const Block &block;
    bool well_formed;
  } cases[] = {
      {"complemented FCS low byte first", good, true},
      {"crc bytes swapped", swapped, false},
      {"crc not complemented", uncomplemented, false},
      {"one data bit flipped", flipped_bit, false},
      {"all zero", Block{}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const RawBlock bytes = raw(c.block);
    const token_record record(bytes.bytes);
    EXPECT_EQ(record.well_formed(), c.well_formed);
    if (c.well_formed) {
      // The literal, unlike kGoodResidue, also pins the constant that well_formed() compares with.
      EXPECT_EQ(record.residue(), 0xF0B8);
    } else {
      EXPECT_NE(record.residue(), 0xF0B8);
    }
  }
}

}  // namespace
