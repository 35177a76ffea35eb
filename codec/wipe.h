// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Wiping what a cipher leaves behind once it returns: its stack frames,
// and the registers that the calling convention lets it leave dirty.
// Internal to the library.
#ifndef TARNEL_WIPE_H
#define TARNEL_WIPE_H

#include <cstddef>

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
constexpr size_t kPortableStackDepth = 2560;
#if defined(__i386__)
constexpr size_t kAesNiStackDepth = 512;
#else
constexpr size_t kAesNiStackDepth = 0;
#endif

// Zeros the depth bytes of stack just below the caller's stack pointer
// (burn.cpp, in assembly). depth is a multiple of 16.
extern "C" void tarnel_burn_stack(size_t depth);

// The same, for the frames of the calls that the caller has just made:
// never a tail call, which would start the burn at the caller's own entry
// and leave the bottom depth bytes' worth of its frame short.
template <size_t depth>
inline void burn_stack() {
  static_assert(depth % 16 == 0 && depth < 4096, "whole 16-byte stores within one page");
  tarnel_burn_stack(depth);
  asm volatile("" : : : "memory");
}

// Where nothing is left to burn.
template <>
inline void burn_stack<0>() {}

// Zeros bytes in memory; the empty asm claims to read them, so that the
// stores are not dropped as dead.
template <typename T, size_t n>
inline void wipe(T (&bytes)[n]) {
  for (T &byte : bytes) {
    byte = T{};
  }
  asm volatile("" : : "r"(bytes) : "memory");
}

// Zeros the registers that a callee may leave holding its data and that
// the calling convention lets a call clobber: on x86-64 every vector
// register (xmm0-15: the library is built for the baseline, so only its
// AVX2 paths reach the upper halves of ymm, and they clear those
// themselves; nothing reaches the AVX-512 registers) and the caller-saved
// general ones; on aarch64 the caller-saved
// vector registers (v0-v7, v16-v31, and the high halves of v8-v15, whose
// low halves a callee restores) and general ones (x0-x17); on 32-bit x86 the
// general ones. Elsewhere nothing: the burn above still covers the stack.
#if defined(__x86_64__)
#define TARNEL_CLEAR_GENERAL                                        \
  "xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\t" \
  "xorl %%esi, %%esi\n\txorl %%edi, %%edi\n\txorl %%r8d, %%r8d\n\t" \
  "xorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\txorl %%r11d, %%r11d"
#define TARNEL_CLEAR_REGISTERS                                                  \
  "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"       \
  "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"       \
  "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"       \
  "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"   \
  "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t" \
  "pxor %%xmm15, %%xmm15\n\t" TARNEL_CLEAR_GENERAL
#define TARNEL_CLEARED                                                                            \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",        \
      "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", \
      "r10", "r11", "cc"
#elif defined(__aarch64__)
#define TARNEL_CLEAR_REGISTERS                                                         \
  "movi v0.16b, #0\n\tmovi v1.16b, #0\n\tmovi v2.16b, #0\n\tmovi v3.16b, #0\n\t"       \
  "movi v4.16b, #0\n\tmovi v5.16b, #0\n\tmovi v6.16b, #0\n\tmovi v7.16b, #0\n\t"       \
  "movi v16.16b, #0\n\tmovi v17.16b, #0\n\tmovi v18.16b, #0\n\tmovi v19.16b, #0\n\t"   \
  "movi v20.16b, #0\n\tmovi v21.16b, #0\n\tmovi v22.16b, #0\n\tmovi v23.16b, #0\n\t"   \
  "movi v24.16b, #0\n\tmovi v25.16b, #0\n\tmovi v26.16b, #0\n\tmovi v27.16b, #0\n\t"   \
  "movi v28.16b, #0\n\tmovi v29.16b, #0\n\tmovi v30.16b, #0\n\tmovi v31.16b, #0\n\t"   \
  "mov x0, xzr\n\tmov x1, xzr\n\tmov x2, xzr\n\tmov x3, xzr\n\tmov x4, xzr\n\t"        \
  "mov x5, xzr\n\tmov x6, xzr\n\tmov x7, xzr\n\tmov x8, xzr\n\tmov x9, xzr\n\t"        \
  "mov x10, xzr\n\tmov x11, xzr\n\tmov x12, xzr\n\tmov x13, xzr\n\tmov x14, xzr\n\t"   \
  "mov x15, xzr\n\tmov x16, xzr\n\tmov x17, xzr\n\t"                                   \
  "mov v8.d[1], xzr\n\tmov v9.d[1], xzr\n\tmov v10.d[1], xzr\n\tmov v11.d[1], xzr\n\t" \
  "mov v12.d[1], xzr\n\tmov v13.d[1], xzr\n\tmov v14.d[1], xzr\n\tmov v15.d[1], xzr"
#define TARNEL_CLEARED                                                                             \
  "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21", "v22", \
      "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "x0", "x1", "x2", "x3", "x4", \
      "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15", "x16", "x17", "v8",  \
      "v9", "v10", "v11", "v12", "v13", "v14", "v15", "cc"
#elif defined(__i386__)
#define TARNEL_CLEAR_REGISTERS "xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx"
#define TARNEL_CLEARED "eax", "ecx", "edx", "cc"
#endif

#if defined(TARNEL_CLEAR_REGISTERS)
inline void clear_registers() { asm volatile(TARNEL_CLEAR_REGISTERS : : : TARNEL_CLEARED); }

#if defined(__x86_64__)
// The vector registers alone: for code whose general registers held
// nothing secret.
inline void clear_vector_registers() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
      "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
      "pxor %%xmm15, %%xmm15"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}
#endif

// The same, keeping value, a result to return: the asm reads and writes
// it, so the compiler holds it in a register that the clearing does not
// touch (one that the function saves and restores for its caller).
template <typename T>
inline T clear_registers_but(T value) {
  asm volatile(TARNEL_CLEAR_REGISTERS : "+r"(value) : : TARNEL_CLEARED);
  return value;
}
#else
inline void clear_registers() {}
template <typename T>
inline T clear_registers_but(T value) {
  return value;
}
#endif

#if defined(__x86_64__)
// The vector registers alone from code that ran AVX instructions:
// VEX-encoded zeroing idioms, which clear each ymm register whole and take
// no execution unit (VZEROALL takes several micro-ops, and on some CPUs
// many), then VZEROUPPER, so that no SSE code after it pays for a
// transition. For code whose general registers held nothing secret.
#define TARNEL_CLEAR_YMM                                                   \
  "vpxor %%xmm0, %%xmm0, %%xmm0\n\tvpxor %%xmm1, %%xmm1, %%xmm1\n\t"       \
  "vpxor %%xmm2, %%xmm2, %%xmm2\n\tvpxor %%xmm3, %%xmm3, %%xmm3\n\t"       \
  "vpxor %%xmm4, %%xmm4, %%xmm4\n\tvpxor %%xmm5, %%xmm5, %%xmm5\n\t"       \
  "vpxor %%xmm6, %%xmm6, %%xmm6\n\tvpxor %%xmm7, %%xmm7, %%xmm7\n\t"       \
  "vpxor %%xmm8, %%xmm8, %%xmm8\n\tvpxor %%xmm9, %%xmm9, %%xmm9\n\t"       \
  "vpxor %%xmm10, %%xmm10, %%xmm10\n\tvpxor %%xmm11, %%xmm11, %%xmm11\n\t" \
  "vpxor %%xmm12, %%xmm12, %%xmm12\n\tvpxor %%xmm13, %%xmm13, %%xmm13\n\t" \
  "vpxor %%xmm14, %%xmm14, %%xmm14\n\tvpxor %%xmm15, %%xmm15, %%xmm15\n\t" \
  "vzeroupper"
#define TARNEL_CLEARED_YMM                                                                 \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", \
      "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
[[gnu::target("avx"), gnu::always_inline]] inline void clear_vector_registers_avx() {
  asm volatile(TARNEL_CLEAR_YMM : : : TARNEL_CLEARED_YMM);
}

// The same, and the general registers: after code that held secrets in
// both.
[[gnu::target("avx"), gnu::always_inline]] inline void clear_registers_avx() {
  asm volatile(TARNEL_CLEAR_YMM "\n\t" TARNEL_CLEAR_GENERAL : : : TARNEL_CLEARED);
}
#endif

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
