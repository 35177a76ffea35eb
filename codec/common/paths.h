// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways an operation can run, as one table per operation: each row a
// name, its function and what the CPU must have for it, in the order of
// preference. A row runs where the CPU has what it needs; the operation
// takes the first row that runs and whose preference the CPU meets too,
// and the last row needs nothing, so that every CPU has one. A path's
// number is its row. Internal to the library; the tests, the bench and
// the fuzzer run each path from the same tables.
#ifndef TARNEL_PATHS_H
#define TARNEL_PATHS_H

#include <cstddef>

#include "cpu.h"

namespace tarnel {

// Whether this build's target is x86-64, 32- or 64-bit x86, or aarch64:
// where a path for one of them has code. Every row for one target alone
// says so with needs_code.
#if defined(__x86_64__)
constexpr bool kX86_64 = true;
#else
constexpr bool kX86_64 = false;
#endif
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kX86 = true;
#else
constexpr bool kX86 = false;
#endif
#if defined(__aarch64__)
constexpr bool kAarch64 = true;
#else
constexpr bool kAarch64 = false;
#endif

// A declaration of an x86-64 path's function names the instructions that
// its definition is built for, which a declaration must repeat; on other
// targets the function is a trap that its row never runs.
#if defined(__x86_64__)
#define TARNEL_X86_64_TARGET(isa) [[gnu::target(isa)]]
#else
#define TARNEL_X86_64_TARGET(isa)
#endif

// What a row needs: its features where the target has code for it, or
// also kCpuNever, which no CPU has, where it has none.
constexpr unsigned needs_code(bool has_code, unsigned features) {
  return has_code ? features : features | kCpuNever;
}

template <typename Function>
struct Path {
  const char *name;
  Function function;
  unsigned needs;    // cpu.h's bits: all of them, or the path cannot run
  unsigned prefers;  // and these too, or a later row is chosen
  // Where function burns the stack that its work left below it: how deep,
  // and that work without the burn, which the residue test runs to find
  // that it reaches no deeper. 0 and none where nothing is burned.
  size_t burn = 0;
  Function unburned{};
};

template <typename Function>
constexpr bool path_runs(const Path<Function> &path, unsigned features) {
  return (path.needs & ~features) == 0;
}

// The row chosen for a CPU with features.
template <typename Function, size_t kRows>
constexpr size_t path_for(const Path<Function> (&table)[kRows], unsigned features) {
  for (size_t i = 0; i + 1 < kRows; ++i) {
    if (((table[i].needs | table[i].prefers) & ~features) == 0) {
      return i;
    }
  }
  return kRows - 1;
}

// Each operation's table is found from the type of its rows' numbers:
// table(Id) is declared beside the table (aes.h, parse_paths.h,
// decode_paths.h), and these serve every operation.
template <typename Id>
[[gnu::always_inline]] inline const auto &row(Id id) {
  return table(id)[static_cast<size_t>(id)];
}
// Whether a CPU with the features given (cpu.h's bits) runs row id, and
// the row it gets.
template <typename Id>
bool runs(Id id, unsigned features) {
  return path_runs(row(id), features);
}
template <typename Id>
Id chosen_for(unsigned features) {
  return static_cast<Id>(path_for(table(Id{}), features));
}
// The same for this CPU, asked once per process (cpu.h); safe to call
// from any number of threads.
template <typename Id>
bool available(Id id) {
  return runs(id, cpu_features());
}
template <typename Id>
Id chosen() {
  return chosen_for<Id>(cpu_features());
}
// The chosen row's function: what a public operation keeps and calls
// (chosen.h), one choice for every operation that runs Id's table.
template <typename Id>
auto chosen_function() {
  return row(chosen<Id>()).function;
}

// Every row given (a row left out is all zeros, its name null), the last
// needing nothing: for a static_assert beside each table's definition.
// Not its function: under the sanitizers a function's address is not a
// constant.
template <typename Function, size_t kRows>
constexpr bool well_formed(const Path<Function> (&table)[kRows]) {
  for (const Path<Function> &path : table) {
    if (path.name == nullptr) {
      return false;
    }
  }
  return table[kRows - 1].needs == 0 && table[kRows - 1].prefers == 0;
}

// Whether row id of table is named name: for static_asserts beside each
// table, which keep its enumerators and its rows in the same order.
template <typename Function, size_t kRows, typename Id>
constexpr bool row_is(const Path<Function> (&table)[kRows], Id id, const char *name) {
  const char *own = table[static_cast<size_t>(id)].name;
  size_t i = 0;
  while (own[i] != '\0' && own[i] == name[i]) {
    ++i;
  }
  return own[i] == name[i];
}

}  // namespace tarnel

#endif  // TARNEL_PATHS_H
