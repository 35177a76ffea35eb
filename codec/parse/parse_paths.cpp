// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The table of tarnel_parse's paths.
#include "parse_paths.h"

namespace tarnel {
namespace {

using aes_ni::Schedule;

// The fused paths' code exists on x86-64 alone.
constexpr unsigned kFused = needs_code(kX86_64, kCpuAesNi);

}  // namespace

// Row order is both the enumerator order of ParsePath and the order of preference. The last field
// steers the choice between schedules: an AVX2 CPU with AES-NI takes Avx2Assist if it is AMD's,
// otherwise Avx2Enclast.
constexpr Path<ParseFunction> kParsePaths[] = {
    {"Avx2Assist", parse_avx2<Schedule::kKeygenAssist>, kFused | kCpuAvx2, kCpuAmd},
    {"Avx2Enclast", parse_avx2<Schedule::kEnclast>, kFused | kCpuAvx2, 0},
    {"Ssse3Assist", parse_ssse3<Schedule::kKeygenAssist>, kFused, kCpuAmd},
    {"Ssse3Enclast", parse_ssse3<Schedule::kEnclast>, kFused, 0},
#define TARNEL_DECODE_THEN_ROW(name, cipher, needs, ...) \
  {"DecodeThen" #name, parse_decoded<AesBackend::k##name>, needs, 0},
    TARNEL_AES_BACKENDS(TARNEL_DECODE_THEN_ROW)
#undef TARNEL_DECODE_THEN_ROW
};
static_assert(well_formed(kParsePaths));
// Only the four handwritten rows need pinning to their enumerators; the DecodeThen rows and their
// enumerators both expand from TARNEL_AES_BACKENDS, so they stay in step.
static_assert(row_is(kParsePaths, ParsePath::kAvx2Assist, "Avx2Assist") &&
              row_is(kParsePaths, ParsePath::kAvx2Enclast, "Avx2Enclast") &&
              row_is(kParsePaths, ParsePath::kSsse3Assist, "Ssse3Assist") &&
              row_is(kParsePaths, ParsePath::kSsse3Enclast, "Ssse3Enclast"));

}  // namespace tarnel
