// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// AES-128 decryption of one block as BearSSL's CBC decryption of that
// block under a zero IV: P = D(C) XOR 0. Both BearSSL backends used here
// are constant-time: aes_x86ni runs the AES instructions (the key
// expansion with AESKEYGENASSIST and AESIMC), aes_ct64 is bitsliced.
#include "aes.h"

#include <bearssl_block.h>

#include <atomic>

#include "wipe.h"

namespace tarnel {
namespace {

// 0 until the first call decides. Every thread that races to decide
// finds the same answer, so a relaxed store is all it takes.
std::atomic<unsigned char> g_default_backend{0};

// BearSSL builds aes_x86ni for x86 alone; elsewhere only its probe is
// there, and it says no.
#if defined(__x86_64__) || defined(__i386__)
#define TARNEL_HAVE_AESNI 1
#endif

// The key schedule lives in these frames and those of the BearSSL calls
// below them; the caller burns all of it once they return.
[[gnu::noinline]] void decrypt_aesni(uint8_t *block, const uint8_t *key) {
#ifdef TARNEL_HAVE_AESNI
  br_aes_x86ni_cbcdec_keys ctx;
  unsigned char iv[kBlockSize] = {};
  br_aes_x86ni_cbcdec_init(&ctx, key, kKeySize);
  br_aes_x86ni_cbcdec_run(&ctx, iv, block, kBlockSize);
#else
  (void)block;
  (void)key;
#endif
}

[[gnu::noinline]] void decrypt_portable(uint8_t *block, const uint8_t *key) {
  br_aes_ct64_cbcdec_keys ctx;
  unsigned char iv[kBlockSize] = {};
  br_aes_ct64_cbcdec_init(&ctx, key, kKeySize);
  br_aes_ct64_cbcdec_run(&ctx, iv, block, kBlockSize);
}

}  // namespace

bool aes_backend_available(AesBackend backend) {
  // br_aes_x86ni_cbcdec_get_vtable runs CPUID (a trap to the hypervisor
  // on a virtual machine): ask it once, through aes_default_backend.
  return backend == AesBackend::kPortable || aes_default_backend() == AesBackend::kAesNi;
}

AesBackend aes_default_backend() {
  unsigned char backend = g_default_backend.load(std::memory_order_relaxed);
  if (backend == 0) {
    backend = static_cast<unsigned char>(
        br_aes_x86ni_cbcdec_get_vtable() != nullptr ? AesBackend::kAesNi : AesBackend::kPortable);
    g_default_backend.store(backend, std::memory_order_relaxed);
  }
  return static_cast<AesBackend>(backend);
}

void aes_decrypt_block(AesBackend backend, uint8_t *block, const uint8_t *key) {
  // The backend is public (it follows the CPU), so branching on it is safe.
  if (backend == AesBackend::kAesNi) {
    decrypt_aesni(block, key);
    burn_stack<kAesNiStackDepth>();
    clear_sse_registers();
  } else {
    decrypt_portable(block, key);
    burn_stack<kPortableStackDepth>();
  }
  clear_registers();
}

}  // namespace tarnel
