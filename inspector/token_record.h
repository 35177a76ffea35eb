// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// token_record: the fields of one decrypted 16-byte token block.
#ifndef INSPECTOR_TOKEN_RECORD_H
#define INSPECTOR_TOKEN_RECORD_H

#include <cstddef>
#include <cstdint>

#include "tarnel.h"

constexpr size_t kBlockSize = TARNEL_BLOCK_SIZE;
constexpr size_t kUidSize = TARNEL_UID_SIZE;
constexpr uint16_t kGoodResidue = TARNEL_CRC16_GOOD;

// A read-only view of a decrypted block. Any 16 bytes form a record, its
// fields where tarnel.h's offsets say:
//
//   offset  0  uid             6 bytes
//   offset  6  counter         16 bits; bit 15 is the caps-lock flag
//   offset  8  timestamp_low   16 bits
//   offset 10  timestamp_high  8 bits
//   offset 11  session_use     8 bits
//   offset 12  random          16 bits
//   offset 14  crc             16 bits, the complemented FCS-16 of bytes 0-13
//
// Multi-byte fields are little-endian on every host: they are read with byte
// arithmetic, never through a wider type. The view does not own the bytes.
struct token_record {
  explicit token_record(const uint8_t (&block)[kBlockSize]) : bytes(block) {}

  const uint8_t *uid() const { return bytes + TARNEL_UID_OFFSET; }
  uint16_t counter() const { return le16(TARNEL_COUNTER_OFFSET); }
  uint16_t timestamp_low() const { return le16(TARNEL_TIMESTAMP_LOW_OFFSET); }
  uint8_t timestamp_high() const { return bytes[TARNEL_TIMESTAMP_HIGH_OFFSET]; }
  uint8_t session_use() const { return bytes[TARNEL_SESSION_USE_OFFSET]; }
  uint16_t random() const { return le16(TARNEL_RANDOM_OFFSET); }
  uint16_t crc() const { return le16(TARNEL_CRC_OFFSET); }

  // The counter without its caps-lock bit: 0 to 32767.
  uint16_t cleaned_counter() const { return counter() & 0x7FFFU; }
  // Bit 15 of the counter: the token was triggered by caps lock.
  bool caps_lock() const { return (counter() & 0x8000U) != 0; }

  // The FCS-16 register over all 16 bytes, crc included.
  uint16_t residue() const { return tarnel_crc16(bytes, kBlockSize); }
  // The checksum rule: a block is well-formed when its residue is the
  // RFC 1662 good-frame value, which holds exactly when crc is the
  // complemented FCS-16 of bytes 0 to 13, low byte first.
  static bool good_residue(uint16_t residue) { return residue == kGoodResidue; }
  bool well_formed() const { return good_residue(residue()); }

  const uint8_t (&bytes)[kBlockSize];

 private:
  uint16_t le16(size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
  }
};

#endif  // INSPECTOR_TOKEN_RECORD_H
