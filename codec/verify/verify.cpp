// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify: a token's checksum, uid and counter against a device's
// record, on the fastest path that this CPU runs (verify.h).
#include "verify.h"

#include "chosen.h"
#include "tarnel.h"

int tarnel_verify(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                  uint32_t *seen) {
  return tarnel::call_kept<tarnel::chosen_function<tarnel::VerifyPath>>(token, key, uid, last,
                                                                        seen);
}
