// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Wiping what a cipher leaves behind once it returns: its stack frames,
// and the registers that the calling convention lets it leave dirty.
// Internal to the library.
#ifndef TARNEL_WIPE_H
#define TARNEL_WIPE_H

#include <cstddef>

namespace tarnel {

// How far below their caller each backend's frames and BearSSL's reach,
// with room to spare (measured on x86-64: 640 to 768 and about 1900
// bytes); the residue test fails if a backend goes deeper.
constexpr size_t kAesNiStackDepth = 1024;
constexpr size_t kPortableStackDepth = 2560;

// Overwrites with zeros the depth bytes of stack below the caller's frame,
// where the frames of the functions that it has just called lay. Not
// inlined, so that it starts where they started; the empty asm claims to
// read each word, so the stores cannot be dropped as dead.
template <size_t depth>
[[gnu::noinline]] void burn_stack() {
  // 16-byte stores: where the vector unit has them, a plain loop of
  // them beats memset's string instruction at these sizes.
  using Words = unsigned long long __attribute__((vector_size(16)));
  Words area[depth / sizeof(Words)];
  for (Words &word : area) {
    word = Words{};
    asm volatile("" : : "r"(&word) : "memory");
  }
}

// Zeros the registers that a callee may leave holding its data and that
// the calling convention lets a call clobber: on x86-64 every vector
// register and the caller-saved general ones, on 32-bit x86 the general
// ones. Elsewhere nothing: the burn above still covers the stack.
inline void clear_registers() {
#if defined(__x86_64__)
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
      "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
      "pxor %%xmm15, %%xmm15\n\t"
      "xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\t"
      "xorl %%esi, %%esi\n\txorl %%edi, %%edi\n\txorl %%r8d, %%r8d\n\t"
      "xorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\txorl %%r11d, %%r11d"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9",
        "r10", "r11", "cc");
#elif defined(__i386__)
  asm volatile("xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx"
               :
               :
               : "eax", "ecx", "edx", "cc");
#endif
}

// On 32-bit x86 the AES-NI backend leaves round keys in xmm0-7, but SSE is
// not part of the baseline there: this runs only after that backend, which
// the CPU has only with SSE. (On x86-64, clear_registers covers them.)
#if defined(__i386__)
[[gnu::noinline, gnu::target("sse2")]] inline void clear_sse_registers() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}
#else
inline void clear_sse_registers() {}
#endif

}  // namespace tarnel

#endif  // TARNEL_WIPE_H
