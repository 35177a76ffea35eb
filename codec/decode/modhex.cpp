// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// ModHex encoding and decoding, in constant flow: the encoder is given
// bytes of a decrypted block, and the decoder may be given the text of
// one, so both clear the registers that held them before they return. The
// decoder runs on the fastest path that this CPU runs (decode_paths.h).
#include "chosen.h"
#include "ct.h"
#include "decode_paths.h"
#include "tarnel.h"
#include "wipe.h"

namespace {

// The ModHex letter of the nibble v (0 to 15), c b d e f g h i j k l n r t
// u v: d to l and t to v are runs, c, b, n and r stand alone.
[[gnu::always_inline]] constexpr char modhex_letter(unsigned v) {
  using tarnel::ct::equal_mask;
  using tarnel::ct::range_mask;
  return static_cast<char>((equal_mask(v, 0) & 'c') | (equal_mask(v, 1) & 'b') |
                           (range_mask(v, 2, 10) & (v + 'b')) | (equal_mask(v, 11) & 'n') |
                           (equal_mask(v, 12) & 'r') | (range_mask(v, 13, 15) & (v + 'g')));
}

tarnel::DecodeFunction choose() {
  return tarnel::modhex_decoder(tarnel::chosen<tarnel::DecodePath>());
}

}  // namespace

void tarnel_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::call_kept<choose>(dst, text, n);
}

void tarnel_modhex_encode(char *dst, const uint8_t *src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    dst[2 * i] = modhex_letter(src[i] >> 4);
    dst[2 * i + 1] = modhex_letter(src[i] & 0x0FU);
  }
  dst[2 * n] = '\0';
  tarnel::clear_registers();
}
