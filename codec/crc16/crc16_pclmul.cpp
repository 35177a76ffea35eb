// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_crc16 with x86-64's PCLMULQDQ (crc16_clmul_body.h), and SSSE3's
// PSHUFB for a first block shorter than 16 bytes.
#include "crc16_paths.h"

#if defined(__x86_64__)

#include "crc16_pclmul.h"
#include "wipe.h"

namespace tarnel {

[[gnu::target("pclmul,ssse3")]] uint16_t crc16_pclmul(const uint8_t *data, size_t n) {
  return static_cast<uint16_t>(clear_registers_but(pclmul::crc16(data, n)));
}

}  // namespace tarnel

#else

namespace tarnel {

// Never run: its row needs what no CPU of this target has.
uint16_t crc16_pclmul(const uint8_t *, size_t) { __builtin_trap(); }

}  // namespace tarnel

#endif
