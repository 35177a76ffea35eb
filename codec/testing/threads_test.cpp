// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every operation from many threads at once, in a process of its own, so
// that the first calls, and with them the choice of the AES backend,
// race: each thread's results must be Nettle's and the references'.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

constexpr int kThreads = 16;
constexpr int kRounds = 2000;

std::atomic<int> g_waiting{kThreads};
std::atomic<int> g_failures{0};

void work(int thread) {
  Block key{};
  Block plain{};
  for (size_t i = 0; i < key.size(); ++i) {
    key[i] = static_cast<uint8_t>(thread * 37 + i * 11);
    plain[i] = static_cast<uint8_t>(thread * 5 + i * 71 + 3);
  }
  const std::string token = tarnel_test::make_token(key, plain);
  const std::string key_text = tarnel_test::hex(key);
  const uint16_t fcs = tarnel_test::fcs16_bitwise(plain.data(), plain.size());
  const std::string uid = tarnel_test::reference_modhex(plain.data(), plain.size());
  // All start together, so that the first calls of the process race.
  g_waiting.fetch_sub(1);
  while (g_waiting.load() > 0) {
  }
  for (int round = 0; round < kRounds; ++round) {
    Block key_bytes{};
    Block out{};
    char text[2 * TARNEL_BLOCK_SIZE + 1];
    tarnel_hex_decode(key_bytes.data(), key_text.c_str(), key_bytes.size());
    tarnel_parse(token.c_str(), key_bytes.data(), out.data());
    tarnel_modhex_encode(text, out.data(), out.size());
    Block cipher{};
    tarnel_modhex_decode(cipher.data(), token.c_str(), cipher.size());
    const bool ok = key_bytes == key && out == plain && uid == text &&
                    tarnel_crc16(out.data(), out.size()) == fcs &&
                    cipher == tarnel_test::encrypt(key, plain);
    if (!ok) {
      g_failures.fetch_add(1);
    }
  }
}

}  // namespace

int main() {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(work, t);
  }
  for (std::thread &t : threads) {
    t.join();
  }
  const int failures = g_failures.load();
  std::printf("%d threads, %d rounds each, first calls racing: %d wrong results\n", kThreads,
              kRounds, failures);
  return failures == 0 ? 0 : 1;
}
