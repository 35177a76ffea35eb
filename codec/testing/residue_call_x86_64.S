// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// residue_call (residue_call.h) on x86_64, in assembly: no compiled code may
// run between the clearing, the call and the capture.
// residue_call(call = rdi, input = rsi, out = rdx, registers = rcx,
// mode = r8d). The callee-saved registers are zeroed too, so that what the
// callee saves of them is the same on every call; the call and the
// registers' address wait in this frame, above the callee's.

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

  // No executable stack for the programs that link this.
  .section .note.GNU-stack,"",@progbits
