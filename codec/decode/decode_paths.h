// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_hex_decode and tarnel_modhex_decode can run, and the one
// this CPU gets. Internal to the library; tests reach it to run each path.
#ifndef TARNEL_DECODE_PATHS_H
#define TARNEL_DECODE_PATHS_H

#include <cstddef>
#include <cstdint>

#include "cpu.h"
#include "paths.h"

namespace tarnel {

// The rows of kDecodePaths.
enum class DecodePath : unsigned char {
  // x86-64: whole blocks of 32 characters with the block decoders, the
  // rest (and a text that ends inside a block) with kBaseline's.
  kAvx2,
  kSsse3,
  // Every CPU of the target: decode.h's decoder for it (SSE2 on x86-64,
  // NEON on aarch64, the 64-bit lanes elsewhere).
  kBaseline,
  kCount,  // not a row: how many there are, which sizes the table
};

// The decoders' signature and contract (tarnel.h). Each clears the
// registers before it returns.
using DecodeFunction = void (*)(uint8_t *dst, const char *text, size_t n);

// What a path runs: its hex decoder and its ModHex decoder.
struct Decoders {
  DecodeFunction hex;
  DecodeFunction modhex;
};

// The paths of both decoders, fastest first: AVX2, SSSE3, the baseline.
extern const Path<Decoders> kDecodePaths[static_cast<size_t>(DecodePath::kCount)];

[[gnu::always_inline]] inline const auto &table(DecodePath) { return kDecodePaths; }

// The hex and the ModHex decoder of path, which must be available.
[[gnu::always_inline]] inline DecodeFunction hex_decoder(DecodePath path) {
  return row(path).function.hex;
}
[[gnu::always_inline]] inline DecodeFunction modhex_decoder(DecodePath path) {
  return row(path).function.modhex;
}

}  // namespace tarnel

#endif  // TARNEL_DECODE_PATHS_H
