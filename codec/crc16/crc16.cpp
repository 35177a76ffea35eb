// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The RFC 1662 FCS-16, on the fastest path that this CPU runs
// (crc16_paths.h): the blocks checked are decrypted ones, so each path
// runs in constant flow and clears the registers that held them.
#include "chosen.h"
#include "crc16_paths.h"
#include "tarnel.h"

uint16_t tarnel_crc16(const uint8_t *data, size_t n) {
  return tarnel::call_kept<tarnel::chosen_function<tarnel::Crc16Path>>(data, n);
}
