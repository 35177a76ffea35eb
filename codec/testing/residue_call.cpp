// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What residue_call.h declares beside the trampoline, which is in
// assembly, one file a target (residue_call_*.S); where there is none, a
// plain C++ stand-in that captures the stack pointer alone.
#include "residue_call.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarnel_test {

// The layout that the assembly stores.
#if defined(__x86_64__)
static_assert(offsetof(Registers, vector) == 80 && offsetof(Registers, stack_pointer) == 2192 &&
              offsetof(Registers, mask) == 2200);
#elif defined(__i386__)
// Each array in Registers has one spare element, and that counts in the offsets: 4 general slots
// of 4 bytes end at 16, and 9 vector rows of 16 bytes end at 16 + 144 = 160.
static_assert(offsetof(Registers, vector) == 16 && offsetof(Registers, stack_pointer) == 160);
#elif defined(__aarch64__)
// Here 19 slots of 8 bytes give 152, and 33 rows of 16 bytes bring the stack pointer to 152 + 528
// = 680.
static_assert(offsetof(Registers, vector) == 152 && offsetof(Registers, stack_pointer) == 680);
#else
// Kept out of line so that the frame address is that of a frame of its own, between the caller's
// and the callee's. The register arrays stay as the caller set them.
extern "C" [[gnu::noinline]] void residue_call(Call call, const uint8_t *input, uint8_t *out,
                                               Registers *registers, unsigned) {
  registers->stack_pointer = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  call(input, out);
}
#endif

// The names follow the order of Registers::general. index must be below kGeneralRegisters: the
// spare last slot has no name.
const char *general_register_name(size_t index) {
#if defined(__x86_64__)
  static const char *const kNames[] = {"rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11"};
  return kNames[index];
#elif defined(__i386__)
  static const char *const kNames[] = {"eax", "ecx", "edx"};
  return kNames[index];
#elif defined(__aarch64__)
  static const char *const kNames[] = {"x0",  "x1",  "x2",  "x3",  "x4",  "x5",
                                       "x6",  "x7",  "x8",  "x9",  "x10", "x11",
                                       "x12", "x13", "x14", "x15", "x16", "x17"};
  return kNames[index];
#else
  (void)index;
  return "?";
#endif
}

// Gives the number alone, since one row may hold an xmm, ymm, zmm or v register.
const char *vector_register_name(size_t index) {
  static const char *const kNames[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",
                                       "8",  "9",  "10", "11", "12", "13", "14", "15",
                                       "16", "17", "18", "19", "20", "21", "22", "23",
                                       "24", "25", "26", "27", "28", "29", "30", "31"};
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "?";
}

// Each probe depends on the one before it, and the first that fails settles the mode at the level
// already proved.
unsigned vector_mode() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & bit_SSE2) == 0) {
    return 0;
  }
  // OSXSAVE has to be seen first: without it xgetbv is an invalid instruction and raises SIGILL.
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
    return 1;
  }
  // XCR0: which register states the kernel saves and restores, so which
  // the CPU lets a program use: SSE and AVX (bits 1, 2), and the opmask and
  // both halves of the AVX-512 registers (bits 5-7).
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  // Both bits are needed: an XCR0 of 0x3 gives 0x3 & 0x6 = 0x2, so AVX stays unused even though
  // CPUID reports it.
  if ((xcr0 & 0x6U) != 0x6U) {
    return 1;
  }
#if defined(__x86_64__)
  // An XCR0 of 0xE7 passes this test; 0x07, with AVX state alone, falls through to 2.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX512F) != 0 &&
      (xcr0 & 0xE0U) == 0xE0U) {
    return (ebx & bit_AVX512BW) != 0 ? 4 : 3;
  }
#endif
  return 2;
#else
  return 1;
#endif
}

#if defined(__x86_64__) || defined(__i386__)

// Loads with movdqu, as block need not be aligned. The memory clobber makes the compiler store the
// block's bytes before the asm reads them, since only the address is an operand.
[[gnu::noinline, gnu::target("sse2")]] static void fill_sse(const uint8_t *block) {
  asm volatile(
      "movdqu (%0), %%xmm0\n\tmovdqa %%xmm0, %%xmm1\n\tmovdqa %%xmm0, %%xmm2\n\t"
      "movdqa %%xmm0, %%xmm3\n\tmovdqa %%xmm0, %%xmm4\n\tmovdqa %%xmm0, %%xmm5\n\t"
      "movdqa %%xmm0, %%xmm6\n\tmovdqa %%xmm0, %%xmm7"
#if defined(__x86_64__)
      "\n\tmovdqa %%xmm0, %%xmm8\n\tmovdqa %%xmm0, %%xmm9\n\tmovdqa %%xmm0, %%xmm10\n\t"
      "movdqa %%xmm0, %%xmm11\n\tmovdqa %%xmm0, %%xmm12\n\tmovdqa %%xmm0, %%xmm13\n\t"
      "movdqa %%xmm0, %%xmm14\n\tmovdqa %%xmm0, %%xmm15"
#endif
      :
      : "r"(block)
      : "memory");
}

#if defined(__x86_64__)
// Reaches the sixteen registers that SSE instructions cannot name. The broadcast repeats the block
// four times, so each 64-byte register is full of it.
[[gnu::noinline, gnu::target("avx512f")]] static void fill_avx512(const uint8_t *block) {
  asm volatile(
      "vbroadcasti32x4 (%0), %%zmm16\n\tvmovdqa64 %%zmm16, %%zmm17\n\t"
      "vmovdqa64 %%zmm16, %%zmm18\n\tvmovdqa64 %%zmm16, %%zmm19\n\tvmovdqa64 %%zmm16, %%zmm20\n\t"
      "vmovdqa64 %%zmm16, %%zmm21\n\tvmovdqa64 %%zmm16, %%zmm22\n\tvmovdqa64 %%zmm16, %%zmm23\n\t"
      "vmovdqa64 %%zmm16, %%zmm24\n\tvmovdqa64 %%zmm16, %%zmm25\n\tvmovdqa64 %%zmm16, %%zmm26\n\t"
      "vmovdqa64 %%zmm16, %%zmm27\n\tvmovdqa64 %%zmm16, %%zmm28\n\tvmovdqa64 %%zmm16, %%zmm29\n\t"
      "vmovdqa64 %%zmm16, %%zmm30\n\tvmovdqa64 %%zmm16, %%zmm31"
      :
      : "r"(block)
      : "memory");
}
#endif

void fill_vector_registers(const uint8_t *block) {
  const unsigned mode = vector_mode();
  if (mode == 0) {
    return;
  }
#if defined(__x86_64__)
  // Below mode 3 these instructions would fault.
  if (mode >= 3) {
    fill_avx512(block);
  }
#endif
  fill_sse(block);
}

// Leaves the key in xmm5, which the calling convention does not preserve, so round_keys_left must
// report it as round key 0. The output is a constant, so only the register carries the key.
[[gnu::noinline, gnu::target("sse2")]] void key_in_vector_register(const uint8_t *key,
                                                                   uint8_t *out) {
  asm volatile("movdqu (%0), %%xmm5" : : "r"(key) : "xmm5");
  out[0] = 0;
}

#elif defined(__aarch64__)

// v8-v15 are left out: the calling convention has a callee preserve their low halves.
void fill_vector_registers(const uint8_t *block) {
  asm volatile(
      "ld1 {v0.16b}, [%0]\n\tmov v1.16b, v0.16b\n\tmov v2.16b, v0.16b\n\tmov v3.16b, v0.16b\n\t"
      "mov v4.16b, v0.16b\n\tmov v5.16b, v0.16b\n\tmov v6.16b, v0.16b\n\tmov v7.16b, v0.16b\n\t"
      "mov v16.16b, v0.16b\n\tmov v17.16b, v0.16b\n\tmov v18.16b, v0.16b\n\t"
      "mov v19.16b, v0.16b\n\tmov v20.16b, v0.16b\n\tmov v21.16b, v0.16b\n\t"
      "mov v22.16b, v0.16b\n\tmov v23.16b, v0.16b\n\tmov v24.16b, v0.16b\n\t"
      "mov v25.16b, v0.16b\n\tmov v26.16b, v0.16b\n\tmov v27.16b, v0.16b\n\t"
      "mov v28.16b, v0.16b\n\tmov v29.16b, v0.16b\n\tmov v30.16b, v0.16b\n\tmov v31.16b, v0.16b"
      :
      : "r"(block)
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21",
        "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "memory");
}

[[gnu::noinline]] void key_in_vector_register(const uint8_t *key, uint8_t *out) {
  asm volatile("ld1 {v5.16b}, [%0]" : : "r"(key) : "v5");
  out[0] = 0;
}

#else

void fill_vector_registers(const uint8_t *) {}
void key_in_vector_register(const uint8_t *, uint8_t *out) { out[0] = 0; }

#endif

}  // namespace tarnel_test
