// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends, the paths of tarnel_parse, of the decoders,
// of the checksum and of tarnel_verify by name, for the tests that run
// each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <cstddef>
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

// Why row id of its table does not run here: its target has no code for
// it (it needs kCpuNever), or this CPU lacks what it needs.
template <typename Id>
std::string why_row_not_here(Id id) {
  const std::string name = tarnel::row(id).name;
  return (tarnel::row(id).needs & tarnel::kCpuNever) != 0 ? "this build has no code for " + name
                                                          : "this CPU cannot run " + name;
}

// A row as a test calls it: an operation's public function (row 0) or one
// of its paths, by name, with whether this CPU runs it and, where not,
// why; and, for a decoder, the alphabet of its text.
template <typename Function>
struct Callable {
  std::string name;
  Function call;
  bool here;
  std::string why;
  const char *alphabet = nullptr;
  bool runs_here() const { return here; }
};
template <typename Function>
std::string why_not_here(const Callable<Function> &row) {
  return row.why;
}

// The public function, named name, then each row of Id's table (named
// prefix and the row's name), its function of(id).
template <typename Id, typename Function, typename Of>
std::vector<Callable<Function>> callable_rows(const std::string &name, Function public_function,
                                              Of of, const std::string &prefix = "",
                                              const char *alphabet = nullptr) {
  std::vector<Callable<Function>> all = {{name, public_function, true, "", alphabet}};
  for (const Row<Id> &row : rows_of<Id>(prefix)) {
    all.push_back({row.name, of(row.id), row.runs_here(), why_row_not_here(row.id), alphabet});
  }
  return all;
}
template <typename Id>
auto function_of(Id id) {
  return tarnel::row(id).function;
}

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
