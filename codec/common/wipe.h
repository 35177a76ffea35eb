// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Wiping what a cipher leaves behind once it returns: its stack frames,
// and the registers that the calling convention lets it leave dirty.
// Internal to the library.
#ifndef TARNEL_WIPE_H
#define TARNEL_WIPE_H

#include <cstddef>
#include <cstdint>

namespace tarnel {

// How far below their caller each backend's frames reach, the call's
// own return address included, with room to spare; the residue test
// measures each on every target and build it runs on, and fails where a
// frame has outgrown its burn. Measured with GCC 12 and clang 14, with
// and without Debian's hardening flags: the portable backend with
// BearSSL's aes_ct64, 1904 bytes on aarch64, 1992 to 2040 on x86-64 and
// 2208 on 32-bit x86; the AES-NI backend on 32-bit x86, with eight vector
// registers, spills round keys to 144 bytes. On x86-64 it keeps them in
// registers and needs no burn. A burn deeper than a page would need
// probing under -fstack-clash-protection, as a frame that size does.
//
// AddressSanitizer, in a test build, puts a red zone around every local
// that a frame has: clang 14's build of the portable backend reaches 2728
// bytes below its caller. There every burn is a kilobyte deeper.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSanitizerDepth = 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kSanitizerDepth = 1024;
#else
constexpr size_t kSanitizerDepth = 0;
#endif
#else
constexpr size_t kSanitizerDepth = 0;
#endif
constexpr size_t kPortableStackDepth = 2560 + kSanitizerDepth;
#if defined(__i386__)
constexpr size_t kAesNiStackDepth = 512 + kSanitizerDepth;
#else
constexpr size_t kAesNiStackDepth = 0;
#endif

// Zeros the depth bytes of stack just below the caller's stack pointer
// (wipe.cpp, in assembly: nothing that a build's flags can change). depth
// is a multiple of 16.
extern "C" void tarnel_burn_stack(size_t depth);

// Burns the frames of the calls that the caller has just made: never a
// tail call, which would start the burn at the caller's own entry
// and leave the bottom depth bytes' worth of its frame short.
template <size_t depth>
[[gnu::always_inline]] inline void burn_stack() {
  static_assert(depth % 16 == 0 && depth < 4096, "whole 16-byte stores within one page");
  tarnel_burn_stack(depth);
  asm volatile("" : : : "memory");
}

// Where nothing is left to burn.
template <>
[[gnu::always_inline]] inline void burn_stack<0>() {}

// The registers that a callee may leave holding its data and that the
// calling convention lets a call clobber, zeroed by assembly inlined
// where the data was last used, each register named once in its code
// and once among what the asm changes, so that the compiler keeps nothing
// there across it. On x86-64 every vector register (xmm0-15: the library
// is built for the baseline, so only its AVX2 paths reach the upper halves
// of ymm, and they clear those themselves; nothing reaches the AVX-512
// registers) and the caller-saved general ones; on aarch64 the
// caller-saved vector registers (v0-v7, v16-v31, and the high halves of
// v8-v15, whose low halves a callee restores) and general ones (x0-x17);
// on 32-bit x86 the general ones. Elsewhere nothing: the burn above still
// covers the stack.
#if defined(__x86_64__)
// xmm0-15; kAvx for code that ran AVX instructions: VEX-encoded zeroing
// idioms, which clear each ymm register whole and take no execution unit,
// then VZEROUPPER, so that no SSE code after it pays for a transition.
// (VZEROALL takes several micro-ops, and on some CPUs many.)
template <bool kAvx = false>
[[gnu::always_inline]] inline void clear_vector_registers() {
  asm volatile(
      ".irp r, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15\n\t"
      ".if %c0\n\tvpxor %%xmm\\r, %%xmm\\r, %%xmm\\r\n\t.else\n\tpxor %%xmm\\r, %%xmm\\r\n\t"
      ".endif\n\t.endr\n\t.if %c0\n\tvzeroupper\n\t.endif"
      :
      : "i"(kAvx)
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// The general ones but rax, which returns value.
[[gnu::always_inline]] inline uintptr_t clear_general_registers_but(uintptr_t value) {
  asm volatile(".irp r, ecx, edx, esi, edi, r8d, r9d, r10d, r11d\n\txorl %%\\r, %%\\r\n\t.endr"
               : "+a"(value)
               :
               : "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "cc");
  return value;
}
#elif defined(__aarch64__)
template <bool kAvx = false>
[[gnu::always_inline]] inline void clear_vector_registers() {
  static_assert(!kAvx);
  asm volatile(
      ".irp r, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, "
      "31\n\tmovi v\\r\\().16b, #0\n\t.endr\n\t"
      ".irp r, 8, 9, 10, 11, 12, 13, 14, 15\n\tmov v\\r\\().d[1], xzr\n\t.endr"
      :
      :
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21",
        "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "v8", "v9", "v10",
        "v11", "v12", "v13", "v14", "v15");
}

// The general ones but x0, which returns value.
[[gnu::always_inline]] inline uintptr_t clear_general_registers_but(uintptr_t value) {
  register uintptr_t x0 asm("x0") = value;
  asm volatile(
      ".irp r, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17\n\tmov x\\r, xzr\n\t.endr"
      : "+r"(x0)
      :
      : "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14",
        "x15", "x16", "x17", "cc");
  return x0;
}
#else
template <bool kAvx = false>
[[gnu::always_inline]] inline void clear_vector_registers() {}

#if defined(__i386__)
// The general ones but eax, which returns value.
[[gnu::always_inline]] inline uintptr_t clear_general_registers_but(uintptr_t value) {
  asm volatile("xorl %%ecx, %%ecx\n\txorl %%edx, %%edx" : "+a"(value) : : "ecx", "edx", "cc");
  return value;
}
#else
[[gnu::always_inline]] inline uintptr_t clear_general_registers_but(uintptr_t value) {
  return value;
}
#endif
#endif

// What the AVX2 paths pass as kAvx.
constexpr bool kAfterAvx = true;

// All of them; kAvx after AVX code.
template <bool kAvx = false>
[[gnu::always_inline]] inline void clear_registers() {
  clear_vector_registers<kAvx>();
  clear_general_registers_but(0);
}

// All but value, a result computed from what they held, which it returns.
[[gnu::always_inline]] inline uintptr_t clear_registers_but(uintptr_t value) {
  clear_vector_registers();
  return clear_general_registers_but(value);
}

// On 32-bit x86 the AES-NI backend leaves round keys in xmm0-7, but SSE is
// not part of the baseline there: this runs only after that backend, which
// the CPU has only with SSE. (On x86-64, clear_registers covers them.)
#if defined(__i386__)
[[gnu::noinline, gnu::target("sse2")]] inline void clear_sse_registers() {
  asm volatile(".irp r, 0, 1, 2, 3, 4, 5, 6, 7\n\tpxor %%xmm\\r, %%xmm\\r\n\t.endr"
               :
               :
               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}
#else
[[gnu::always_inline]] inline void clear_sse_registers() {}
#endif

// Zeros bytes in memory; the empty asm claims to read them, so that the
// stores are not dropped as dead.
template <typename T, size_t n>
[[gnu::always_inline]] inline void wipe(T (&bytes)[n]) {
  for (T &byte : bytes) {
    byte = T{};
  }
  asm volatile("" : : "r"(bytes) : "memory");
}

}  // namespace tarnel

#endif  // TARNEL_WIPE_H
