// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES backend of this CPU, chosen once per process, and the wipes after
// each decryption.
#include "aes.h"

#include <atomic>

#include "wipe.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace tarnel {
namespace {

// 0 until the first call decides. Every thread that races to decide
// finds the same answer, so relaxed order is all it takes.
std::atomic<unsigned char> g_default_backend{0};
#if defined(TARNEL_COUNT_PROBES)
std::atomic<unsigned> g_probes{0};
#endif

// The CPU's own AES instructions where it has them, else the portable
// code. On x86, CPUID (a trap to the hypervisor on a virtual machine, so
// asked once) reports AES-NI in leaf 1, ECX bit 25, and SSE2 in EDX bit
// 26 (always there on x86-64); on Linux for aarch64, the kernel reports
// the Cryptography Extensions' AES in the HWCAP_AES bit of AT_HWCAP.
AesBackend probe_backend() {
#if defined(TARNEL_COUNT_PROBES)
  g_probes.fetch_add(1, std::memory_order_relaxed);
#endif
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_AES) != 0 &&
      (edx & bit_SSE2) != 0) {
    return AesBackend::kAesNi;
  }
#elif defined(__aarch64__)
  if ((getauxval(AT_HWCAP) & HWCAP_AES) != 0) {
    return AesBackend::kArmv8;
  }
#endif
  return AesBackend::kPortable;
}

}  // namespace

bool aes_backend_available(AesBackend backend) {
  return backend == AesBackend::kPortable || backend == aes_default_backend();
}

AesBackend aes_default_backend() {
  unsigned char backend = g_default_backend.load(std::memory_order_relaxed);
  if (backend == 0) {
    backend = static_cast<unsigned char>(probe_backend());
    g_default_backend.store(backend, std::memory_order_relaxed);
  }
  return static_cast<AesBackend>(backend);
}

#if defined(TARNEL_COUNT_PROBES)
unsigned aes_backend_probes() { return g_probes.load(std::memory_order_relaxed); }
#endif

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
