// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// One-block AES-128 decryption (the FIPS 197 inverse cipher) in constant
// flow, leaving nothing of the key behind. Internal to the library; tests
// reach it to run each backend.
#ifndef TARNEL_AES_H
#define TARNEL_AES_H

#include <cstddef>
#include <cstdint>

namespace tarnel {

constexpr size_t kBlockSize = 16;  // bytes of one AES block
constexpr size_t kKeySize = 16;    // bytes of an AES-128 key

enum class AesBackend : unsigned char {
  kAesNi = 1,     // x86 AES instructions (AES-NI), round keys in registers
  kPortable = 2,  // bitsliced portable C (BearSSL aes_ct64)
  kArmv8 = 3,     // ARMv8 Cryptography Extensions, round keys in registers
};

// Whether this CPU can run backend. The portable one runs everywhere.
bool aes_backend_available(AesBackend backend);

// The CPU's AES instructions where it has them, else the portable
// backend. The CPU is asked once per process (cpu.h); safe to call from
// any number of threads.
AesBackend aes_default_backend();

// The same two for a CPU with the features given (cpu.h's bits).
bool aes_backend_runs(AesBackend backend, unsigned features);
AesBackend aes_backend_for(unsigned features);

// Decrypts the kBlockSize bytes at in under the kKeySize bytes of key with
// backend, which must be available, and writes kBlockSize bytes to out.
// out may be in or key (both are read before out is written); no other
// overlap. Before it returns, whatever the cipher left on the stack below
// the caller and in the registers that a call may clobber is overwritten.
void aes_decrypt_block(AesBackend backend, uint8_t *out, const uint8_t *in, const uint8_t *key);

// The backends themselves, without the wipes; each in its own file.
void aes_ni_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key);
void armv8_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key);
void portable_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key);

}  // namespace tarnel

#endif  // TARNEL_AES_H
