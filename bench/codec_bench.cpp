// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Per-token cost of the codec operations, beside what tarnel_parse must do
// at the least: Nettle's AES-128 key schedule and one block decryption.
// The cases run interleaved, one slice of each per round, so that a
// machine whose speed drifts slows them all alike; each figure is the
// median over the rounds, and each ratio the median of the rounds' own
// ratios to Nettle.
//
// Usage: codec_bench [ROUNDS]   (default 101)
#include <nettle/aes.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aes.h"
#include "tarnel.h"

#if defined(__x86_64__)
#include "aes_ni_enclast.h"
#endif

namespace {

constexpr char kKeyText[] = "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b";
constexpr char kToken[] = "jcrugtigeldcjtvthtuddvuneficbrbd";
constexpr uint8_t kKey[TARNEL_KEY_SIZE] = {0xec, 0x9d, 0x8a, 0x7b, 0x6c, 0x5d, 0x4e, 0x3f,
                                           0x2a, 0x1b, 0x0c, 0x9d, 0x8e, 0x7f, 0x6a, 0x5b};
constexpr uint8_t kCipher[TARNEL_BLOCK_SIZE] = {0x80, 0xce, 0x5d, 0x75, 0x3a, 0x20, 0x8d, 0xfd,
                                                0x6d, 0xe2, 0x2f, 0xeb, 0x34, 0x70, 0x1c, 0x12};

// Keeps the compiler from dropping or hoisting the work on out.
inline void keep(const void *out) { asm volatile("" : : "r"(out) : "memory"); }

uint8_t g_out[TARNEL_BLOCK_SIZE];

void parse() { tarnel_parse(kToken, kKey, g_out); }

void nettle() {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, kKey);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, g_out, kCipher);
}

void backend_aes_ni() {
  tarnel::aes_decrypt_block(tarnel::AesBackend::kAesNi, g_out, kCipher, kKey);
}
void backend_armv8() {
  tarnel::aes_decrypt_block(tarnel::AesBackend::kArmv8, g_out, kCipher, kKey);
}
void backend_portable() {
  tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, g_out, kCipher, kKey);
}
#if defined(__x86_64__)
void keygenassist() { tarnel::aes_ni_decrypt(g_out, kCipher, kKey); }
void enclast() { bench::aes_ni_enclast_decrypt(g_out, kCipher, kKey); }
#endif

void modhex_decode() { tarnel_modhex_decode(g_out, kToken, TARNEL_BLOCK_SIZE); }
void hex_decode() { tarnel_hex_decode(g_out, kKeyText, TARNEL_BLOCK_SIZE); }
void crc16() { g_out[0] = static_cast<uint8_t>(tarnel_crc16(kCipher, TARNEL_BLOCK_SIZE)); }

struct Case {
  const char *name;
  void (*call)();
  bool available;
};

// ns per call over iterations calls.
double time_slice(void (*call)(), size_t iterations) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < iterations; ++i) {
    call();
    keep(g_out);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(iterations);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 101;
  if (rounds < 1) {
    std::fputs("usage: codec_bench [ROUNDS]\n", stderr);
    return 2;
  }
  using tarnel::AesBackend;
  const std::vector<Case> cases = {
    {"Nettle set_decrypt_key + decrypt", nettle, true},
    {"tarnel_parse", parse, true},
    {"AES-NI backend, wipes included", backend_aes_ni,
     tarnel::aes_backend_available(AesBackend::kAesNi)},
#if defined(__x86_64__)
    {"AES-NI alone, AESKEYGENASSIST schedule", keygenassist,
     tarnel::aes_backend_available(AesBackend::kAesNi)},
    {"AES-NI alone, AESENCLAST schedule", enclast,
     tarnel::aes_backend_available(AesBackend::kAesNi)},
#endif
    {"ARMv8 backend, wipes included", backend_armv8,
     tarnel::aes_backend_available(AesBackend::kArmv8)},
    {"portable backend, wipes included", backend_portable, true},
    {"tarnel_modhex_decode, 32 characters", modhex_decode, true},
    {"tarnel_hex_decode, 32 characters", hex_decode, true},
    {"tarnel_crc16, 16 bytes", crc16, true},
  };
  // Each slice about a quarter of a millisecond, from a first timing.
  std::vector<size_t> iterations(cases.size());
  std::vector<std::vector<double>> ns(cases.size());  // per call, one a round
  for (size_t c = 0; c < cases.size(); ++c) {
    if (cases[c].available) {
      const double first = time_slice(cases[c].call, 1000);
      iterations[c] = std::max<size_t>(100, static_cast<size_t>(250000.0 / std::max(first, 1.0)));
    }
  }
  for (long round = 0; round < rounds; ++round) {
    for (size_t c = 0; c < cases.size(); ++c) {
      if (cases[c].available) {
        ns[c].push_back(time_slice(cases[c].call, iterations[c]));
      }
    }
  }
  std::printf("%-38s %10s %12s\n", "per call, median of the rounds", "ns", "vs Nettle");
  for (size_t c = 0; c < cases.size(); ++c) {
    if (!cases[c].available) {
      std::printf("%-38s %10s %12s\n", cases[c].name, "-", "(not on this CPU)");
      continue;
    }
    std::vector<double> ratios;
    for (size_t r = 0; r < ns[c].size(); ++r) {
      ratios.push_back(ns[c][r] / ns[0][r]);
    }
    std::printf("%-38s %10.1f %12.3f\n", cases[c].name, median(ns[c]), median(ratios));
  }
  std::printf("(%ld interleaved rounds)\n", rounds);
  return 0;
}
