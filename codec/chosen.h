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
// that the caller's own path stays a load and a jump; the three arguments
// come first, where the caller has them (the first three argument
// registers), so that neither path moves them.
template <typename Function, typename A, typename B, typename C>
[[gnu::noinline, gnu::cold]] void choose_and_call(A a, B b, C c, std::atomic<Function> &slot,
                                                  Function (*choose)()) {
  const Function function = choose();
  slot.store(function, std::memory_order_relaxed);
  function(a, b, c);
}

// Calls the function in slot with a, b and c, choosing it by choose if
// there is none yet. Both calls are tail calls.
template <typename Function, typename A, typename B, typename C>
[[gnu::always_inline]] inline void call_chosen(std::atomic<Function> &slot, Function (*choose)(),
                                               A a, B b, C c) {
  const Function function = slot.load(std::memory_order_relaxed);
  if (function != nullptr) {
    function(a, b, c);
    return;
  }
  choose_and_call(a, b, c, slot, choose);
}

// A public operation's whole body: calls, with a, b and c, the function
// that choose picks for this CPU, chosen on the first call and kept in a
// slot of this operation's own (one for each choose).
template <auto choose, typename A, typename B, typename C>
[[gnu::always_inline]] inline void call_kept(A a, B b, C c) {
  static constinit std::atomic<decltype(choose())> slot{nullptr};
  call_chosen(slot, choose, a, b, c);
}

}  // namespace tarnel

#endif  // TARNEL_CHOSEN_H
