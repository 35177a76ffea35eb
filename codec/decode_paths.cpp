// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The decoders' paths: the vector decoder of decode.h, and on x86-64 the
// block decoders in front of it, with the choice for this CPU.
#include "decode_paths.h"

#include "cpu.h"
#include "decode.h"
#include "wipe.h"

#if defined(__x86_64__)
#include "decode_avx2.h"
#include "decode_ssse3.h"
#endif

namespace tarnel {
namespace {

template <typename Alphabet>
[[gnu::noinline]] void decode_vector(uint8_t *dst, const char *text, size_t n) {
  decode_without_residue<Alphabet>(dst, text, n);
  clear_registers();
}

#if defined(__x86_64__)

// Whole blocks while 16 bytes are wanted and the next 32 characters hold
// no NUL, each tested before any of them is decoded; then, for the rest,
// a jump to the vector decoder, which reads again from where the blocks
// stopped (a NUL there ends its reading) and clears the registers itself.
// Out of line, so that the blocks' own path saves no register. The NUL
// tests reveal only the text's length. The blocks are loaded into vector
// registers and decoded there: after them only those need clearing (the
// residue test compares the general ones too). A macro, as each path must be
// built for its own target.
constexpr size_t kBlockBytes = 16;
#define TARNEL_DECODE_BLOCKS(Vector, decode_block)                                            \
  size_t done = 0;                                                                            \
  while (n - done >= kBlockBytes && none_is_nul<2 * kBlockBytes>(text, 2 * done)) {           \
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done), decode_block(text + 2 * done)); \
    done += kBlockBytes;                                                                      \
  }                                                                                           \
  if (done < n) {                                                                             \
    decode_vector<Vector>(dst + done, text + 2 * done, n - done);                             \
    return;                                                                                   \
  }

template <typename Vector, typename Block>
[[gnu::target("ssse3")]] void decode_ssse3(uint8_t *dst, const char *text, size_t n) {
  TARNEL_DECODE_BLOCKS(Vector, blocks::decode_ssse3<Block>)
  clear_vector_registers();
}

template <typename Vector, typename Block>
[[gnu::target("avx2")]] void decode_avx2(uint8_t *dst, const char *text, size_t n) {
  TARNEL_DECODE_BLOCKS(Vector, blocks::decode_avx2<Block>)
  clear_vector_registers_avx();
}

#undef TARNEL_DECODE_BLOCKS

constexpr bool kBlocksTarget = true;
#else
constexpr bool kBlocksTarget = false;
#endif

template <typename Vector, typename Block128, typename Block256>
DecodeFunction decoder(DecodePath path) {
  // The path is public (it follows the CPU), so branching on it is safe.
  switch (path) {
#if defined(__x86_64__)
    case DecodePath::kSsse3:
      return decode_ssse3<Vector, Block128>;
    case DecodePath::kAvx2:
      return decode_avx2<Vector, Block256>;
#endif
    default:
      return decode_vector<Vector>;
  }
}

}  // namespace

bool decode_path_available(DecodePath path) { return decode_path_runs(path, cpu_features()); }

DecodePath decode_default_path() { return decode_path_for(cpu_features()); }

bool decode_path_runs(DecodePath path, unsigned features) {
  switch (path) {
    case DecodePath::kVector:
      return true;
    case DecodePath::kSsse3:
      return kBlocksTarget && (features & kCpuSsse3) != 0;
    case DecodePath::kAvx2:
      return kBlocksTarget && (features & kCpuAvx2) != 0;
  }
  return false;
}

DecodePath decode_path_for(unsigned features) {
  if (decode_path_runs(DecodePath::kAvx2, features)) {
    return DecodePath::kAvx2;
  }
  if (decode_path_runs(DecodePath::kSsse3, features)) {
    return DecodePath::kSsse3;
  }
  return DecodePath::kVector;
}

#if defined(__x86_64__)
DecodeFunction hex_decoder(DecodePath path) {
  return decoder<Hex, blocks::Hex, blocks::Hex256>(path);
}
DecodeFunction modhex_decoder(DecodePath path) {
  return decoder<Modhex, blocks::Modhex, blocks::Modhex256>(path);
}
#else
DecodeFunction hex_decoder(DecodePath path) { return decoder<Hex, void, void>(path); }
DecodeFunction modhex_decoder(DecodePath path) { return decoder<Modhex, void, void>(path); }
#endif

}  // namespace tarnel
