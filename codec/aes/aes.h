// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// One-block AES-128 decryption (the FIPS 197 inverse cipher) in constant
// flow, leaving nothing of the key behind. Internal to the library; tests
// reach it to run each backend.
#ifndef TARNEL_AES_H
#define TARNEL_AES_H

#include <cstddef>
#include <cstdint>

#include "cpu.h"
#include "paths.h"

namespace tarnel {

constexpr size_t kBlockSize = 16;  // bytes of one AES block
constexpr size_t kKeySize = 16;    // bytes of an AES-128 key

// Every AES backend, once, fastest first: its name, its cipher (declared
// below, in a file of its own), what it needs, the depth of stack that its
// wrapper burns after it, and whether the wrapper clears the SSE registers
// too. The backends' numbers and table (aes.cpp), tarnel_parse's rows that
// decode and then call each (parse_paths.h) and the tests follow it.
// - AesNi: x86's AES instructions (AES-NI), round keys in registers (but
//   on 32-bit x86, which has too few: those are burned).
// - Armv8: the ARMv8 Cryptography Extensions, round keys in registers.
// - Portable: BearSSL's bitsliced aes_ct64, its state in its frame.
#define TARNEL_AES_BACKENDS(X)                                                  \
  X(AesNi, aes_ni_decrypt, needs_code(kX86, kCpuAesNi), kAesNiStackDepth, true) \
  X(Armv8, armv8_decrypt, needs_code(kAarch64, kCpuArmv8Aes), 0, false)         \
  X(Portable, portable_decrypt, 0, kPortableStackDepth, false)

// The rows of kAesBackends.
// clang-format off
enum class AesBackend : unsigned char {
#define TARNEL_AES_NUMBER(name, ...) k##name,
  TARNEL_AES_BACKENDS(TARNEL_AES_NUMBER)
#undef TARNEL_AES_NUMBER
  kCount,  // not a row: how many there are, which sizes the table
};
// clang-format on

// Decrypts the kBlockSize bytes at in under the kKeySize bytes of key and
// writes kBlockSize bytes to out. out may be in or key (both are read
// before out is written); no other overlap. Before it returns, whatever the
// cipher left on the stack below the caller and in the registers that a
// call may clobber is overwritten.
using BlockFunction = void (*)(uint8_t *out, const uint8_t *in, const uint8_t *key);

// The backends, fastest first, each a BlockFunction with its wipes.
extern const Path<BlockFunction> kAesBackends[static_cast<size_t>(AesBackend::kCount)];

[[gnu::always_inline]] inline const auto &table(AesBackend) { return kAesBackends; }

// Decrypts with backend, which must be available: as BlockFunction.
[[gnu::always_inline]] inline void aes_decrypt_block(AesBackend backend, uint8_t *out,
                                                     const uint8_t *in, const uint8_t *key) {
  row(backend).function(out, in, key);
}

namespace aes_ni {
// The two forms of the AES-NI key schedule (aes_ni.h): AESKEYGENASSIST,
// fast on AMD's CPUs, or PSHUFB and AESENCLAST, fast on every other.
enum class Schedule : unsigned char { kKeygenAssist, kEnclast };
}  // namespace aes_ni

// The ciphers themselves, without the wipes; each in its own file, built
// for every target (a trap where the target lacks the instructions).
// Never inlined: the burn after each must start at its caller's stack
// pointer, below which the cipher's own frame lay.
#define TARNEL_AES_CIPHER(name, cipher, ...) \
  [[gnu::noinline]] void cipher(uint8_t *out, const uint8_t *in, const uint8_t *key);
TARNEL_AES_BACKENDS(TARNEL_AES_CIPHER)
#undef TARNEL_AES_CIPHER

}  // namespace tarnel

#endif  // TARNEL_AES_H
