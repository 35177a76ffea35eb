// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES backend of this CPU, and the wipes after each decryption.
#include "aes.h"

#include "cpu.h"
#include "wipe.h"

namespace tarnel {
namespace {

// Each backend with the wipes it needs. The round keys stay in registers
// on x86-64; 32-bit x86 has too few, and the portable backend keeps its
// bitsliced state in its frame: those are burned.
void aes_ni_block(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  aes_ni_decrypt(out, in, key);
  burn_stack<kAesNiStackDepth>();
  clear_sse_registers();
  clear_registers();
}

void armv8_block(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  armv8_decrypt(out, in, key);
  clear_registers();
}

void portable_block(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  portable_decrypt(out, in, key);
  burn_stack<kPortableStackDepth>();
  clear_registers();
}

}  // namespace

constexpr Path<BlockFunction> kAesBackends[] = {
    {"AesNi", aes_ni_block, needs_code(kX86, kCpuAesNi), 0},
    {"Armv8", armv8_block, needs_code(kAarch64, kCpuArmv8Aes), 0},
    {"Portable", portable_block, 0, 0},
};
static_assert(well_formed(kAesBackends));
static_assert(row_is(kAesBackends, AesBackend::kAesNi, "AesNi") &&
              row_is(kAesBackends, AesBackend::kArmv8, "Armv8") &&
              row_is(kAesBackends, AesBackend::kPortable, "Portable"));

}  // namespace tarnel
