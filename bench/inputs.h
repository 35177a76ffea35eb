// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The benchmark's inputs: 1024 random keys and tokens (their bytes and
// their texts), a long random buffer for the checksum, the device record
// a token's check compares with, and where every call writes.
#ifndef TARNEL_BENCH_INPUTS_H
#define TARNEL_BENCH_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tarnel.h"
#include "test_support.h"

namespace bench {

constexpr size_t kPool = 1024;
constexpr size_t kLong = 1024;  // the checksum's long input

struct Inputs {
  uint8_t key[TARNEL_KEY_SIZE];
  uint8_t cipher[TARNEL_BLOCK_SIZE];
  char key_text[2 * TARNEL_KEY_SIZE + 1];
  char token[TARNEL_TOKEN_LENGTH + 1];
  const uint8_t *bulk;  // kLong random bytes, at any alignment
};
inline std::vector<Inputs> g_inputs(kPool);
inline std::vector<uint8_t> g_bulk(size_t{64} * 1024 + kLong);
inline uint8_t g_out[TARNEL_BLOCK_SIZE];

inline void fill_inputs() {
  // The same inputs in every run, so that runs compare.
  std::mt19937 random(20261218);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  for (Inputs &in : g_inputs) {
    tarnel_test::Block key{};
    tarnel_test::Block cipher{};
    for (size_t i = 0; i < key.size(); ++i) {
      key[i] = static_cast<uint8_t>(random());
      cipher[i] = static_cast<uint8_t>(random());
    }
    std::memcpy(in.key, key.data(), key.size());
    std::memcpy(in.cipher, cipher.data(), cipher.size());
    std::memcpy(in.key_text, tarnel_test::hex(key).c_str(), sizeof in.key_text);
    std::memcpy(in.token, tarnel_test::reference_modhex(cipher.data(), cipher.size()).c_str(),
                sizeof in.token);
    in.bulk = g_bulk.data() + random() % (g_bulk.size() - kLong);
  }
  for (uint8_t &byte : g_bulk) {
    byte = static_cast<uint8_t>(random());
  }
}

// The record of a token's check: the device's uid and the last counter
// and session use accepted.
constexpr uint8_t kUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
constexpr uint32_t kLast = 41U << 8;
// Keeps the compiler from dropping or hoisting the work on out.
inline void keep(const void *out) { asm volatile("" : : "r"(out) : "memory"); }

}  // namespace bench

#endif  // TARNEL_BENCH_INPUTS_H
