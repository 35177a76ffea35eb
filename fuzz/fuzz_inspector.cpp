// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Fuzzes the tool's entry with argument vectors cut from the input at its
// NUL bytes: 0 to 8 arguments of any length and any other bytes. Checks the
// status: 1 for every rejected vector, else 0 exactly when the decrypted
// block leaves the good-frame residue, recomputed here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzzer.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

constexpr size_t kMaxArguments = 8;

int expected_status(const std::vector<std::string> &args) {
  if (args.size() < 3 || args[1].size() != 32 || args[2].size() < 32) {
    return 1;
  }
  const std::string &token = args[2];
  // The key by the reference decoder, not the library's.
  const std::vector<uint8_t> key =
      tarnel_test::reference_decode(tarnel_test::kHexAlphabet, args[1].c_str(), TARNEL_KEY_SIZE);
  const tarnel_test::Block plain =
      tarnel_test::decrypt_token(token.c_str() + token.size() - 32, key.data());
  return tarnel_test::fcs16_bitwise(plain.data(), plain.size()) == TARNEL_CRC16_GOOD ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The report is not the subject here; keep the fuzzer's terminal quiet.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> args;
  if (size > 0) {
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
      if (data[i] != '\0') {
        args.back() += static_cast<char>(data[i]);
      } else if (args.size() < kMaxArguments) {
        args.emplace_back();
      } else {
        break;
      }
    }
  }
  std::vector<const char *> argv;
  argv.reserve(args.size() + 1);
  for (const std::string &arg : args) {
    argv.push_back(arg.c_str());
  }
  argv.push_back(nullptr);

  const int status = run_command_line(static_cast<int>(args.size()), argv.data());
  if (status != expected_status(args)) {
    std::abort();
  }
  return 0;
}
