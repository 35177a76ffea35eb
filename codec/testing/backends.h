// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse, of the decoders,
// of the checksum and of tarnel_verify by name, for the tests that run
// each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <cstddef>
#include <iterator>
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
#include "crc16_paths.h"
#include "decode_paths.h"
#include "parse_paths.h"
#include "verify.h"

namespace tarnel_test {

// A row of one of the library's tables as every harness reads it (the
// tests, residue and constant flow, the fuzzer, the bench): which row, its
// name, and whether this CPU runs it. Each harness adapts id to its own
// shape of call; GoogleTest names a parameterised test after the row.
template <typename Id>
struct Row {
  Id id;
  std::string name;
  bool runs_here() const { return tarnel::available(id); }
};

// How GoogleTest shows any row of these (a Row, a DecoderRow): by its
// name, never as the bytes of the object, which hold addresses that
// differ from run to run.
template <typename AnyRow>
requires requires(const AnyRow &row) { row.name; }
void PrintTo(const AnyRow &row, std::ostream *os) { *os << row.name; }

// The rows of Id's table, in order, each name after prefix.
template <typename Id>
std::vector<Row<Id>> rows_of(const std::string &prefix = "") {
  const auto &table = tarnel::table(Id{});
  std::vector<Row<Id>> all;
  for (size_t row = 0; row < std::size(table); ++row) {
    all.push_back({static_cast<Id>(row), prefix + table[row].name});
  }
  return all;
}

inline const std::vector<Row<tarnel::AesBackend>> kBackends = rows_of<tarnel::AesBackend>();
inline const std::vector<Row<tarnel::ParsePath>> kPaths = rows_of<tarnel::ParsePath>();
inline const std::vector<Row<tarnel::Crc16Path>> kCrc16Paths = rows_of<tarnel::Crc16Path>();
inline const std::vector<Row<tarnel::VerifyPath>> kVerifyPaths = rows_of<tarnel::VerifyPath>();

// Each path of each decoder, named after both: a row of the decode table
// with the decoder's function and alphabet.
struct DecoderRow : Row<tarnel::DecodePath> {
  tarnel::DecodeFunction (*of)(tarnel::DecodePath);
  const char *alphabet;
  tarnel::DecodeFunction decoder() const { return of(id); }
};
inline std::vector<DecoderRow> decoder_rows() {
  std::vector<DecoderRow> all;
  for (const Row<tarnel::DecodePath> &row : rows_of<tarnel::DecodePath>("Hex")) {
    all.push_back({row, tarnel::hex_decoder, "0123456789abcdef"});
  }
  for (const Row<tarnel::DecodePath> &row : rows_of<tarnel::DecodePath>("Modhex")) {
    all.push_back({row, tarnel::modhex_decoder, "cbdefghijklnrtuv"});
  }
  return all;
}
inline const std::vector<DecoderRow> kDecoders = decoder_rows();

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
