// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_parse can run, and the one this CPU gets. Internal to
// the library; tests reach it to run each path.
#ifndef TARNEL_PARSE_PATHS_H
#define TARNEL_PARSE_PATHS_H

#include <cstdint>

namespace tarnel {

enum class ParsePath : unsigned char {
  // Decode the token (decode.h), then decrypt with one AES backend.
  kPortable = 1,
  kArmv8 = 2,
  kAesNi = 3,  // and the fused paths' way with a token shorter than 32
  // x86-64 with AES-NI, fused: the round keys first, then the token's NUL
  // test, its decoding in the vector registers that the round keys leave
  // free, the decryption and the clearing. The decoder and the key
  // schedule each come in two forms.
  kSsse3Assist = 4,   // SSSE3 decoder, AESKEYGENASSIST schedule
  kSsse3Enclast = 5,  // SSSE3 decoder, PSHUFB + AESENCLAST schedule
  kAvx2Assist = 6,
  kAvx2Enclast = 7,
};

// Whether this CPU can run path.
bool parse_path_available(ParsePath path);

// The same, and the choice below, for a CPU with the features given
// (cpu.h's bits).
bool parse_path_runs(ParsePath path, unsigned features);
ParsePath parse_path_for(unsigned features);

// The fastest path on this CPU: fused where it has AES-NI on x86-64, with
// the AVX2 decoder where it has AVX2, and the schedule that its vendor
// runs fastest (AESKEYGENASSIST on AMD's, PSHUFB + AESENCLAST elsewhere);
// else the AES backend's own. Asked once per process (cpu.h).
ParsePath parse_default_path();

// tarnel_parse's signature and contract.
using ParseFunction = void (*)(const char *token, const uint8_t *key, uint8_t *dst);

// The function of path, which must be available.
ParseFunction parse_function(ParsePath path);

// tarnel_parse on path, which must be available.
void parse_with(ParsePath path, const char *token, const uint8_t *key, uint8_t *dst);

// The function of a fused path, in parse_aes_ni.cpp.
ParseFunction fused_parse_function(ParsePath path);

}  // namespace tarnel

#endif  // TARNEL_PARSE_PATHS_H
