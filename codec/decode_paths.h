// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_hex_decode and tarnel_modhex_decode can run, and the one
// this CPU gets. Internal to the library; tests reach it to run each path.
#ifndef TARNEL_DECODE_PATHS_H
#define TARNEL_DECODE_PATHS_H

#include <cstddef>
#include <cstdint>

namespace tarnel {

enum class DecodePath : unsigned char {
  kVector = 1,  // decode.h's choice for the target: SSE2, NEON or the lane decoder
  // x86-64: whole blocks of 32 characters with the block decoders, the
  // rest (and a text that ends inside a block) with kVector's.
  kSsse3 = 2,
  kAvx2 = 3,
};

// Whether this CPU can run path.
bool decode_path_available(DecodePath path);

// The same, and the choice below, for a CPU with the features given
// (cpu.h's bits).
bool decode_path_runs(DecodePath path, unsigned features);
DecodePath decode_path_for(unsigned features);

// The fastest path on this CPU: AVX2, SSSE3 or the vector decoder. Asked
// once per process (cpu.h).
DecodePath decode_default_path();

// The decoders' signature and contract (tarnel.h).
using DecodeFunction = void (*)(uint8_t *dst, const char *text, size_t n);

// The hex and the ModHex decoder of path, which must be available. Each
// clears the registers before it returns.
DecodeFunction hex_decoder(DecodePath path);
DecodeFunction modhex_decoder(DecodePath path);

}  // namespace tarnel

#endif  // TARNEL_DECODE_PATHS_H
