// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse and those of the
// decoders by name, for the tests that run each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <ostream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <sys/auxv.h>
#endif

#include "aes.h"
#include "cpu.h"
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

// Every path of the decoders, each alphabet, from the slowest to the
// fastest; which this CPU runs,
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

// The features of this CPU, read here apart from the library's probe
// (CPUID and XGETBV on x86, AT_HWCAP on aarch64) and decoded by the
// library's decoding, which CpuFeatures.* check on their own. Not the
// compiler's __builtin_cpu_supports: GCC 12's and clang 14's report no
// feature at all on some vendors' CPUs (Hygon's, Zhaoxin's, VIA's).
inline unsigned this_cpu_features() {
#if defined(__x86_64__) || defined(__i386__)
  tarnel::X86Cpuid cpu{};
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  __cpuid(0, eax, cpu.vendor_ebx, cpu.vendor_ecx, cpu.vendor_edx);
  const unsigned highest = eax;
  __cpuid(1, eax, ebx, cpu.leaf1_ecx, cpu.leaf1_edx);
  if (highest >= 7) {
    __cpuid_count(7, 0, eax, cpu.leaf7_ebx, ecx, edx);
  }
  if ((cpu.leaf1_ecx & (1U << 27)) != 0) {  // OSXSAVE
    unsigned high = 0;
    asm volatile("xgetbv" : "=a"(cpu.xcr0), "=d"(high) : "c"(0));
  }
  return tarnel::x86_features(cpu);
#elif defined(__aarch64__)
  return tarnel::armv8_features(getauxval(AT_HWCAP));
#else
  return 0;
#endif
}

}  // namespace tarnel_test

#endif  // TARNEL_BACKENDS_H
