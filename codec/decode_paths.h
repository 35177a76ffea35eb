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

// The rows of kHexDecoders and kModhexDecoders.
enum class DecodePath : unsigned char {
  // x86-64: whole blocks of 32 characters with the block decoders, the
  // rest (and a text that ends inside a block) with kBaseline's.
  kAvx2,
  kSsse3,
  // Every CPU of the target: decode.h's decoder for it (SSE2 on x86-64,
  // NEON on aarch64, the 64-bit lanes elsewhere).
  kBaseline,
};
constexpr size_t kDecodePathCount = 3;

// The decoders' signature and contract (tarnel.h). Each clears the
// registers before it returns.
using DecodeFunction = void (*)(uint8_t *dst, const char *text, size_t n);

// The paths of each decoder, fastest first: AVX2, SSSE3, the baseline;
// the same rows in both.
extern const Path<DecodeFunction> kHexDecoders[kDecodePathCount];
extern const Path<DecodeFunction> kModhexDecoders[kDecodePathCount];

// The rows are the same in both tables: the hex one stands for both.
inline const auto &table(DecodePath) { return kHexDecoders; }

// The hex and the ModHex decoder of path, which must be available.
inline DecodeFunction hex_decoder(DecodePath path) {
  return kHexDecoders[static_cast<size_t>(path)].function;
}
inline DecodeFunction modhex_decoder(DecodePath path) {
  return kModhexDecoders[static_cast<size_t>(path)].function;
}

}  // namespace tarnel

#endif  // TARNEL_DECODE_PATHS_H
