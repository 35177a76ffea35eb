// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What is chosen for this CPU on its first use and then kept: a value
// (the CPU's features), or a function, so that each call of a public
// operation is one load and one jump. Every thread that races to choose
// finds the same, so relaxed order is all it takes. Internal to the
// library.
#ifndef TARNEL_CHOSEN_H
#define TARNEL_CHOSEN_H

#include <atomic>

namespace tarnel {

// The value in slot, computed by compute on the first call and then kept
// (a slot that holds T{} holds none yet). Threads that race to compute
// it find the same value, so relaxed order is all it takes.
template <typename T>
T kept(std::atomic<T> &slot, T (*compute)()) {
  T value = slot.load(std::memory_order_relaxed);
  if (value == T{}) {
    value = compute();
    slot.store(value, std::memory_order_relaxed);
  }
  return value;
}

// The slot that keeps what choose picks: one for each choose, a plain
// pointer read and written by the compiler's atomic builtins
// (std::atomic's members are functions, which a build that turns inlining
// off, -fno-inline, calls). A variable of its own, not an argument, so
// that no call below passes more than the operation's own arguments: one
// more would go on the stack, with whatever the caller's register held.
// Internal to each file that uses it (static): a slot of external linkage
// would be a unique global symbol, which libtarnel.a cannot make local.
template <auto choose>
static constinit decltype(choose()) g_slot = nullptr;

// Chooses the function, keeps it in its slot and calls it. Out of line,
// so that the caller's own path stays a load and a jump; with the
// caller's arguments alone, in the registers where the caller has them,
// so that both calls are tail calls.
template <auto choose, typename... Args>
[[gnu::noinline, gnu::cold]] auto choose_and_call(Args... args) {
  const auto function = choose();
  __atomic_store_n(&g_slot<choose>, function, __ATOMIC_RELAXED);
  return function(args...);
}

// A public operation's whole body: calls, with args, the function that
// choose picks for this CPU, chosen on the first call and kept.
template <auto choose, typename... Args>
[[gnu::always_inline]] inline auto call_kept(Args... args) {
  const auto function = __atomic_load_n(&g_slot<choose>, __ATOMIC_RELAXED);
  if (function != nullptr) {
    return function(args...);
  }
  return choose_and_call<choose, Args...>(args...);
}

// The function that choose picks for this CPU, chosen on the first call
// and kept in its slot, for an operation that calls more than one.
template <auto choose>
[[gnu::always_inline]] inline auto kept_function() {
  auto function = __atomic_load_n(&g_slot<choose>, __ATOMIC_RELAXED);
  if (function == nullptr) {
    function = choose();
    __atomic_store_n(&g_slot<choose>, function, __ATOMIC_RELAXED);
  }
  return function;
}

}  // namespace tarnel

#endif  // TARNEL_CHOSEN_H
