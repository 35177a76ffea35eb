// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The stack burner zeroes exactly the bytes it is asked to, and nothing
// else: on a stack of its own, filled with a pattern, one call of
// tarnel_burn_stack from assembly that knows its stack pointer; then,
// back on the test's own stack, every byte of that stack is read. A burn
// short by 16 bytes, or one that overran the return address, shows here,
// which the burn depths' margins would hide.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "own_stack.h"
#include "wipe.h"

namespace {

constexpr size_t kStack = 16 * 1024;
constexpr size_t kDepth = 256;
constexpr uint8_t kPattern = 0xA5;

struct Run {
  uint8_t *stack;
  uintptr_t sp;  // the stack pointer at the call
};
Run g_run;

// One call of the burner, from the stack pointer that the asm records.
// Each architecture's registers that the burner uses are clobbered.
[[gnu::noinline]] void burn_once() {
  uintptr_t sp = 0;
#if defined(__x86_64__)
  // Past the red zone first: the compiler, which sees no call here, may
  // keep this function's locals in the 128 bytes below its stack pointer.
  asm volatile(
      "subq $128, %%rsp\n\t"
      "movq %%rsp, %0\n\t"
      "movl %1, %%edi\n\t"
      "call tarnel_burn_stack\n\t"
      "addq $128, %%rsp"
      : "=&r"(sp)
      : "i"(kDepth)
      : "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "xmm0", "memory", "cc");
#elif defined(__i386__)
  asm volatile(
      "pushl %1\n\t"
      "movl %%esp, %0\n\t"
      "call tarnel_burn_stack\n\t"
      "addl $4, %%esp"
      : "=&r"(sp)
      : "i"(kDepth)
      : "eax", "ecx", "edx", "memory", "cc");
#elif defined(__aarch64__)
  asm volatile(
      "mov %0, sp\n\t"
      "mov x0, %1\n\t"
      "bl tarnel_burn_stack"
      : "=&r"(sp)
      : "i"(kDepth)
      : "x0", "x1", "x2", "x30", "memory", "cc");
#elif defined(__s390x__)
  asm volatile(
      "lgr %0, %%r15\n\t"
      "lghi %%r2, %1\n\t"
      "brasl %%r14, tarnel_burn_stack"
      : "=&r"(sp)
      : "i"(kDepth)
      : "r1", "r2", "r3", "r14", "memory", "cc");
#endif
  g_run.sp = sp;
}

// The context's entry: the burn runs 2 KiB down, so that what runs near
// the top of the stack once it is done (the context's own return, and
// setcontext, which on 32-bit x86 pushes its arguments) writes above it.
void on_stack() {
  volatile uint8_t cushion[2048];
  cushion[0] = 0;
  burn_once();
  cushion[1] = cushion[0];
}

// What the burner must zero, as offsets into the run's stack: [from, to).
struct Span {
  uintptr_t from, to;
};

// x86: the call pushes the return address just below sp, and the burn
// covers the depth bytes below that (on 32-bit x86, sp is taken after the
// argument's push, which lies above the return address). aarch64: the
// depth bytes below sp. s390x: the depth bytes below r15, and the
// register save area above it, 48 to 127 bytes up.
void expected(uintptr_t sp, Span *below, Span *above) {
#if defined(__x86_64__) || defined(__i386__)
  constexpr uintptr_t kReturn = sizeof(void *);
  *below = {sp - kReturn - kDepth, sp - kReturn};
  *above = {0, 0};
#elif defined(__s390x__)
  *below = {sp - kDepth, sp};
  *above = {sp + 48, sp + 128};
#else
  *below = {sp - kDepth, sp};
  *above = {0, 0};
#endif
}

TEST(Burn, ZeroesExactlyTheBytesAsked) {
#if !defined(__x86_64__) && !defined(__i386__) && !defined(__aarch64__) && !defined(__s390x__)
  GTEST_SKIP() << "the burner is compiled on this target, not written in assembly";
#endif
  void *base = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(base, MAP_FAILED);
  g_run.stack = static_cast<uint8_t *>(base);
  std::memset(g_run.stack, kPattern, kStack);
  ASSERT_TRUE(tarnel_test::run_on_stack(g_run.stack, kStack, on_stack));

  const auto start = reinterpret_cast<uintptr_t>(g_run.stack);
  ASSERT_GT(g_run.sp, start + kDepth + 64);
  ASSERT_LT(g_run.sp, start + kStack);
  Span below{};
  Span above{};
  expected(g_run.sp, &below, &above);
  // Everything below the burn is as it was; the burn is all zeros.
  size_t untouched = 0;
  size_t zeroed = 0;
  for (uintptr_t at = start; at < below.from; ++at) {
    untouched += g_run.stack[at - start] == kPattern;
  }
  for (uintptr_t at = below.from; at < below.to; ++at) {
    zeroed += g_run.stack[at - start] == 0;
  }
  for (uintptr_t at = above.from; at < above.to; ++at) {
    zeroed += g_run.stack[at - start] == 0;
  }
  EXPECT_EQ(untouched, below.from - start) << "the burn reached below its depth";
  EXPECT_EQ(zeroed, (below.to - below.from) + (above.to - above.from))
      << "the burn left bytes of its depth";
  // The byte just below the burn, and (on x86) the return address above
  // it, are not the burner's.
  EXPECT_EQ(g_run.stack[below.from - 1 - start], kPattern);
  munmap(base, kStack);
}

}  // namespace
