// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test helper: runs a function on a stack that the test owns, as a context
// of its own (makecontext), and returns when it does, so that the test
// can read what the call left there, or give it just so much stack.
#ifndef TARNEL_TEST_OWN_STACK_H
#define TARNEL_TEST_OWN_STACK_H

#include <ucontext.h>

#include <cstddef>

namespace tarnel_test {

// Runs entry on the size bytes at stack; false where the context could
// not be made or entered. entry takes no arguments: what it needs, it
// finds in globals of the test's.
inline bool run_on_stack(void *stack, size_t size, void (*entry)()) {
  ucontext_t caller{};
  ucontext_t callee{};
  if (getcontext(&callee) != 0) {
    return false;
  }
  callee.uc_stack.ss_sp = stack;
  callee.uc_stack.ss_size = size;
  callee.uc_link = &caller;
  makecontext(&callee, entry, 0);
  return swapcontext(&caller, &callee) == 0;
}

}  // namespace tarnel_test

#endif  // TARNEL_TEST_OWN_STACK_H
