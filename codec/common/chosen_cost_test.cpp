// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every public operation runs the path that this CPU chose: each call
// costs, in instructions, its chosen path and the dispatch's few, and
// where the chosen path is not the portable one (its table's last row),
// it costs less than the portable one does.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "backends.h"
#include "counting.h"
#include "crc16_paths.h"
#include "decode_paths.h"
#include "instructions.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"
#include "verify.h"

namespace {

using tarnel_test::instructions_of;

constexpr uint8_t kUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
// Where each call's result goes, so that none is dropped.
volatile unsigned g_sink = 0;

struct Operation {
  std::string name;
  std::function<void()> public_call;
  std::function<void()> chosen_path;
  std::function<void()> portable_path;
  bool chosen_is_portable;
};

// An operation from its rows (backends.h: its public function, then each
// row of Id's table, the last the portable one): run calls one of them on
// the operation's inputs.
template <typename Id, typename Function, typename Run>
Operation operation(const std::vector<tarnel_test::Callable<Function>> &rows, Run run) {
  const size_t chosen = 1 + static_cast<size_t>(tarnel::chosen<Id>());
  const Function public_function = rows.front().call;
  const Function chosen_function = rows[chosen].call;
  const Function portable_function = rows.back().call;
  return {rows.front().name, [=] { run(public_function); }, [=] { run(chosen_function); },
          [=] { run(portable_function); }, chosen + 1 == rows.size()};
}

std::vector<Operation> operations() {
  static const tarnel_test::Block key = tarnel_test::kSampleKey;
  static uint8_t block[TARNEL_BLOCK_SIZE] = {1, 2, 3};
  static uint32_t seen = 0;
  const auto decode = [](tarnel::DecodeFunction f, const char *text) {
    f(block, text, TARNEL_BLOCK_SIZE);
    g_sink = block[0];
  };
  using tarnel::DecodePath;
  return {
      operation<tarnel::ParsePath>(tarnel_test::kParse,
                                   [](tarnel::ParseFunction f) {
                                     f(tarnel_test::kFipsToken, tarnel_test::kFipsKey.data(),
                                       block);
                                     g_sink = block[0];
                                   }),
      operation<DecodePath>(
          tarnel_test::kHexDecoders,
          [decode](tarnel::DecodeFunction f) { decode(f, tarnel_test::kSampleKeyText); }),
      operation<DecodePath>(
          tarnel_test::kModhexDecoders,
          [decode](tarnel::DecodeFunction f) { decode(f, tarnel_test::kSampleToken); }),
      operation<tarnel::Crc16Path>(
          tarnel_test::kCrc16, [](tarnel::Crc16Function f) { g_sink = f(block, sizeof block); }),
      operation<tarnel::VerifyPath>(tarnel_test::kVerify,
                                    [](tarnel::VerifyFunction f) {
                                      g_sink = static_cast<unsigned>(
                                          f(tarnel_test::kSampleToken, key.data(), kUid, 0, &seen));
                                    }),
  };
}

using ChosenCost = tarnel_test::Counting;

TEST_F(ChosenCost, EachPublicCallRunsItsChosenPath) {
  for (const Operation &op : operations()) {
    SCOPED_TRACE(op.name);
    op.public_call();  // binds the call and makes the choice
    const long public_count = instructions_of(op.public_call);
    const long chosen = instructions_of(op.chosen_path);
    const long portable = instructions_of(op.portable_path);
    std::printf("instructions: %s %ld, its chosen path %ld, the portable one %ld\n",
                op.name.c_str(), public_count, chosen, portable);
    EXPECT_LE(public_count, chosen + tarnel_test::kChosenCallInstructions)
        << "the public call runs more than its chosen path and the dispatch";
    if (!op.chosen_is_portable) {
      EXPECT_LT(public_count, portable) << "the public call runs the portable path";
    }
  }
}

}  // namespace
