// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What this CPU offers the library, asked once per process. Internal to
// the library.
#ifndef TARNEL_CPU_H
#define TARNEL_CPU_H

namespace tarnel {

// Bits of cpu_features().
enum CpuFeature : unsigned {
  kCpuAesNi = 1U << 0,       // x86 AES instructions, with SSE2 and SSSE3
  kCpuAvx2 = 1U << 1,        // x86 AVX2, and an OS that saves the ymm registers
  kCpuAmd = 1U << 2,         // an AMD (or Hygon) x86 CPU: AESKEYGENASSIST is fast
  kCpuArmv8Aes = 1U << 3,    // the ARMv8 Cryptography Extensions' AES
  kCpuSsse3 = 1U << 4,       // x86 SSSE3
  kCpuPclmul = 1U << 5,      // x86 PCLMULQDQ, with SSE2 and SSSE3
  kCpuArmv8Pmull = 1U << 6,  // the ARMv8 Cryptography Extensions' PMULL (64 by 64 bits)
  // No CPU has it: what a path needs on a target that has no code for it.
  kCpuNever = 1U << 30,
};

// The features of this CPU: asked on the first call, then kept for the
// process; safe to call from any number of threads.
unsigned cpu_features();

// This CPU's features asked anew (CPUID and XGETBV, or AT_HWCAP), with
// kCpuKnown set: what cpu_features keeps, never 0, so that a CPU with
// none of the features is asked once too.
constexpr unsigned kCpuKnown = 1U << 31;
unsigned probe_cpu();

// What an x86 CPU answers: CPUID leaf 0's vendor name, leaf 1's feature
// words, leaf 7's EBX (0 where the CPU has no leaf 7) and XCR0, which is
// read only where leaf 1 has OSXSAVE (0 elsewhere: XGETBV would fault).
struct X86Cpuid {
  unsigned vendor_ebx, vendor_edx, vendor_ecx;
  unsigned leaf1_ecx, leaf1_edx;
  unsigned leaf7_ebx;
  unsigned xcr0;
};

// The features that those words describe, and those that an aarch64
// Linux kernel's AT_HWCAP word describes: on any target, so that each
// decoding can be tested on any.
unsigned x86_features(const X86Cpuid &cpu);
unsigned armv8_features(unsigned long hwcap);

}  // namespace tarnel

#endif  // TARNEL_CPU_H
