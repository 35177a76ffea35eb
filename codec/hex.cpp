// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Hexadecimal decoding (0-9, a-f, either case), in constant flow: a key's
// text is decoded here, so the registers that held its characters and
// bytes are cleared before the return.
#include "decode.h"
#include "tarnel.h"
#include "wipe.h"

void tarnel_hex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_without_residue<tarnel::Hex>(dst, text, n);
  tarnel::clear_registers();
}
