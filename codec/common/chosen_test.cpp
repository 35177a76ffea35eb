// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The first-use choice, with counting stand-ins for what it chooses by:
// computed or chosen once, then kept for every later call; and each
// table's choice on this CPU.
#include "chosen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "backends.h"
#include "decode_paths.h"
#include "verify.h"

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

TEST(CallKept, ChosenOnceThenCalledWithItsArguments) {
  g_chosen = 0;
  int sum = 0;
  for (int call = 0; call < 1000; ++call) {
    tarnel::call_kept<choose>(&sum, call, std::size_t{2});
  }
  EXPECT_EQ(g_chosen, 1);
  EXPECT_EQ(sum, 999 * 1000);
  EXPECT_EQ(tarnel::g_slot<choose>, add);
}

// Each table of paths: its choice is the one for this CPU's features, the
// same on every call, and each row is available exactly where its needs
// are met.
template <typename Id>
class Choice : public testing::Test {};
using Tables = tarnel_test::Tables::as<testing::Types>;
struct TableName {
  template <typename Id>
  static std::string GetName(int) {
    return tarnel_test::table_name<Id>();
  }
};
TYPED_TEST_SUITE(Choice, Tables, TableName);

TYPED_TEST(Choice, FollowsTheCpu) {
  using Id = TypeParam;
  const std::optional<unsigned> kernel = tarnel_test::kernel_features();
  if (!kernel) {
    GTEST_SKIP() << "/proc/cpuinfo does not describe this CPU (under emulation it is the host's; "
                    "cpu_models.sh checks each model's paths)";
  }
  const unsigned features = *kernel;
  const auto &rows = tarnel::table(Id{});
  for (size_t row = 0; row < std::size(rows); ++row) {
    EXPECT_EQ(tarnel::available(static_cast<Id>(row)), tarnel::runs(static_cast<Id>(row), features))
        << rows[row].name;
  }
  const Id expected = tarnel::chosen_for<Id>(features);
  for (int call = 0; call < 1000; ++call) {
    ASSERT_EQ(tarnel::chosen<Id>(), expected) << "call " << call;
  }
}

// Each row runs its own code: a row given another's function (a fast path
// that runs the portable code) would pass every test of results.
bool same_code(tarnel::Decoders a, tarnel::Decoders b) {
  return a.hex == b.hex || a.modhex == b.modhex;
}
template <typename Function>
bool same_code(const Function &a, const Function &b) {
  return a == b;
}
TYPED_TEST(Choice, EachRowHasItsOwnFunction) {
  const auto &rows = tarnel::table(TypeParam{});
  for (size_t a = 0; a < std::size(rows); ++a) {
    for (size_t b = a + 1; b < std::size(rows); ++b) {
      EXPECT_FALSE(same_code(rows[a].function, rows[b].function))
          << rows[a].name << " and " << rows[b].name;
    }
  }
}

// The harnesses' adapters (backends.h): each runs the row of its own
// number, for every row of every table's list.
size_t g_adapted = 0;
struct RecordOf {
  template <size_t kRow>
  static void at() {
    g_adapted = kRow;
  }
};

TEST(Harness, EachAdapterRunsItsOwnRow) {
  size_t rows = 0;
  tarnel_test::for_each_table([&](const auto &list) {
    for (size_t row = 0; row < list.size(); ++row) {
      g_adapted = ~size_t{0};
      tarnel_test::adapter<RecordOf>(list, row)();
      EXPECT_EQ(g_adapted, row) << list[row].name;
      ++rows;
    }
  });
  EXPECT_GT(rows, 0U);
}

}  // namespace
