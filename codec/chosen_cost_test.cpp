// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The public checksum and verification run the paths that this CPU chose:
// each call costs, in instructions, its chosen path and the dispatch's few,
// and where the chosen path is not the portable one, it costs less than
// the portable one does. (tarnel_parse and the decoders have theirs in
// parse_test.cpp and decode_paths_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "crc16_paths.h"
#include "instructions.h"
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

std::vector<Operation> operations() {
  static const tarnel_test::Block key = tarnel_test::kSampleKey;
  static uint8_t block[TARNEL_BLOCK_SIZE] = {1, 2, 3};
  static uint32_t seen = 0;
  const tarnel::Crc16Function crc = tarnel::row(tarnel::chosen<tarnel::Crc16Path>()).function;
  const tarnel::VerifyFunction verify = tarnel::row(tarnel::chosen<tarnel::VerifyPath>()).function;
  return {
      {"tarnel_crc16", [] { g_sink = tarnel_crc16(block, sizeof block); },
       [crc] { g_sink = crc(block, sizeof block); },
       [] { g_sink = tarnel::row(tarnel::Crc16Path::kPortable).function(block, sizeof block); },
       tarnel::chosen<tarnel::Crc16Path>() == tarnel::Crc16Path::kPortable},
      {"tarnel_verify",
       [] { g_sink = tarnel_verify(tarnel_test::kSampleToken, key.data(), kUid, 0, &seen); },
       [verify] { g_sink = verify(tarnel_test::kSampleToken, key.data(), kUid, 0, &seen); },
       [] {
         g_sink = tarnel::row(tarnel::VerifyPath::kChosenPaths)
                      .function(tarnel_test::kSampleToken, key.data(), kUid, 0, &seen);
       },
       tarnel::chosen<tarnel::VerifyPath>() == tarnel::VerifyPath::kChosenPaths},
  };
}

TEST(ChosenCost, EachPublicCallRunsItsChosenPath) {
  if (!tarnel_test::kCountsAreTheCode) {
    GTEST_SKIP() << "built with AddressSanitizer, whose checks a count would measure";
  }
  for (const Operation &op : operations()) {
    SCOPED_TRACE(op.name);
    op.public_call();  // binds the call and makes the choice
    const long public_count = instructions_of(op.public_call);
    const long chosen = instructions_of(op.chosen_path);
    const long portable = instructions_of(op.portable_path);
    if (public_count == 0) {
      GTEST_SKIP() << "this CPU (an emulated one?) does not single-step";
    }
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
