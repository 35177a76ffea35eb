// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test helper: calls a function with nothing of the caller's in the
// registers that the call may see or spill, and captures, straight after
// it returns, the registers that the calling convention lets it leave
// dirty, each as wide as the CPU has it (all of zmm0-31 and k0-7 with
// AVX-512). What is captured is then what the callee left, and nothing else.
//
// Before the call, every vector register the CPU has is zeroed (xmm0-15,
// or with AVX all of ymm0-15, and with AVX-512 zmm0-31 and k0-7 too; xmm0-7 on
// 32-bit x86; v0-v31 on aarch64, d8-d15 saved and restored around the
// call), and so is every caller-saved general register that carries no
// argument. A lazily bound first call through the PLT runs the dynamic
// linker's resolver, which saves those registers below the stack: zeroed,
// they bring nothing of the caller's there.
#ifndef TARNEL_RESIDUE_CALL_H
#define TARNEL_RESIDUE_CALL_H

#include <cstddef>
#include <cstdint>

namespace tarnel_test {

#if defined(__x86_64__)
constexpr size_t kGeneralRegisters = 9;  // rax rcx rdx rsi rdi r8 r9 r10 r11
constexpr size_t kVectorRegisters = 32;  // zmm0-31, or as much of them as the CPU has
constexpr size_t kVectorBytes = 64;      // a zmm register; xmm and ymm are its low part
constexpr size_t kMaskRegisters = 8;     // k0-7, where the CPU has AVX-512
using GeneralRegister = uint64_t;
#elif defined(__i386__)
constexpr size_t kGeneralRegisters = 3;  // eax ecx edx
constexpr size_t kVectorRegisters = 8;   // xmm0-7, where the CPU has SSE
constexpr size_t kVectorBytes = 16;
constexpr size_t kMaskRegisters = 0;
using GeneralRegister = uint32_t;
#elif defined(__aarch64__)
constexpr size_t kGeneralRegisters = 18;  // x0-x17
constexpr size_t kVectorRegisters = 32;   // v0-v31
constexpr size_t kVectorBytes = 16;
constexpr size_t kMaskRegisters = 0;
using GeneralRegister = uint64_t;
#else
// Elsewhere (s390x) no registers are captured: the stack alone is read.
constexpr size_t kGeneralRegisters = 0;
constexpr size_t kVectorRegisters = 0;
constexpr size_t kVectorBytes = 16;
constexpr size_t kMaskRegisters = 0;
using GeneralRegister = uint64_t;
#define TARNEL_RESIDUE_NO_REGISTERS 1
#endif

// What residue_call captures, laid out as its assembly stores it. A
// register the CPU has only in part (xmm of a zmm) fills the start of its
// row; the rest stays as the caller set it.
struct Registers {
  GeneralRegister general[kGeneralRegisters + 1];  // + 1: never empty
  uint8_t vector[kVectorRegisters + 1][kVectorBytes];
  // The stack pointer at the call: what lies below it is the callee's.
  uintptr_t stack_pointer;
  uint64_t mask[kMaskRegisters + 1];
};

using Call = void (*)(const uint8_t *input, uint8_t *out);

// Calls call(input, out) as above and fills *registers. On x86, mode says
// which vector registers the CPU has (vector_mode() below).
extern "C" void residue_call(Call call, const uint8_t *input, uint8_t *out, Registers *registers,
                             unsigned mode);

// The names of the captured registers, for reports.
const char *general_register_name(size_t index);
const char *vector_register_name(size_t index);

// 0: no vector registers to clear (32-bit x86 without SSE2); 1: SSE; 2:
// AVX (ymm); 3: AVX-512 (zmm0-31, and k0-7 of 16 bits); 4: AVX-512 with
// its BW extension (k0-7 of 64 bits). Elsewhere 1.
unsigned vector_mode();

// Puts the 16 bytes at block into every vector register there is (where
// vector_mode() is above 0): what a caller's own copy of a key may leave.
void fill_vector_registers(const uint8_t *block);

// A control: a call that leaves the key at key in a vector register.
void key_in_vector_register(const uint8_t *key, uint8_t *out);

#if defined(__x86_64__)
// Controls for what only a wider unit holds: the key in the upper half of
// ymm6 (AVX), whole in xmm21, or its first byte in k3 (AVX-512). In the
// trampoline's assembly.
extern "C" void key_in_upper_half(const uint8_t *key, uint8_t *out);
extern "C" void key_in_high_register(const uint8_t *key, uint8_t *out);
extern "C" void key_byte_in_mask_register(const uint8_t *key, uint8_t *out);
#endif

}  // namespace tarnel_test

#endif  // TARNEL_RESIDUE_CALL_H
