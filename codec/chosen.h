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

// Chooses the function, keeps it in slot and calls it. Out of line, so
// that the caller's own path stays a load and a jump; the arguments come
// first, where the caller has them (the first argument registers), so
// that neither path moves them. The slot is a plain pointer read and
// written by the compiler's atomic builtins: std::atomic's members are
// functions, which a build that turns inlining off (-fno-inline) calls.
template <typename Function, typename... Args>
[[gnu::noinline, gnu::cold]] auto choose_and_call(Args... args, Function &slot,
                                                  Function (*choose)()) {
  const Function function = choose();
  __atomic_store_n(&slot, function, __ATOMIC_RELAXED);
  return function(args...);
}

// Calls the function in slot with args, choosing it by choose if there is
// none yet. Both calls are tail calls.
template <typename Function, typename... Args>
[[gnu::always_inline]] inline auto call_chosen(Function &slot, Function (*choose)(), Args... args) {
  const Function function = __atomic_load_n(&slot, __ATOMIC_RELAXED);
  if (function != nullptr) {
    return function(args...);
  }
  return choose_and_call<Function, Args...>(args..., slot, choose);
}

// A public operation's whole body: calls, with args, the function that
// choose picks for this CPU, chosen on the first call and kept in a slot
// of this operation's own (one for each choose).
template <auto choose, typename... Args>
[[gnu::always_inline]] inline auto call_kept(Args... args) {
  static constinit decltype(choose()) slot = nullptr;
  return call_chosen(slot, choose, args...);
}

// The function that choose picks for this CPU, chosen on the first call
// and kept in a slot of its own, for an operation that calls more than
// one.
template <auto choose>
[[gnu::always_inline]] inline auto kept_function() {
  static constinit decltype(choose()) slot = nullptr;
  auto function = __atomic_load_n(&slot, __ATOMIC_RELAXED);
  if (function == nullptr) {
    function = choose();
    __atomic_store_n(&slot, function, __ATOMIC_RELAXED);
  }
  return function;
}

}  // namespace tarnel

#endif  // TARNEL_CHOSEN_H
