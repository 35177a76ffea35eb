// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What this CPU offers the library, asked once per process. Internal to
// the library.
#ifndef TARNEL_CPU_H
#define TARNEL_CPU_H

namespace tarnel {

// Bits of cpu_features().
enum CpuFeature : unsigned {
  kCpuAesNi = 1U << 0,     // x86 AES instructions, with SSE2 and SSSE3
  kCpuAvx2 = 1U << 1,      // x86 AVX2, and an OS that saves the ymm registers
  kCpuAmd = 1U << 2,       // an AMD (or Hygon) x86 CPU: AESKEYGENASSIST is fast
  kCpuArmv8Aes = 1U << 3,  // the ARMv8 Cryptography Extensions' AES
  kCpuSsse3 = 1U << 4,     // x86 SSSE3
};

// The features of this CPU: asked on the first call, then kept for the
// process; safe to call from any number of threads.
unsigned cpu_features();

#if defined(TARNEL_COUNT_PROBES)
// How many times this process has asked the CPU: 1 once cpu_features has
// been called, however often (more only if first calls raced, each finding
// the same answer). In the tests' build of this code only.
unsigned cpu_probes();
#endif

}  // namespace tarnel

#endif  // TARNEL_CPU_H
