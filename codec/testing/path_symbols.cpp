// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Prints every function of every row of the library's tables, with the
// row's facts, for the disassembly checks (list_symbols.sh turns this
// into the symbols' names): one line a function,
//   TABLE ROW ROLE NEEDS PREFERS BURN OFFSET
// tab-separated. ROLE is "function", or "unburned" for the work whose
// frames the row's function burns; NEEDS and PREFERS name cpu.h's bits
// ("-" for none, "never" where the target has no code for the row); BURN
// is the depth the row burns; OFFSET is the function's address less that
// of path_symbols_anchor, in bytes, in decimal. More lines name what the
// tables do not hold: the functions of the rows whose frames hold only
// public values ("public_spills", kPublicSpills), the burner, which a
// row's code may call (its loop runs on a public count), and
// tarnel_verify's verdict, which the chosen paths' row calls and whose
// frame it burns.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "verify.h"
#include "wipe.h"

extern "C" void path_symbols_anchor();
extern "C" [[gnu::noinline, gnu::used]] void path_symbols_anchor() { asm volatile(""); }

namespace {

struct Feature {
  unsigned bit;
  const char *name;
};
constexpr Feature kFeatures[] = {
    {tarnel::kCpuAesNi, "aesni"},      {tarnel::kCpuAvx2, "avx2"},
    {tarnel::kCpuAmd, "amd"},          {tarnel::kCpuArmv8Aes, "armv8aes"},
    {tarnel::kCpuSsse3, "ssse3"},      {tarnel::kCpuPclmul, "pclmul"},
    {tarnel::kCpuArmv8Pmull, "pmull"}, {tarnel::kCpuNever, "never"},
};

// A bit that kFeatures does not name stops the build: the checks would
// read a row that needs it as one that does not.
std::string features(unsigned bits) {
  std::string names;
  for (const Feature &f : kFeatures) {
    if ((bits & f.bit) != 0) {
      if (!names.empty()) {
        names += ',';
      }
      names += f.name;
      bits &= ~f.bit;
    }
  }
  if (bits != 0) {
    std::fprintf(stderr, "path_symbols: cpu.h's bits 0x%x have no name here\n", bits);
    std::exit(1);
  }
  return names.empty() ? "-" : names;
}

template <typename Function>
void print(const char *table, const char *row, const char *role, unsigned needs, unsigned prefers,
           size_t burn, Function function) {
  if (function == nullptr) {
    return;
  }
  // Each address widened first: on a 32-bit target a difference of
  // uintptr_t would wrap.
  const intmax_t offset = static_cast<intmax_t>(reinterpret_cast<uintptr_t>(function)) -
                          static_cast<intmax_t>(reinterpret_cast<uintptr_t>(path_symbols_anchor));
  std::printf("%s\t%s\t%s\t%s\t%s\t%zu\t%jd\n", table, row, role, features(needs).c_str(),
              features(prefers).c_str(), burn, offset);
}

// The functions of a row's field: one, or a decoder path's two.
template <typename Each, typename Function>
void each_function(Function function, Each each) {
  each(function);
}
template <typename Each>
void each_function(tarnel::Decoders decoders, Each each) {
  each(decoders.hex);
  each(decoders.modhex);
}

// The rows whose code may keep vector registers in its frame, because
// what it keeps there is public: the baseline decoders, whose code for a
// text's last, partial chunk clang spills at -O3, -O0 and under
// -fno-inline (shift counts and masks that follow the text's length). The
// residue test compares what they leave at every length.
constexpr tarnel::DecodePath kPublicSpills[] = {tarnel::DecodePath::kBaseline};

template <typename Id>
void print_table() {
  const std::string table = tarnel_test::table_name<Id>();
  for (const auto &row : tarnel::table(Id{})) {
    for (const char *role : {"function", "unburned"}) {
      each_function(role[0] == 'f' ? row.function : row.unburned, [&](auto function) {
        print(table.c_str(), row.name, role, row.needs, row.prefers, row.burn, function);
      });
    }
  }
}

template <typename... Ids>
void print_tables(tarnel_test::TableTypes<Ids...>) {
  (print_table<Ids>(), ...);
}

}  // namespace

int main() {
  print_tables(tarnel_test::Tables{});
  for (const tarnel::DecodePath id : kPublicSpills) {
    const auto &row = tarnel::row(id);
    each_function(row.function, [&](auto function) {
      print(tarnel_test::table_name<tarnel::DecodePath>().c_str(), row.name, "public_spills",
            row.needs, row.prefers, row.burn, function);
    });
  }
  print("-", "-", "burner", 0, 0, 0, tarnel::tarnel_burn_stack);
  const auto &chosen = tarnel::row(tarnel::VerifyPath::kChosenPaths);
  print("VerifyPath", chosen.name, "verdict", chosen.needs, chosen.prefers,
        tarnel::kVerifyStackDepth, tarnel::verify_block);
  return 0;
}
