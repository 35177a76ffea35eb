// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_crc16 can run, and the one this CPU gets. Internal to
// the library; tests reach it to run each path.
#ifndef TARNEL_CRC16_PATHS_H
#define TARNEL_CRC16_PATHS_H

#include <cstddef>
#include <cstdint>

#include "cpu.h"
#include "paths.h"

namespace tarnel {

// The rows of kCrc16Paths.
enum class Crc16Path : unsigned char {
  // Carry-less multiplication: x86-64's PCLMULQDQ, aarch64's PMULL.
  kPclmul,
  kPmull,
  // Every CPU: a byte at a time, in shifts and XORs.
  kPortable,
  kCount,  // not a row: how many there are, which sizes the table
};

// tarnel_crc16's signature and contract (tarnel.h). Each clears the
// registers that held data before it returns.
using Crc16Function = uint16_t (*)(const uint8_t *data, size_t n);

// The paths, fastest first.
extern const Path<Crc16Function> kCrc16Paths[static_cast<size_t>(Crc16Path::kCount)];

[[gnu::always_inline]] inline const auto &table(Crc16Path) { return kCrc16Paths; }

// The carry-less paths' functions (crc16_pclmul.cpp, crc16_pmull.cpp),
// each trapping on a target that has no code for it.
uint16_t crc16_pclmul(const uint8_t *data, size_t n);
uint16_t crc16_pmull(const uint8_t *data, size_t n);

}  // namespace tarnel

#endif  // TARNEL_CRC16_PATHS_H
