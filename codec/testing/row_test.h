// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A GoogleTest fixture over the rows of one of the library's tables (a
// Callable, backends.h): each test runs once for each row, and skips
// where this CPU cannot run it, saying why.
#ifndef TARNEL_ROW_TEST_H
#define TARNEL_ROW_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "backends.h"

namespace tarnel_test {

template <typename Row>
class RowTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (!this->GetParam().runs_here()) {
      GTEST_SKIP() << this->GetParam().why;
    }
  }
};

// The test name of a row: its own.
struct RowName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row> &info) const {
    return std::string(info.param.name);
  }
};

}  // namespace tarnel_test

#endif  // TARNEL_ROW_TEST_H
