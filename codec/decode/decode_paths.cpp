// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The decoders' paths: decode.h's baseline decoder, and on x86-64 the
// block decoders in front of it, with the choice for this CPU.
#include "decode_paths.h"

#include "cpu.h"
#include "decode.h"
#include "wipe.h"

#if defined(__x86_64__)
#include "decode_blocks.h"
#endif

namespace tarnel {
namespace {

template <typename Alphabet>
[[gnu::noinline]] void decode_baseline(uint8_t *dst, const char *text, size_t n) {
  decode_without_residue<Alphabet>(dst, text, n);
  clear_registers();
}

#if defined(__x86_64__)

// Whole blocks while 16 bytes are wanted and the next 32 characters hold
// no NUL, each tested before any of them is decoded; then finish. The NUL
// tests reveal only the text's length. The blocks are loaded into vector
// registers and decoded there: the general registers hold only addresses
// and lengths, which are public. Out of line, so that the blocks' own path
// saves no register.
constexpr size_t kBlockBytes = 16;

// The block decoder of each alphabet.
template <typename Alphabet>
struct BlockOf;
template <>
struct BlockOf<Hex> {
  using type = blocks::Hex;
};
template <>
struct BlockOf<Modhex> {
  using type = blocks::Modhex;
};

// After the blocks, the rest: a jump to the baseline decoder, which reads
// again from where the blocks stopped (a NUL there ends its reading) and
// clears the registers itself; or, with nothing left, the clearing of the
// vector registers alone.
// The baseline's code is SSE2's, whose clearing leaves the upper halves of
// ymm as they were: the AVX2 path clears those before it hands over,
// rather than count on the compiler's vzeroupper, which some tunings
// (-mtune=knl) and flags (-mno-vzeroupper, GCC below -O2) leave out.
template <typename Vector, bool kAvx = false>
[[gnu::always_inline]] inline void finish(uint8_t *dst, const char *text, size_t n, size_t done) {
  if (done < n) {
    decode_baseline<Vector>(dst + done, text + 2 * done, n - done);
  } else {
    clear_vector_registers<kAvx>();
  }
}

template <typename Vector>
[[gnu::target("ssse3")]] void decode_ssse3(uint8_t *dst, const char *text, size_t n) {
  using Block = typename BlockOf<Vector>::type;
  size_t done = 0;
  for (; n - done >= kBlockBytes && none_is_nul<2 * kBlockBytes>(text, 2 * done);
       done += kBlockBytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done),
                     blocks::decode_ssse3<Block>(text + 2 * done));
  }
  finish<Vector>(dst, text, n, done);
}

template <typename Vector>
[[gnu::target("avx2")]] void decode_avx2(uint8_t *dst, const char *text, size_t n) {
  using Block = typename BlockOf<Vector>::type;
  size_t done = 0;
  for (; n - done >= kBlockBytes && none_is_nul<2 * kBlockBytes>(text, 2 * done);
       done += kBlockBytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done),
                     blocks::decode_avx2<Block>(text + 2 * done));
  }
  if (done < n) {
    _mm256_zeroupper();
  }
  finish<Vector, kAfterAvx>(dst, text, n, done);
}

#else
// Never run: their rows need what no CPU of this target has.
template <typename Vector>
void decode_ssse3(uint8_t *, const char *, size_t) {
  __builtin_trap();
}
template <typename Vector>
void decode_avx2(uint8_t *, const char *, size_t) {
  __builtin_trap();
}
#endif

// What the baseline decoders burn after (decode.h): on 32-bit x86 alone.
#if defined(__i386__)
constexpr Decoders kBaselineUnburned = {decode_nibbles_outlined<Hex>,
                                        decode_nibbles_outlined<Modhex>};
#else
constexpr Decoders kBaselineUnburned = {};
#endif

}  // namespace

constexpr Path<Decoders> kDecodePaths[] = {
    {"Avx2", {decode_avx2<Hex>, decode_avx2<Modhex>}, needs_code(kX86_64, kCpuAvx2), 0},
    {"Ssse3", {decode_ssse3<Hex>, decode_ssse3<Modhex>}, needs_code(kX86_64, kCpuSsse3), 0},
    {"Baseline",
     {decode_baseline<Hex>, decode_baseline<Modhex>},
     0,
     0,
     kDecodeStackDepth,
     kBaselineUnburned},
};
static_assert(well_formed(kDecodePaths));
static_assert(row_is(kDecodePaths, DecodePath::kAvx2, "Avx2") &&
              row_is(kDecodePaths, DecodePath::kSsse3, "Ssse3") &&
              row_is(kDecodePaths, DecodePath::kBaseline, "Baseline"));

}  // namespace tarnel
