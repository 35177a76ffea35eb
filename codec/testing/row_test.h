// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A GoogleTest fixture over the rows of one of the library's tables:
// each test runs once for each row, and skips, saying so, where this CPU
// cannot run it. Row is a struct with a name and a runs_here() of its own.
#ifndef TARNEL_ROW_TEST_H
#define TARNEL_ROW_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "paths.h"

namespace tarnel_test {

// Why a row does not run here: its target has no code for it (it needs
// kCpuNever), or this CPU lacks what it needs.
template <typename Id>
std::string why_not_here(Id id, const std::string &name) {
  return (tarnel::row(id).needs & tarnel::kCpuNever) != 0 ? "this build has no code for " + name
                                                          : "this CPU cannot run " + name;
}

template <typename Row>
class RowTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    const Row &row = this->GetParam();
    if (!row.runs_here()) {
      if constexpr (requires { row.id; }) {
        GTEST_SKIP() << why_not_here(row.id, row.name);
      } else if constexpr (requires { row.path; }) {
        GTEST_SKIP() << why_not_here(row.path, row.name);
      } else {
        GTEST_SKIP() << "this CPU cannot run " << row.name;
      }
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
