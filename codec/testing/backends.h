// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse, of the decoders,
// of the checksum and of tarnel_verify by name, for the tests that run
// each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "aes.h"
#include "cpu.h"
#include "crc16_paths.h"
#include "decode_paths.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"
#include "verify.h"

namespace tarnel_test {

// Why row id of its table does not run here: its target has no code for
// it (it needs kCpuNever), or this CPU lacks what it needs.
template <typename Id>
std::string why_row_not_here(Id id) {
  const std::string name = tarnel::row(id).name;
  return (tarnel::row(id).needs & tarnel::kCpuNever) != 0 ? "this build has no code for " + name
                                                          : "this CPU cannot run " + name;
}

// A row as every harness reads it (the tests, residue and constant flow,
// the guard pages, the fuzzer): an operation's public function or one of
// the paths of its table, by name, with whether this CPU runs it and,
// where not, why; and, for a decoder, the alphabet of its text.
// GoogleTest names a parameterised test after the row.
template <typename Function>
struct Callable {
  std::string name;
  Function call;
  bool here;
  std::string why;
  const char *alphabet = nullptr;
  bool path = false;  // a row of the table, not the public function
  bool runs_here() const { return here; }
};
// One list of them, as the harnesses take each table's.
template <typename Function>
using Rows = std::vector<Callable<Function>>;

// How GoogleTest shows any row (a Callable, a test's own case): by its
// name, never as the bytes of the object, which hold addresses that
// differ from run to run.
template <typename AnyRow>
requires requires(const AnyRow &row) { row.name; }
void PrintTo(const AnyRow &row, std::ostream *os) { *os << row.name; }

// Each row of Id's table, named prefix and the row's name, its function
// the row's own.
template <typename Id>
auto table_rows(const std::string &prefix = "", const char *alphabet = nullptr) {
  using Function = decltype(tarnel::row(Id{}).function);
  const auto &table = tarnel::table(Id{});
  std::vector<Callable<Function>> all;
  for (size_t row = 0; row < std::size(table); ++row) {
    const Id id = static_cast<Id>(row);
    all.push_back({prefix + table[row].name, table[row].function, tarnel::available(id),
                   why_row_not_here(id), alphabet, true});
  }
  return all;
}

// The public function, named name, as row 0, then each row of Id's table
// (named prefix and the row's name), its function of(the row's own).
template <typename Id, typename Function, typename Of>
std::vector<Callable<Function>> callable_rows(const std::string &name, Function public_function,
                                              Of of, const std::string &prefix = "",
                                              const char *alphabet = nullptr) {
  std::vector<Callable<Function>> all = {{name, public_function, true, "", alphabet, false}};
  for (const auto &row : table_rows<Id>(prefix, alphabet)) {
    all.push_back({row.name, of(row.call), row.here, row.why, alphabet, true});
  }
  return all;
}
template <typename Id, typename Function>
std::vector<Callable<Function>> callable_rows(const std::string &name, Function public_function) {
  return callable_rows<Id>(name, public_function, [](Function f) { return f; });
}

// Every harness's rows: the AES backends (which have no public function
// of their own), then each operation's public function and its paths.
inline const auto kBackends = table_rows<tarnel::AesBackend>();
inline const auto kParse = callable_rows<tarnel::ParsePath>("tarnel_parse", tarnel_parse);
inline const auto kCrc16 = callable_rows<tarnel::Crc16Path>("tarnel_crc16", tarnel_crc16);
inline const auto kVerify = callable_rows<tarnel::VerifyPath>("tarnel_verify", tarnel_verify);
// Each decoder, its public function and then its paths, and both.
inline const auto kHexDecoders = callable_rows<tarnel::DecodePath>(
    "Hex", Decoder{tarnel_hex_decode}, [](tarnel::Decoders d) { return d.hex; }, "Hex",
    kHexAlphabet);
inline const auto kModhexDecoders = callable_rows<tarnel::DecodePath>(
    "Modhex", Decoder{tarnel_modhex_decode}, [](tarnel::Decoders d) { return d.modhex; }, "Modhex",
    kModhexAlphabet);
inline const std::vector<Callable<Decoder>> kDecoders = [] {
  auto all = kHexDecoders;
  all.insert(all.end(), kModhexDecoders.begin(), kModhexDecoders.end());
  return all;
}();

// Every table of paths, once, by the type of its rows' numbers: the typed
// tests take their types and names from here.
#define TARNEL_TEST_EACH_TABLE(X) \
  X(AesBackend) X(ParsePath) X(DecodePath) X(Crc16Path) X(VerifyPath)

template <typename... Ids>
struct TableTypes {
  template <template <typename...> class List>
  using as = List<Ids...>;
};
#define TARNEL_TEST_TABLE_TYPE(name) , tarnel::name
template <typename, typename... Ids>
struct DropFirst {
  using type = TableTypes<Ids...>;
};
using Tables = DropFirst<void TARNEL_TEST_EACH_TABLE(TARNEL_TEST_TABLE_TYPE)>::type;
#undef TARNEL_TEST_TABLE_TYPE

// The name of Id's table, as the list spells it.
template <typename Id>
std::string table_name() {
#define TARNEL_TEST_TABLE_NAME(name)                \
  if constexpr (std::is_same_v<Id, tarnel::name>) { \
    return #name;                                   \
  }
  TARNEL_TEST_EACH_TABLE(TARNEL_TEST_TABLE_NAME)
#undef TARNEL_TEST_TABLE_NAME
  return "";
}

// The harnesses' rows of each table, found from the type of its rows'
// numbers: a table with none does not compile in for_each_table.
inline const auto &callables(tarnel::AesBackend) { return kBackends; }
inline const auto &callables(tarnel::ParsePath) { return kParse; }
inline const auto &callables(tarnel::DecodePath) { return kDecoders; }
inline const auto &callables(tarnel::Crc16Path) { return kCrc16; }
inline const auto &callables(tarnel::VerifyPath) { return kVerify; }

// body(rows) for the rows of each table of the list, in its order: body
// overloaded on the rows' function types, one for each table's, so that a
// harness without one for a new table does not compile.
template <typename Body>
void for_each_table(Body body) {
  [&]<typename... Ids>(TableTypes<Ids...>) { (body(callables(Ids{})), ...); }(Tables{});
}

// One callable of several lambdas, each taking its own rows: for
// for_each_table.
template <typename... Lambdas>
struct Overloaded : Lambdas... {
  using Lambdas::operator()...;
};
template <typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

// For a harness that runs each row through a function of its own shape,
// which can take nothing of the row (residue's trampoline, the bench's
// timer): Of::at<kRow>, which runs row kRow of a list, for each row that
// a list may have. adapter(rows, row) is Of's for that row, and stops the
// program where the list has outgrown them.
constexpr size_t kMostRows = 16;
template <typename Of, size_t... kRow>
constexpr auto adapters_of(std::index_sequence<kRow...>) {
  return std::array{Of::template at<kRow>...};
}
template <typename Of, typename Rows>
auto adapter(const Rows &rows, size_t row) {
  static constexpr auto kAdapters = adapters_of<Of>(std::make_index_sequence<kMostRows>{});
  if (rows.size() > kMostRows) {
    std::fprintf(stderr, "%zu rows, more than the %zu adapters (backends.h)\n", rows.size(),
                 kMostRows);
    std::abort();
  }
  return kAdapters[row];
}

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

// The features of this CPU as the kernel reads them, apart from the
// library's probe and its decoding: the flags of /proc/cpuinfo (x86: its
// vendor_id and flags, where the kernel lists avx2 only where it saves
// the ymm registers; aarch64: its Features). None where that file is not
// this CPU's: under qemu-user it is the host's (qemu-user run by name is
// the process, so its /proc/self/comm; an aarch64 program run through
// binfmt_misc reads an x86 host's file, which has no Features). Every
// other target has no feature of cpu.h's.
inline std::optional<unsigned> kernel_features() {
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
#if defined(__aarch64__)
  const std::string key = "Features";
#else
  const std::string key = "flags";
#endif
  std::string comm;
  std::getline(std::ifstream("/proc/self/comm"), comm);
  if (comm.rfind("qemu-", 0) == 0) {
    return std::nullopt;
  }
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  std::string vendor;
  std::set<std::string> flags;
  bool found = false;
  while (!found && std::getline(cpuinfo, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    std::string name = line.substr(0, colon);
    name.erase(name.find_last_not_of(" \t") + 1);
    std::istringstream words(line.substr(colon + 1));
    if (name == "vendor_id") {
      words >> vendor;
    } else if (name == key) {
      for (std::string word; words >> word;) {
        flags.insert(word);
      }
      found = true;
    }
  }
  if (!found) {
    return std::nullopt;
  }
  const auto has = [&flags](const char *flag) { return flags.count(flag) != 0; };
  unsigned features = 0;
#if defined(__aarch64__)
  features |= has("aes") ? tarnel::kCpuArmv8Aes : 0U;
  features |= has("pmull") ? tarnel::kCpuArmv8Pmull : 0U;
#else
  const bool ssse3 = has("ssse3") && has("sse2");
  features |= vendor == "AuthenticAMD" || vendor == "HygonGenuine" ? tarnel::kCpuAmd : 0U;
  features |= ssse3 ? tarnel::kCpuSsse3 : 0U;
  features |= ssse3 && has("aes") ? tarnel::kCpuAesNi : 0U;
  features |= ssse3 && has("pclmulqdq") ? tarnel::kCpuPclmul : 0U;
  features |= ssse3 && has("avx2") ? tarnel::kCpuAvx2 : 0U;
#endif
  return features;
#else
  return 0U;
#endif
}

}  // namespace tarnel_test

#endif  // TARNEL_BACKENDS_H
