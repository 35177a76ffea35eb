// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A function chosen for this CPU on its first use and then kept, so that
// each call of a public operation is one load and one jump. Every thread
// that races to choose finds the same function, so relaxed order is all
// it takes. Internal to the library.
#ifndef TARNEL_CHOSEN_H
#define TARNEL_CHOSEN_H

#include <atomic>

namespace tarnel {

// Chooses the function, keeps it in slot and calls it. Out of line, so
// that the caller's own path stays a load and a jump.
template <typename Function, typename... Args>
[[gnu::noinline, gnu::cold]] void choose_and_call(std::atomic<Function> &slot, Function (*choose)(),
                                                  Args... args) {
  const Function function = choose();
  slot.store(function, std::memory_order_relaxed);
  function(args...);
}

// Calls the function in slot with args, choosing it by choose if there is
// none yet. Both calls are tail calls: the arguments stay in their
// registers.
template <typename Function, typename... Args>
[[gnu::always_inline]] inline void call_chosen(std::atomic<Function> &slot, Function (*choose)(),
                                               Args... args) {
  const Function function = slot.load(std::memory_order_relaxed);
  if (function != nullptr) {
    function(args...);
    return;
  }
  choose_and_call(slot, choose, args...);
}

}  // namespace tarnel

#endif  // TARNEL_CHOSEN_H
