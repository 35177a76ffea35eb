// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The CPU's features, asked once: on x86, CPUID (a trap to the hypervisor
// on a virtual machine) and XGETBV; on Linux for aarch64, the kernel's
// AT_HWCAP.
#include "cpu.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace tarnel {
namespace {

// The features with bit 31 set once known. Every thread that races to ask
// finds the same answer, so relaxed order is all it takes.
constexpr unsigned kKnown = 1U << 31;
std::atomic<unsigned> g_features{0};
#if defined(TARNEL_COUNT_PROBES)
std::atomic<unsigned> g_probes{0};
#endif

unsigned probe() {
#if defined(TARNEL_COUNT_PROBES)
  g_probes.fetch_add(1, std::memory_order_relaxed);
#endif
  unsigned features = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0) {
    // "AuthenticAMD", "HygonGenuine": the vendor's name in ebx, edx, ecx.
    if ((ebx == signature_AMD_ebx && edx == signature_AMD_edx && ecx == signature_AMD_ecx) ||
        (ebx == 0x6f677948 && edx == 0x6e65476e && ecx == 0x656e6975)) {
      features |= kCpuAmd;
    }
  }
  // Leaf 1: AES-NI (ECX bit 25), SSSE3 (ECX bit 9), SSE2 (EDX bit 26),
  // and whether the OS manages the extended states (OSXSAVE) and AVX.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return features;
  }
  const bool ssse3 = (ecx & bit_SSSE3) != 0 && (edx & bit_SSE2) != 0;
  if (ssse3) {
    features |= kCpuSsse3;
  }
  if (ssse3 && (ecx & bit_AES) != 0) {
    features |= kCpuAesNi;
  }
  const bool os_avx = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0;
  unsigned xcr0 = 0;
  if (os_avx) {
    unsigned xcr0_high = 0;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  }
  // XCR0 bits 1 and 2: the OS saves the xmm and ymm registers.
  if (ssse3 && (xcr0 & 0x6U) == 0x6U && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 &&
      (ebx & bit_AVX2) != 0) {
    features |= kCpuAvx2;
  }
#elif defined(__aarch64__)
  if ((getauxval(AT_HWCAP) & HWCAP_AES) != 0) {
    features |= kCpuArmv8Aes;
  }
#endif
  return features;
}

}  // namespace

unsigned cpu_features() {
  unsigned features = g_features.load(std::memory_order_relaxed);
  if (features == 0) {
    features = probe() | kKnown;
    g_features.store(features, std::memory_order_relaxed);
  }
  return features & ~kKnown;
}

#if defined(TARNEL_COUNT_PROBES)
unsigned cpu_probes() { return g_probes.load(std::memory_order_relaxed); }
#endif

}  // namespace tarnel
