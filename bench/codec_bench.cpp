// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Per-token cost of the codec operations, beside the primitive tarnel_parse
// wraps: Nettle's AES-128 key schedule and one block decryption.
#include <benchmark/benchmark.h>
#include <nettle/aes.h>

#include <cstdint>
#include <cstring>

#include "aes.h"
#include "tarnel.h"

namespace {

constexpr char kKeyText[] = "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b";
constexpr char kToken[] = "jcrugtigeldcjtvthtuddvuneficbrbd";
constexpr uint8_t kKey[TARNEL_KEY_SIZE] = {0xec, 0x9d, 0x8a, 0x7b, 0x6c, 0x5d, 0x4e, 0x3f,
                                           0x2a, 0x1b, 0x0c, 0x9d, 0x8e, 0x7f, 0x6a, 0x5b};
constexpr uint8_t kCipher[TARNEL_BLOCK_SIZE] = {0x80, 0xce, 0x5d, 0x75, 0x3a, 0x20, 0x8d, 0xfd,
                                                0x6d, 0xe2, 0x2f, 0xeb, 0x34, 0x70, 0x1c, 0x12};

void BM_parse(benchmark::State &state) {
  uint8_t out[TARNEL_BLOCK_SIZE];
  for (auto _ : state) {
    tarnel_parse(kToken, kKey, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_parse);

// The floor for tarnel_parse: what it must do at the least.
void BM_nettle_set_key_and_decrypt(benchmark::State &state) {
  uint8_t out[TARNEL_BLOCK_SIZE];
  for (auto _ : state) {
    aes128_ctx ctx;
    aes128_set_decrypt_key(&ctx, kKey);
    aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, out, kCipher);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_nettle_set_key_and_decrypt);

// The decryption inside tarnel_parse, each backend, wipes included.
void BM_aes_decrypt_block(benchmark::State &state) {
  const auto backend = static_cast<tarnel::AesBackend>(state.range(0));
  if (!tarnel::aes_backend_available(backend)) {
    state.SkipWithError("backend not available on this CPU");
    return;
  }
  uint8_t block[TARNEL_BLOCK_SIZE];
  for (auto _ : state) {
    std::memcpy(block, kCipher, sizeof block);
    tarnel::aes_decrypt_block(backend, block, kKey);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_aes_decrypt_block)
    ->Arg(static_cast<int>(tarnel::AesBackend::kAesNi))
    ->Arg(static_cast<int>(tarnel::AesBackend::kPortable));

void BM_crc16(benchmark::State &state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tarnel_crc16(kCipher, TARNEL_BLOCK_SIZE));
  }
}
BENCHMARK(BM_crc16);

void BM_modhex_decode(benchmark::State &state) {
  uint8_t out[TARNEL_BLOCK_SIZE];
  for (auto _ : state) {
    tarnel_modhex_decode(out, kToken, TARNEL_BLOCK_SIZE);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_modhex_decode);

void BM_hex_decode(benchmark::State &state) {
  uint8_t out[TARNEL_BLOCK_SIZE];
  for (auto _ : state) {
    tarnel_hex_decode(out, kKeyText, TARNEL_BLOCK_SIZE);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_hex_decode);

}  // namespace

BENCHMARK_MAIN();
