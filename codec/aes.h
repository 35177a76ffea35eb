// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// One-block AES-128 decryption (the FIPS 197 inverse cipher) through
// BearSSL's constant-time implementations, leaving nothing of the key
// behind. Internal to the library; tests reach it to run each backend.
#ifndef TARNEL_AES_H
#define TARNEL_AES_H

#include <cstddef>
#include <cstdint>

namespace tarnel {

constexpr size_t kBlockSize = 16;  // bytes of one AES block
constexpr size_t kKeySize = 16;    // bytes of an AES-128 key

enum class AesBackend : unsigned char {
  kAesNi = 1,     // x86 AES instructions (BearSSL aes_x86ni)
  kPortable = 2,  // bitsliced portable C (BearSSL aes_ct64)
};

// Whether this CPU, and the BearSSL linked in, can run backend.
bool aes_backend_available(AesBackend backend);

// The backend tarnel_parse uses: AES-NI where the CPU has it, else the
// portable one. Decided on the first call and kept for the process; safe
// to call from any number of threads.
AesBackend aes_default_backend();

// Decrypts the kBlockSize bytes of block in place under the kKeySize bytes
// of key, with backend, which must be available. Before it returns, the
// key schedule and whatever the cipher left on the stack below the caller
// are overwritten, and so are the vector registers on x86-64.
void aes_decrypt_block(AesBackend backend, uint8_t *block, const uint8_t *key);

}  // namespace tarnel

#endif  // TARNEL_AES_H
