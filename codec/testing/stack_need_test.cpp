// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every path of every operation runs on a stack that leaves it exactly
// TARNEL_STACK_NEEDED bytes below its caller, with an unmapped page under
// them: a frame or a burn that reached deeper would fault here, as it
// would on a thread whose stack was sized by tarnel.h.
#include <alloca.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "crc16_paths.h"
#include "decode_paths.h"
#include "own_stack.h"
#include "parse_paths.h"
#include "sanitizers.h"
#include "tarnel.h"

namespace {

using tarnel_test::kAddressSanitizer;

// The call to run on the small stack, its lowest mapped byte, and the
// bytes left below the stack pointer at the call.
struct Run {
  std::function<void()> call;
  uintptr_t low;
  uintptr_t left;
};
Run g_run;

// On the small stack: takes all of it but TARNEL_STACK_NEEDED bytes, then
// calls. alloca returns the stack pointer's new value, or just above it.
void on_small_stack() {
  char here = 0;
  const uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
  const size_t take = sp - g_run.low - TARNEL_STACK_NEEDED;
  // alloca is the point: it moves the stack pointer down by take.
  // cppcheck-suppress allocaCalled
  auto *taken = static_cast<volatile char *>(alloca(take));
  taken[0] = 0;
  g_run.left = reinterpret_cast<uintptr_t>(taken) - g_run.low;
  g_run.call();
}

// Runs call on a stack of its own, 64 KiB above a page that is not mapped.
uintptr_t run_on_small_stack(std::function<void()> call) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = 64 * 1024;
  void *base =
      mmap(nullptr, page + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(base, MAP_FAILED);
  EXPECT_EQ(mprotect(base, page, PROT_NONE), 0);
  g_run.call = std::move(call);
  g_run.low = reinterpret_cast<uintptr_t>(base) + page;
  g_run.left = 0;
  EXPECT_TRUE(tarnel_test::run_on_stack(static_cast<char *>(base) + page, size, on_small_stack));
  munmap(base, page + size);
  return g_run.left;
}

const char kToken[] = TARNEL_SAMPLE_TOKEN;
const char kKeyText[] = TARNEL_SAMPLE_KEY;

struct Case {
  std::string name;
  bool runs_here;
  std::function<void()> call;
};

std::vector<Case> every_path() {
  static uint8_t key[TARNEL_KEY_SIZE];
  static uint8_t out[64];
  static char text[2 * sizeof out + 1];
  tarnel_hex_decode(key, kKeyText, sizeof key);
  std::vector<Case> all = {
      {"tarnel_modhex_encode", true, [] { tarnel_modhex_encode(text, key, sizeof key); }},
  };
  for (const auto &row : tarnel_test::kParse) {
    all.push_back({"parse " + row.name, row.runs_here(), [f = row.call] { f(kToken, key, out); }});
  }
  for (const auto &row : tarnel_test::kBackends) {
    all.push_back(
        {"backend " + row.name, row.runs_here(), [f = row.call] { f(out, out + 16, key); }});
  }
  for (const auto &row : tarnel_test::kDecoders) {
    all.push_back({"decoder " + row.name, row.runs_here(),
                   [f = row.call] { f(out, kToken, TARNEL_BLOCK_SIZE); }});
  }
  for (const auto &row : tarnel_test::kCrc16) {
    all.push_back({"checksum " + row.name, row.runs_here(),
                   [f = row.call] { out[0] = static_cast<uint8_t>(f(key, sizeof key)); }});
  }
  return all;
}

TEST(StackNeed, EveryPathRunsInTheStackThatTheHeaderStates) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's red zones make every frame larger: TARNEL_STACK_NEEDED "
                    "is for builds without it";
  }
  for (const Case &c : every_path()) {
    SCOPED_TRACE(c.name);
    if (!c.runs_here) {
      std::printf("%s: not on this CPU, skipped\n", c.name.c_str());
      continue;
    }
    const uintptr_t left = run_on_small_stack(c.call);
    // The stack given is the header's figure, to within the alignment of
    // the call.
    EXPECT_LE(left, size_t{TARNEL_STACK_NEEDED});
    EXPECT_GE(left + 64, size_t{TARNEL_STACK_NEEDED});
  }
}

}  // namespace
