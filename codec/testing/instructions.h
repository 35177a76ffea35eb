// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Instructions counted one at a time, for tests that must tell a slower
// path from a faster one whatever the machine is doing: with the trap
// flag (EFLAGS bit 8) set, the CPU raises a debug exception after each
// instruction, which Linux delivers as SIGTRAP. The handler runs with the
// flag clear, and sigreturn sets it again. x86 only; elsewhere, and where
// the CPU does not single-step (an emulated one), the count is 0.
#ifndef TARNEL_TEST_INSTRUCTIONS_H
#define TARNEL_TEST_INSTRUCTIONS_H

#include <csignal>

#include "sanitizers.h"

namespace tarnel_test {

// What a public operation adds to the path it chose, once chosen: the
// PLT's jump, and the load, test and jump of the kept choice; on 32-bit
// x86, finding the GOT first (17 in all). Choosing again on each call
// costs some fifty more. Calibrated with GCC 12.2 and clang 14.0.6 (Debian
// 12), at every build type and under -fno-inline: a new compiler fails a
// count only where it adds more than this margin to the dispatch.
constexpr long kChosenCallInstructions = 24;

// Under AddressSanitizer the checks it adds to each load and store
// outnumber the code's own instructions: there a count measures them.
constexpr bool kCountsAreTheCode = !kAddressSanitizer;

inline volatile sig_atomic_t g_steps = 0;
inline void count_step(int /*signal*/) { g_steps = g_steps + 1; }

// The instructions that body runs, with the few of the flag's own
// setting and clearing.
template <typename Body>
long instructions_of(Body body) {
#if defined(__x86_64__) || defined(__i386__)
  struct sigaction step {};
  struct sigaction old {};
  step.sa_handler = count_step;
  sigaction(SIGTRAP, &step, &old);
  g_steps = 0;
#if defined(__x86_64__)
  asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq" : : : "memory", "cc");
#else
  asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl" : : : "memory", "cc");
#endif
  body();
#if defined(__x86_64__)
  asm volatile("pushfq\n\tandq $~0x100, (%%rsp)\n\tpopfq" : : : "memory", "cc");
#else
  asm volatile("pushfl\n\tandl $~0x100, (%%esp)\n\tpopfl" : : : "memory", "cc");
#endif
  const long steps = g_steps;
  sigaction(SIGTRAP, &old, nullptr);
  return steps;
#else
  body();
  return 0;
#endif
}

}  // namespace tarnel_test

#endif  // TARNEL_TEST_INSTRUCTIONS_H
