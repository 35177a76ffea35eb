// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES backend of this CPU, and the wipes after each decryption.
#include "aes.h"

#include "cpu.h"
#include "wipe.h"

namespace tarnel {

bool aes_backend_available(AesBackend backend) { return aes_backend_runs(backend, cpu_features()); }

AesBackend aes_default_backend() { return aes_backend_for(cpu_features()); }

bool aes_backend_runs(AesBackend backend, unsigned features) {
  return backend == AesBackend::kPortable || backend == aes_backend_for(features);
}

AesBackend aes_backend_for(unsigned features) {
  if ((features & kCpuAesNi) != 0) {
    return AesBackend::kAesNi;
  }
  if ((features & kCpuArmv8Aes) != 0) {
    return AesBackend::kArmv8;
  }
  return AesBackend::kPortable;
}

void aes_decrypt_block(AesBackend backend, uint8_t *out, const uint8_t *in, const uint8_t *key) {
  // The backend is public (it follows the CPU), so branching on it is safe.
  switch (backend) {
    case AesBackend::kAesNi:
      aes_ni_decrypt(out, in, key);
      // The round keys stay in registers on x86-64; 32-bit x86 has too few.
      burn_stack<kAesNiStackDepth>();
      clear_sse_registers();
      break;
    case AesBackend::kArmv8:
      armv8_decrypt(out, in, key);
      break;
    case AesBackend::kPortable:
      portable_decrypt(out, in, key);
      burn_stack<kPortableStackDepth>();
      break;
  }
  clear_registers();
}

}  // namespace tarnel
