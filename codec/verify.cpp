// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify: a token's checksum, uid and counter against a device's
// record, on the paths that tarnel_parse and tarnel_crc16 take on this CPU
// (verify_block.cpp).
#include "verify.h"

#include "chosen.h"
#include "tarnel.h"
#include "wipe.h"

namespace {

tarnel::ParseFunction choose_parse() {
  return tarnel::row(tarnel::chosen<tarnel::ParsePath>()).function;
}
tarnel::Crc16Function choose_crc16() {
  return tarnel::row(tarnel::chosen<tarnel::Crc16Path>()).function;
}

}  // namespace

int tarnel_verify(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                  uint32_t *seen) {
  if (!tarnel::well_formed_token(token)) {
    *seen = 0;
    return TARNEL_MALFORMED;
  }
  const int reason =
      tarnel::verify_block(tarnel::kept_function<choose_parse>(),
                           tarnel::kept_function<choose_crc16>(), token, key, uid, last, seen);
  // verify_block's own frame: the block's copies that the compiler made,
  // the uid's and last's bytes it spilled.
  tarnel::burn_stack<tarnel::kVerifyStackDepth>();
  return static_cast<int>(tarnel::clear_registers_but(static_cast<uint32_t>(reason)));
}
