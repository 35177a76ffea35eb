// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse and those of the
// decoders by name, for the tests that run each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <ostream>

#include "aes.h"
#include "decode_paths.h"
#include "parse_paths.h"

namespace tarnel_test {

// Every AES backend the library has, and a name for each; which of them
// this CPU runs, tarnel::aes_backend_available says.
struct NamedBackend {
  tarnel::AesBackend backend;
  const char *name;
};
constexpr NamedBackend kBackends[] = {{tarnel::AesBackend::kAesNi, "AesNi"},
                                      {tarnel::AesBackend::kArmv8, "Armv8"},
                                      {tarnel::AesBackend::kPortable, "Portable"}};

// How GoogleTest shows a backend parameter.
inline void PrintTo(const NamedBackend &b, std::ostream *os) { *os << b.name; }

// Every path of tarnel_parse; which this CPU runs, tarnel::parse_path_available says.
struct NamedPath {
  tarnel::ParsePath path;
  const char *name;
};
constexpr NamedPath kPaths[] = {{tarnel::ParsePath::kPortable, "Portable"},
                                {tarnel::ParsePath::kArmv8, "Armv8"},
                                {tarnel::ParsePath::kAesNi, "AesNi"},
                                {tarnel::ParsePath::kSsse3Assist, "Ssse3Assist"},
                                {tarnel::ParsePath::kSsse3Enclast, "Ssse3Enclast"},
                                {tarnel::ParsePath::kAvx2Assist, "Avx2Assist"},
                                {tarnel::ParsePath::kAvx2Enclast, "Avx2Enclast"}};

inline void PrintTo(const NamedPath &p, std::ostream *os) { *os << p.name; }

// Every path of the decoders, each alphabet; which this CPU runs,
// tarnel::decode_path_available says.
struct NamedDecoder {
  const char *name;
  tarnel::DecodePath path;
  tarnel::DecodeFunction (*of)(tarnel::DecodePath);
  const char *alphabet;
};
constexpr NamedDecoder kDecoders[] = {
    {"HexVector", tarnel::DecodePath::kVector, tarnel::hex_decoder, "0123456789abcdef"},
    {"HexSsse3", tarnel::DecodePath::kSsse3, tarnel::hex_decoder, "0123456789abcdef"},
    {"HexAvx2", tarnel::DecodePath::kAvx2, tarnel::hex_decoder, "0123456789abcdef"},
    {"ModhexVector", tarnel::DecodePath::kVector, tarnel::modhex_decoder, "cbdefghijklnrtuv"},
    {"ModhexSsse3", tarnel::DecodePath::kSsse3, tarnel::modhex_decoder, "cbdefghijklnrtuv"},
    {"ModhexAvx2", tarnel::DecodePath::kAvx2, tarnel::modhex_decoder, "cbdefghijklnrtuv"}};

inline void PrintTo(const NamedDecoder &d, std::ostream *os) { *os << d.name; }

}  // namespace tarnel_test

#endif  // TARNEL_BACKENDS_H
