// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// residue_call (residue_call.h) on x86_64, in assembly: no compiled code may
// run between the clearing, the call and the capture.
// residue_call(call = rdi, input = rsi, out = rdx, registers = rcx,
// mode = r8d). The callee-saved registers are zeroed too, so that what the
// callee saves of them is the same on every call; the call, the
// registers' address and the mode wait in this frame, above the callee's.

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
  movl %r8d, 16(%rsp)
  movq %rsi, %rdi
  movq %rdx, %rsi
  cmpl $2, %r8d
  jb 1f
  vzeroall
  cmpl $3, %r8d
  jb 2f
  .irp r,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
  vpxord %zmm\r, %zmm\r, %zmm\r
  .endr
  // KXORW clears a mask register whole, however wide the CPU has it.
  .irp r,0,1,2,3,4,5,6,7
  kxorw %k\r, %k\r, %k\r
  .endr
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
  movq %rsp, 2192(%rax)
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
  // Each vector register as wide as the CPU has it, at 80 + 64 * r, and
  // the mask registers at 2200 + 8 * r, by the mode kept at 16(%rsp).
  movl 16(%rsp), %eax
  cmpl $3, %eax
  jae 5f
  cmpl $2, %eax
  jae 4f
  .irp r,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
  movdqu %xmm\r, 80+64*\r(%rbx)
  .endr
  jmp 7f
4:
  .irp r,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
  vmovdqu %ymm\r, 80+64*\r(%rbx)
  .endr
  vzeroupper
  jmp 7f
5:
  .irp r,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
  vmovdqu64 %zmm\r, 80+64*\r(%rbx)
  .endr
  cmpl $4, %eax
  jae 6f
  .irp r,0,1,2,3,4,5,6,7
  kmovw %k\r, 2200+8*\r(%rbx)
  .endr
  vzeroupper
  jmp 7f
6:
  .irp r,0,1,2,3,4,5,6,7
  kmovq %k\r, 2200+8*\r(%rbx)
  .endr
  vzeroupper
7:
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

  // Controls for what only a wider unit holds (residue_call.h). In
  // assembly: a compiler would end a function that ran AVX code with
  // VZEROUPPER, which clears what the control is to leave, and instruments
  // what it builds (a stack protector, a sanitizer) by its flags.

  // VINSERTF128 (AVX, not AVX2) writes the upper half of ymm6 alone; the
  // lower one stays zero.
  .globl key_in_upper_half
  .type key_in_upper_half, @function
key_in_upper_half:
  vpxor %xmm6, %xmm6, %xmm6
  vinsertf128 $1, (%rdi), %ymm6, %ymm6
  movb $0, (%rsi)
  ret
  .size key_in_upper_half, .-key_in_upper_half

  .globl key_in_high_register
  .type key_in_high_register, @function
key_in_high_register:
  vmovdqu64 (%rdi), %xmm21
  movb $0, (%rsi)
  ret
  .size key_in_high_register, .-key_in_high_register

  .globl key_byte_in_mask_register
  .type key_byte_in_mask_register, @function
key_byte_in_mask_register:
  movzbl (%rdi), %eax
  kmovw %eax, %k3
  xorl %eax, %eax
  movb $0, (%rsi)
  ret
  .size key_byte_in_mask_register, .-key_byte_in_mask_register

  // No executable stack for the programs that link this.
  .section .note.GNU-stack,"",@progbits
