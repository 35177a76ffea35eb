// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// residue_call for each target, in assembly: no compiled code may run
// between the clearing, the call and the capture.
#include "residue_call.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarnel_test {

#if defined(__x86_64__)

// residue_call(call = rdi, input = rsi, out = rdx, registers = rcx,
// mode = r8d). The callee-saved registers are zeroed too, so that what the
// callee saves of them is the same on every call; the call and the
// registers' address wait in this frame, above the callee's.
asm(R"(
  .text
  .globl residue_call
  .type residue_call, @function
residue_call:
  .cfi_startproc
  pushq %rbx
  .cfi_adjust_cfa_offset 8
  pushq %rbp
  .cfi_adjust_cfa_offset 8
  pushq %r12
  .cfi_adjust_cfa_offset 8
  pushq %r13
  .cfi_adjust_cfa_offset 8
  pushq %r14
  .cfi_adjust_cfa_offset 8
  pushq %r15
  .cfi_adjust_cfa_offset 8
  subq $24, %rsp
  .cfi_adjust_cfa_offset 24
  movq %rcx, 0(%rsp)
  movq %rdi, 8(%rsp)
  movq %rsi, %rdi
  movq %rdx, %rsi
  cmpl $2, %r8d
  jb 1f
  vzeroall
  cmpl $3, %r8d
  jb 2f
  vpxord %zmm16, %zmm16, %zmm16
  vpxord %zmm17, %zmm17, %zmm17
  vpxord %zmm18, %zmm18, %zmm18
  vpxord %zmm19, %zmm19, %zmm19
  vpxord %zmm20, %zmm20, %zmm20
  vpxord %zmm21, %zmm21, %zmm21
  vpxord %zmm22, %zmm22, %zmm22
  vpxord %zmm23, %zmm23, %zmm23
  vpxord %zmm24, %zmm24, %zmm24
  vpxord %zmm25, %zmm25, %zmm25
  vpxord %zmm26, %zmm26, %zmm26
  vpxord %zmm27, %zmm27, %zmm27
  vpxord %zmm28, %zmm28, %zmm28
  vpxord %zmm29, %zmm29, %zmm29
  vpxord %zmm30, %zmm30, %zmm30
  vpxord %zmm31, %zmm31, %zmm31
  jmp 2f
1:
  pxor %xmm0, %xmm0
  pxor %xmm1, %xmm1
  pxor %xmm2, %xmm2
  pxor %xmm3, %xmm3
  pxor %xmm4, %xmm4
  pxor %xmm5, %xmm5
  pxor %xmm6, %xmm6
  pxor %xmm7, %xmm7
  pxor %xmm8, %xmm8
  pxor %xmm9, %xmm9
  pxor %xmm10, %xmm10
  pxor %xmm11, %xmm11
  pxor %xmm12, %xmm12
  pxor %xmm13, %xmm13
  pxor %xmm14, %xmm14
  pxor %xmm15, %xmm15
2:
  movq 0(%rsp), %rax
  movq %rsp, 352(%rax)
  xorl %eax, %eax
  xorl %ecx, %ecx
  xorl %edx, %edx
  xorl %r8d, %r8d
  xorl %r9d, %r9d
  xorl %r10d, %r10d
  xorl %r11d, %r11d
  xorl %ebx, %ebx
  xorl %ebp, %ebp
  xorl %r12d, %r12d
  xorl %r13d, %r13d
  xorl %r14d, %r14d
  xorl %r15d, %r15d
  call *8(%rsp)
  movq 0(%rsp), %rbx
  movq %rax, 0(%rbx)
  movq %rcx, 8(%rbx)
  movq %rdx, 16(%rbx)
  movq %rsi, 24(%rbx)
  movq %rdi, 32(%rbx)
  movq %r8, 40(%rbx)
  movq %r9, 48(%rbx)
  movq %r10, 56(%rbx)
  movq %r11, 64(%rbx)
  movdqu %xmm0, 80(%rbx)
  movdqu %xmm1, 96(%rbx)
  movdqu %xmm2, 112(%rbx)
  movdqu %xmm3, 128(%rbx)
  movdqu %xmm4, 144(%rbx)
  movdqu %xmm5, 160(%rbx)
  movdqu %xmm6, 176(%rbx)
  movdqu %xmm7, 192(%rbx)
  movdqu %xmm8, 208(%rbx)
  movdqu %xmm9, 224(%rbx)
  movdqu %xmm10, 240(%rbx)
  movdqu %xmm11, 256(%rbx)
  movdqu %xmm12, 272(%rbx)
  movdqu %xmm13, 288(%rbx)
  movdqu %xmm14, 304(%rbx)
  movdqu %xmm15, 320(%rbx)
  addq $24, %rsp
  .cfi_adjust_cfa_offset -24
  popq %r15
  .cfi_adjust_cfa_offset -8
  popq %r14
  .cfi_adjust_cfa_offset -8
  popq %r13
  .cfi_adjust_cfa_offset -8
  popq %r12
  .cfi_adjust_cfa_offset -8
  popq %rbp
  .cfi_adjust_cfa_offset -8
  popq %rbx
  .cfi_adjust_cfa_offset -8
  ret
  .cfi_endproc
  .size residue_call, .-residue_call
)");
static_assert(offsetof(Registers, vector) == 80 && offsetof(Registers, stack_pointer) == 352,
              "the layout the assembly stores");

#elif defined(__i386__)

// residue_call(call, input, out, registers, mode), all on the stack. The
// callee-saved registers are zeroed too, as on x86-64, and the stack is
// kept 16-byte aligned at the call, as GCC expects.
asm(R"(
  .text
  .globl residue_call
  .type residue_call, @function
residue_call:
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl %ebp
  movl 24(%esp), %ecx
  movl 28(%esp), %edx
  movl 36(%esp), %eax
  subl $4, %esp
  pushl %edx
  pushl %ecx
  cmpl $1, %eax
  jb 2f
  cmpl $2, %eax
  jb 1f
  vzeroall
  jmp 2f
1:
  pxor %xmm0, %xmm0
  pxor %xmm1, %xmm1
  pxor %xmm2, %xmm2
  pxor %xmm3, %xmm3
  pxor %xmm4, %xmm4
  pxor %xmm5, %xmm5
  pxor %xmm6, %xmm6
  pxor %xmm7, %xmm7
2:
  movl 44(%esp), %ebx
  movl %esp, 160(%ebx)
  xorl %eax, %eax
  xorl %ecx, %ecx
  xorl %edx, %edx
  xorl %ebx, %ebx
  xorl %esi, %esi
  xorl %edi, %edi
  xorl %ebp, %ebp
  call *32(%esp)
  addl $12, %esp
  movl 32(%esp), %ebx
  movl %eax, 0(%ebx)
  movl %ecx, 4(%ebx)
  movl %edx, 8(%ebx)
  cmpl $1, 36(%esp)
  jb 3f
  movdqu %xmm0, 16(%ebx)
  movdqu %xmm1, 32(%ebx)
  movdqu %xmm2, 48(%ebx)
  movdqu %xmm3, 64(%ebx)
  movdqu %xmm4, 80(%ebx)
  movdqu %xmm5, 96(%ebx)
  movdqu %xmm6, 112(%ebx)
  movdqu %xmm7, 128(%ebx)
3:
  popl %ebp
  popl %edi
  popl %esi
  popl %ebx
  ret
  .size residue_call, .-residue_call
)");
static_assert(offsetof(Registers, vector) == 16 && offsetof(Registers, stack_pointer) == 160,
              "the layout the assembly stores");

#elif defined(__aarch64__)

// residue_call(call = x0, input = x1, out = x2, registers = x3, mode = w4).
// The callee-saved registers (x19-x28, d8-d15) are zeroed too, as on x86;
// the registers' address waits in this frame, above the callee's.
asm(R"(
  .text
  .globl residue_call
  .type residue_call, %function
residue_call:
  stp x29, x30, [sp, #-176]!
  mov x29, sp
  stp x19, x20, [sp, #16]
  stp x21, x22, [sp, #32]
  stp x23, x24, [sp, #48]
  stp x25, x26, [sp, #64]
  stp x27, x28, [sp, #80]
  stp d8, d9, [sp, #96]
  stp d10, d11, [sp, #112]
  stp d12, d13, [sp, #128]
  stp d14, d15, [sp, #144]
  str x3, [sp, #160]
  mov x9, sp
  str x9, [x3, #680]
  mov x16, x0
  mov x0, x1
  mov x1, x2
  movi v0.16b, #0
  movi v1.16b, #0
  movi v2.16b, #0
  movi v3.16b, #0
  movi v4.16b, #0
  movi v5.16b, #0
  movi v6.16b, #0
  movi v7.16b, #0
  movi v8.16b, #0
  movi v9.16b, #0
  movi v10.16b, #0
  movi v11.16b, #0
  movi v12.16b, #0
  movi v13.16b, #0
  movi v14.16b, #0
  movi v15.16b, #0
  movi v16.16b, #0
  movi v17.16b, #0
  movi v18.16b, #0
  movi v19.16b, #0
  movi v20.16b, #0
  movi v21.16b, #0
  movi v22.16b, #0
  movi v23.16b, #0
  movi v24.16b, #0
  movi v25.16b, #0
  movi v26.16b, #0
  movi v27.16b, #0
  movi v28.16b, #0
  movi v29.16b, #0
  movi v30.16b, #0
  movi v31.16b, #0
  mov x2, xzr
  mov x3, xzr
  mov x4, xzr
  mov x5, xzr
  mov x6, xzr
  mov x7, xzr
  mov x8, xzr
  mov x9, xzr
  mov x10, xzr
  mov x11, xzr
  mov x12, xzr
  mov x13, xzr
  mov x14, xzr
  mov x15, xzr
  mov x17, xzr
  mov x19, xzr
  mov x20, xzr
  mov x21, xzr
  mov x22, xzr
  mov x23, xzr
  mov x24, xzr
  mov x25, xzr
  mov x26, xzr
  mov x27, xzr
  mov x28, xzr
  blr x16
  ldr x19, [sp, #160]
  stp x0, x1, [x19, #0]
  stp x2, x3, [x19, #16]
  stp x4, x5, [x19, #32]
  stp x6, x7, [x19, #48]
  stp x8, x9, [x19, #64]
  stp x10, x11, [x19, #80]
  stp x12, x13, [x19, #96]
  stp x14, x15, [x19, #112]
  stp x16, x17, [x19, #128]
  add x20, x19, #152
  st1 {v0.16b, v1.16b, v2.16b, v3.16b}, [x20], #64
  st1 {v4.16b, v5.16b, v6.16b, v7.16b}, [x20], #64
  st1 {v8.16b, v9.16b, v10.16b, v11.16b}, [x20], #64
  st1 {v12.16b, v13.16b, v14.16b, v15.16b}, [x20], #64
  st1 {v16.16b, v17.16b, v18.16b, v19.16b}, [x20], #64
  st1 {v20.16b, v21.16b, v22.16b, v23.16b}, [x20], #64
  st1 {v24.16b, v25.16b, v26.16b, v27.16b}, [x20], #64
  st1 {v28.16b, v29.16b, v30.16b, v31.16b}, [x20], #64
  ldp d14, d15, [sp, #144]
  ldp d12, d13, [sp, #128]
  ldp d10, d11, [sp, #112]
  ldp d8, d9, [sp, #96]
  ldp x27, x28, [sp, #80]
  ldp x25, x26, [sp, #64]
  ldp x23, x24, [sp, #48]
  ldp x21, x22, [sp, #32]
  ldp x19, x20, [sp, #16]
  ldp x29, x30, [sp], #176
  ret
  .size residue_call, .-residue_call
)");
static_assert(offsetof(Registers, vector) == 152 && offsetof(Registers, stack_pointer) == 680,
              "the layout the assembly stores");

#else

extern "C" [[gnu::noinline]] void residue_call(Call call, const uint8_t *input, uint8_t *out,
                                               Registers *registers, unsigned) {
  registers->stack_pointer = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  call(input, out);
}

#endif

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

const char *vector_register_name(size_t index) {
  static const char *const kNames[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",
                                       "8",  "9",  "10", "11", "12", "13", "14", "15",
                                       "16", "17", "18", "19", "20", "21", "22", "23",
                                       "24", "25", "26", "27", "28", "29", "30", "31"};
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "?";
}

unsigned vector_mode() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & bit_SSE2) == 0) {
    return 0;
  }
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
    return 1;
  }
  // XCR0: which register states the kernel saves and restores, so which
  // the CPU lets a program use: SSE and AVX (bits 1, 2), and the opmask and
  // both halves of the AVX-512 registers (bits 5-7).
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  if ((xcr0 & 0x6U) != 0x6U) {
    return 1;
  }
#if defined(__x86_64__)
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX512F) != 0 &&
      (xcr0 & 0xE0U) == 0xE0U) {
    return 3;
  }
#endif
  return 2;
#else
  return 1;
#endif
}

#if defined(__x86_64__) || defined(__i386__)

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
  if (mode == 3) {
    fill_avx512(block);
  }
#endif
  fill_sse(block);
}

[[gnu::noinline, gnu::target("sse2")]] void key_in_vector_register(const uint8_t *key,
                                                                   uint8_t *out) {
  asm volatile("movdqu (%0), %%xmm5" : : "r"(key) : "xmm5");
  out[0] = 0;
}

#elif defined(__aarch64__)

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
