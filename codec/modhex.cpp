// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// ModHex encoding and decoding, in constant flow: the encoder is given
// bytes of a decrypted block, and the decoder may be given the text of
// one, so both clear the registers that held them before they return.
#include "decode.h"
#include "tarnel.h"
#include "wipe.h"

void tarnel_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_without_residue<tarnel::Modhex>(dst, text, n);
  tarnel::clear_registers();
}

void tarnel_modhex_encode(char *dst, const uint8_t *src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    dst[2 * i] = tarnel::modhex_letter(src[i] >> 4);
    dst[2 * i + 1] = tarnel::modhex_letter(src[i] & 0x0FU);
  }
  dst[2 * n] = '\0';
  tarnel::clear_registers();
}
