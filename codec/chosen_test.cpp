// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The first-use choice, with counting stand-ins for what it chooses by:
// computed or chosen once, then kept for every later call.
#include "chosen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

namespace {

int g_computed = 0;
unsigned compute() {
  ++g_computed;
  return 0x2aU;
}

TEST(Kept, ComputedOnceThenKept) {
  std::atomic<unsigned> slot{0};
  g_computed = 0;
  for (int call = 0; call < 1000; ++call) {
    ASSERT_EQ(tarnel::kept(slot, compute), 0x2aU) << "call " << call;
  }
  EXPECT_EQ(g_computed, 1);
}

using Function = void (*)(int *, int, std::size_t);
int g_chosen = 0;
void add(int *sum, int value, std::size_t times) { *sum += value * static_cast<int>(times); }
Function choose() {
  ++g_chosen;
  return add;
}

TEST(CallChosen, ChosenOnceThenCalledWithItsArguments) {
  std::atomic<Function> slot{nullptr};
  g_chosen = 0;
  int sum = 0;
  for (int call = 0; call < 1000; ++call) {
    tarnel::call_chosen(slot, choose, &sum, call, std::size_t{2});
  }
  EXPECT_EQ(g_chosen, 1);
  EXPECT_EQ(sum, 999 * 1000);
  EXPECT_EQ(slot.load(), add);
}

}  // namespace
