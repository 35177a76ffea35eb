// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// residue_call (residue_call.h) on aarch64, in assembly: no compiled code may
// run between the clearing, the call and the capture.
// residue_call(call = x0, input = x1, out = x2, registers = x3, mode = w4).
// The callee-saved registers (x19-x28, d8-d15) are zeroed too, as on x86;
// the registers' address waits in this frame, above the callee's.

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

  // No executable stack for the programs that link this.
  .section .note.GNU-stack,"",%progbits
