// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The fixture of every test that counts instructions (instructions.h):
// skipped, saying why, where a count would not measure the code or where
// nothing is counted.
#ifndef TARNEL_COUNTING_H
#define TARNEL_COUNTING_H

#include <gtest/gtest.h>

#include "instructions.h"

namespace tarnel_test {

class Counting : public testing::Test {
 protected:
  void SetUp() override {
    if (!kCountsAreTheCode) {
      GTEST_SKIP() << "built with AddressSanitizer, whose checks a count would measure";
    }
    if (instructions_of([] {}) == 0) {
#if defined(__x86_64__) || defined(__i386__)
      GTEST_SKIP() << "this CPU (an emulated one?) does not single-step";
#else
      GTEST_SKIP() << "instructions are counted on x86 alone";
#endif
    }
  }
};

}  // namespace tarnel_test

#endif  // TARNEL_COUNTING_H
