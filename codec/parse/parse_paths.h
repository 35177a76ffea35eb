// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_parse can run, and the one this CPU gets. Internal to
// the library; tests reach it to run each path.
#ifndef TARNEL_PARSE_PATHS_H
#define TARNEL_PARSE_PATHS_H

#include <cstddef>
#include <cstdint>

#include "aes.h"
#include "cpu.h"
#include "paths.h"

namespace tarnel {

// The rows of kParsePaths.
// clang-format off
enum class ParsePath : unsigned char {
  // x86-64 with AES-NI, fused: the round keys first, then the token's NUL
  // test, its decoding in the vector registers that the round keys leave
  // free, the decryption and the clearing. The decoder and the key
  // schedule each come in two forms.
  kAvx2Assist,    // AVX2 decoder, AESKEYGENASSIST schedule
  kAvx2Enclast,   // AVX2 decoder, PSHUFB + AESENCLAST schedule
  kSsse3Assist,   // SSSE3 decoder, AESKEYGENASSIST schedule
  kSsse3Enclast,  // SSSE3 decoder, PSHUFB + AESENCLAST schedule
  // Decode the token (decode.h), then decrypt with one AES backend: a row
  // for each, in the backends' order, named DecodeThen and its name
  // (kDecodeThenAesNi is also the fused paths' way with a token shorter
  // than 32 characters).
#define TARNEL_DECODE_THEN_NUMBER(name, ...) kDecodeThen##name,
  TARNEL_AES_BACKENDS(TARNEL_DECODE_THEN_NUMBER)
#undef TARNEL_DECODE_THEN_NUMBER
  kCount,  // not a row: how many there are, which sizes the table
};
// clang-format on

// tarnel_parse's signature and contract.
using ParseFunction = void (*)(const char *token, const uint8_t *key, uint8_t *dst);

// The paths, fastest first: fused where the CPU has AES-NI on x86-64, with
// the AVX2 decoder where it has AVX2, and the schedule that its vendor
// runs fastest (AESKEYGENASSIST on AMD's, PSHUFB + AESENCLAST elsewhere);
// else the AES backend's own.
extern const Path<ParseFunction> kParsePaths[static_cast<size_t>(ParsePath::kCount)];

[[gnu::always_inline]] inline const auto &table(ParsePath) { return kParsePaths; }

// tarnel_parse on path, which must be available.
[[gnu::always_inline]] inline void parse_with(ParsePath path, const char *token, const uint8_t *key,
                                              uint8_t *dst) {
  row(path).function(token, key, dst);
}

// The paths themselves. The fused ones (parse_aes_ni.cpp), a trap where
// the target has no AES-NI code for them; declared with the instructions
// their definitions are built for, which a declaration must repeat.
template <aes_ni::Schedule kSchedule>
TARNEL_X86_64_TARGET("aes,ssse3")
void parse_ssse3(const char *token, const uint8_t *key, uint8_t *dst);
template <aes_ni::Schedule kSchedule>
TARNEL_X86_64_TARGET("aes,avx2")
void parse_avx2(const char *token, const uint8_t *key, uint8_t *dst);
// The token decoded, then decrypted by backend (parse_decoded.cpp):
template <AesBackend kBackend>
void parse_decoded(const char *token, const uint8_t *key, uint8_t *dst);

}  // namespace tarnel

#endif  // TARNEL_PARSE_PATHS_H
