// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The CPU's features, asked once: on x86, CPUID (a trap to the hypervisor
// on a virtual machine) and XGETBV; on Linux for aarch64, the kernel's
// AT_HWCAP.
#include "cpu.h"

#include <atomic>

#include "chosen.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace tarnel {
namespace {

std::atomic<unsigned> g_features{0};

// Feature bits, by leaf and register (Intel SDM vol. 2A, CPUID; AMD's
// APM vol. 3 agrees), and AArch64 Linux's HWCAP_AES and HWCAP_PMULL: a
// CPU may have either without the other.
constexpr unsigned kLeaf1EcxPclmul = 1U << 1;
constexpr unsigned kLeaf1EcxSsse3 = 1U << 9;
constexpr unsigned kLeaf1EcxAes = 1U << 25;
constexpr unsigned kLeaf1EcxOsxsave = 1U << 27;
constexpr unsigned kLeaf1EcxAvx = 1U << 28;
constexpr unsigned kLeaf1EdxSse2 = 1U << 26;
constexpr unsigned kLeaf7EbxAvx2 = 1U << 5;
constexpr unsigned kXcr0SseAvx = 0x6U;  // the OS saves xmm (bit 1) and ymm (bit 2)
constexpr unsigned long kHwcapAes = 1UL << 3;
constexpr unsigned long kHwcapPmull = 1UL << 4;
#if defined(__aarch64__)
static_assert(kHwcapAes == HWCAP_AES && kHwcapPmull == HWCAP_PMULL);
#endif

bool vendor_is(const X86Cpuid &cpu, const char (&name)[13]) {
  const auto word = [&name](int at) {
    return static_cast<unsigned>(static_cast<unsigned char>(name[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 3])) << 24;
  };
  return cpu.vendor_ebx == word(0) && cpu.vendor_edx == word(4) && cpu.vendor_ecx == word(8);
}

}  // namespace

unsigned cpu_features() { return kept(g_features, probe_cpu) & ~kCpuKnown; }

unsigned probe_cpu() {
#if defined(__x86_64__) || defined(__i386__)
  X86Cpuid cpu{};
  unsigned eax = 0;
  unsigned edx = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  if (__get_cpuid(0, &eax, &cpu.vendor_ebx, &cpu.vendor_ecx, &cpu.vendor_edx) == 0 ||
      __get_cpuid(1, &eax, &ebx, &cpu.leaf1_ecx, &cpu.leaf1_edx) == 0) {
    return kCpuKnown;
  }
  // Absent where the highest leaf is below 7.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
    cpu.leaf7_ebx = ebx;
  }
  if ((cpu.leaf1_ecx & kLeaf1EcxOsxsave) != 0) {
    unsigned xcr0_high = 0;
    asm volatile("xgetbv" : "=a"(cpu.xcr0), "=d"(xcr0_high) : "c"(0));
  }
  return x86_features(cpu) | kCpuKnown;
#elif defined(__aarch64__)
  return armv8_features(getauxval(AT_HWCAP)) | kCpuKnown;
#else
  return kCpuKnown;
#endif
}

unsigned x86_features(const X86Cpuid &cpu) {
  unsigned features = 0;
  // AESKEYGENASSIST is fast on AMD's CPUs and on Hygon's, which are AMD's
  // design.
  if (vendor_is(cpu, "AuthenticAMD") || vendor_is(cpu, "HygonGenuine")) {
    features |= kCpuAmd;
  }
  const bool ssse3 = (cpu.leaf1_ecx & kLeaf1EcxSsse3) != 0 && (cpu.leaf1_edx & kLeaf1EdxSse2) != 0;
  if (ssse3) {
    features |= kCpuSsse3;
  }
  if (ssse3 && (cpu.leaf1_ecx & kLeaf1EcxAes) != 0) {
    features |= kCpuAesNi;
  }
  if (ssse3 && (cpu.leaf1_ecx & kLeaf1EcxPclmul) != 0) {
    features |= kCpuPclmul;
  }
  // AVX2 only where the OS saves the ymm registers, and says so in XCR0.
  const bool os_avx = (cpu.leaf1_ecx & kLeaf1EcxOsxsave) != 0 &&
                      (cpu.leaf1_ecx & kLeaf1EcxAvx) != 0 &&
                      (cpu.xcr0 & kXcr0SseAvx) == kXcr0SseAvx;
  if (ssse3 && os_avx && (cpu.leaf7_ebx & kLeaf7EbxAvx2) != 0) {
    features |= kCpuAvx2;
  }
  return features;
}

unsigned armv8_features(unsigned long hwcap) {
  return ((hwcap & kHwcapAes) != 0 ? static_cast<unsigned>(kCpuArmv8Aes) : 0U) |
         ((hwcap & kHwcapPmull) != 0 ? static_cast<unsigned>(kCpuArmv8Pmull) : 0U);
}

}  // namespace tarnel
