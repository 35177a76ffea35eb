// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// RFC 1662 FCS-16 (the PPP frame check sequence in HDLC-like framing):
// register initialised to 0xFFFF, bits taken least significant first with the
// reflected polynomial 0x8408 (x^16 + x^12 + x^5 + 1), no final complement.
#include "tarnel.h"
#include "wipe.h"

uint16_t tarnel_crc16(const uint8_t *data, size_t n) {
  // A byte at a time without RFC 1662's table, whose index would be
  // secret: the blocks checked here are decrypted ones. With x the low
  // byte of the register XOR the data byte, and x folded once by
  // x ^= x << 4 (x^12 of the polynomial acting within the byte), the eight
  // bit steps of the polynomial reduce to three shifted copies of x.
  unsigned reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    unsigned x = (reg ^ data[i]) & 0xFFU;
    x = (x ^ (x << 4)) & 0xFFU;
    reg = (reg >> 8) ^ (x << 8) ^ (x << 3) ^ (x >> 4);
  }
  // What held the block's bytes is cleared; the result alone is left.
  return static_cast<uint16_t>(tarnel::clear_registers_but(reg) & 0xFFFFU);
}
