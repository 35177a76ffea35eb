// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Hexadecimal decoding (0-9, a-f, either case), in constant flow, on the
// fastest path that this CPU runs (decode_paths.h): a key's text is
// decoded here, so the registers that held its characters and bytes are
// cleared before the return.
#include "chosen.h"
#include "decode_paths.h"
#include "tarnel.h"

namespace {

tarnel::DecodeFunction choose() {
  return tarnel::hex_decoder(tarnel::chosen<tarnel::DecodePath>());
}

}  // namespace

void tarnel_hex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::call_kept<choose>(dst, text, n);
}
