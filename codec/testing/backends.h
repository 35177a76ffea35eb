// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse and those of the
// decoders by name, for the tests that run each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

// The rows of the library's tables by name, for the tests, the bench and
// the fuzzer that run each one: the AES backends, the paths of
// tarnel_parse and those of each decoder, fastest first. Which of them
// this CPU runs, tarnel::available says.
// Each row of table as a Named: its number as the table's Id, its name.
template <typename Named, typename Id, typename Function, size_t kRows>
std::vector<Named> named(const tarnel::Path<Function> (&table)[kRows]) {
  std::vector<Named> all;
  for (size_t row = 0; row < kRows; ++row) {
    all.push_back({static_cast<Id>(row), table[row].name});
  }
  return all;
}

struct NamedBackend {
  tarnel::AesBackend backend;
  const char *name;
  bool runs_here() const { return tarnel::available(backend); }
};
inline const std::vector<NamedBackend> kBackends =
    named<NamedBackend, tarnel::AesBackend>(tarnel::kAesBackends);

// How GoogleTest shows a parameter.
inline void PrintTo(const NamedBackend &b, std::ostream *os) { *os << b.name; }

struct NamedPath {
  tarnel::ParsePath path;
  const char *name;
  bool runs_here() const { return tarnel::available(path); }
};
inline const std::vector<NamedPath> kPaths =
    named<NamedPath, tarnel::ParsePath>(tarnel::kParsePaths);

inline void PrintTo(const NamedPath &p, std::ostream *os) { *os << p.name; }

struct NamedDecodePath {
  tarnel::DecodePath path;
  const char *name;
};

// Each path of each decoder, its name the decoder's and the path's.
struct NamedDecoder {
  std::string name;
  tarnel::DecodePath path;
  tarnel::DecodeFunction (*of)(tarnel::DecodePath);
  const char *alphabet;
  bool runs_here() const { return tarnel::available(path); }
};
inline std::vector<NamedDecoder> named_decoders() {
  std::vector<NamedDecoder> all;
  for (const NamedDecodePath &p :
       named<NamedDecodePath, tarnel::DecodePath>(tarnel::kDecodePaths)) {
    all.push_back({std::string("Hex") + p.name, p.path, tarnel::hex_decoder, "0123456789abcdef"});
  }
  for (const NamedDecodePath &p :
       named<NamedDecodePath, tarnel::DecodePath>(tarnel::kDecodePaths)) {
    all.push_back(
        {std::string("Modhex") + p.name, p.path, tarnel::modhex_decoder, "cbdefghijklnrtuv"});
  }
  return all;
}
inline const std::vector<NamedDecoder> kDecoders = named_decoders();

inline void PrintTo(const NamedDecoder &d, std::ostream *os) { *os << d.name; }

// body(std::integral_constant<Id, id>{}) for each row id of Id's table, in
// order: for code that takes a row's number as a constant (a template
// argument).
template <typename Id, typename Body>
void for_each_row(Body body) {
  constexpr size_t kRows = std::extent_v<std::remove_reference_t<decltype(tarnel::table(Id{}))>>;
  [&]<size_t... kRow>(std::index_sequence<kRow...>) {
    (body(std::integral_constant<Id, static_cast<Id>(kRow)>{}), ...);
  }
  (std::make_index_sequence<kRows>{});
}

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
  __cpuid(0, eax, cpu.vendor_ebx, cpu.vendor_ecx, cpu.vendor_edx);
  const unsigned highest = eax;
  __cpuid(1, eax, ebx, cpu.leaf1_ecx, cpu.leaf1_edx);
  if (highest >= 7) {
    unsigned ecx = 0;
    unsigned edx = 0;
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
