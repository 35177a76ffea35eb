// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Nothing of the key after a decryption: neither the key nor any of its
// round keys (the FIPS 197 key expansion, computed with Nettle, in its
// encryption and its decryption form) is found, whole or as either 8-byte
// half, in the stack that the call ran on or, on x86, in the vector
// registers that it returned with. Each call runs on a stack of its own,
// filled with a pattern beforehand, so that everything the call and its
// callees (the dynamic linker included) wrote there can be read back.
#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <ucontext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "aes.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

constexpr size_t kStackSize = 64 * 1024;
constexpr uint8_t kFill = 0x5A;

// What the call under test works on, and what it left. Globals, since the
// call runs in a context of its own.
struct Run {
  void (*call)(const uint8_t *key, uint8_t *out) = nullptr;
  Block key{};
  Block out{};
  alignas(16) uint8_t vector_registers[16][16] = {};
  std::vector<uint8_t> stack = std::vector<uint8_t>(kStackSize);
  ucontext_t caller{};
  ucontext_t callee{};
};
Run g_run;

#if defined(__i386__)
// 32-bit x86 has xmm0-7 only with SSE, which the AES-NI backend implies.
[[gnu::noinline, gnu::target("sse2")]] void capture_sse(uint8_t (*out)[16]) {
  asm volatile(
      "movdqu %%xmm0, 0(%0)\n\tmovdqu %%xmm1, 16(%0)\n\tmovdqu %%xmm2, 32(%0)\n\t"
      "movdqu %%xmm3, 48(%0)\n\tmovdqu %%xmm4, 64(%0)\n\tmovdqu %%xmm5, 80(%0)\n\t"
      "movdqu %%xmm6, 96(%0)\n\tmovdqu %%xmm7, 112(%0)"
      :
      : "r"(out)
      : "memory");
}
bool g_has_sse = false;
#endif

void entry() {
  g_run.call(g_run.key.data(), g_run.out.data());
#if defined(__x86_64__)
  // Straight after the return, before any other code can touch them.
  asm volatile(
      "movdqu %%xmm0, 0(%0)\n\tmovdqu %%xmm1, 16(%0)\n\tmovdqu %%xmm2, 32(%0)\n\t"
      "movdqu %%xmm3, 48(%0)\n\tmovdqu %%xmm4, 64(%0)\n\tmovdqu %%xmm5, 80(%0)\n\t"
      "movdqu %%xmm6, 96(%0)\n\tmovdqu %%xmm7, 112(%0)\n\tmovdqu %%xmm8, 128(%0)\n\t"
      "movdqu %%xmm9, 144(%0)\n\tmovdqu %%xmm10, 160(%0)\n\tmovdqu %%xmm11, 176(%0)\n\t"
      "movdqu %%xmm12, 192(%0)\n\tmovdqu %%xmm13, 208(%0)\n\tmovdqu %%xmm14, 224(%0)\n\t"
      "movdqu %%xmm15, 240(%0)"
      :
      : "r"(g_run.vector_registers)
      : "memory");
#elif defined(__i386__)
  if (g_has_sse) {
    capture_sse(g_run.vector_registers);
  }
#endif
}

// Runs call on a fresh stack filled with kFill.
void run_on_own_stack(void (*call)(const uint8_t *, uint8_t *), const Block &key) {
#if defined(__i386__)
  g_has_sse = tarnel::aes_backend_available(tarnel::AesBackend::kAesNi);
#endif
  g_run.call = call;
  g_run.key = key;
  std::fill(g_run.stack.begin(), g_run.stack.end(), kFill);
  std::memset(g_run.vector_registers, 0, sizeof g_run.vector_registers);
  ASSERT_EQ(getcontext(&g_run.callee), 0);
  g_run.callee.uc_stack.ss_sp = g_run.stack.data();
  g_run.callee.uc_stack.ss_size = g_run.stack.size();
  g_run.callee.uc_link = &g_run.caller;
  makecontext(&g_run.callee, entry, 0);
  ASSERT_EQ(swapcontext(&g_run.caller, &g_run.callee), 0);
}

// The key and its ten further round keys, as bytes in AES order, from
// Nettle's schedules: encryption (FIPS 197 5.2) and decryption (the
// equivalent inverse cipher, FIPS 197 5.3.5, whose middle round keys have
// InvMixColumns applied). Nettle keeps each word with its first byte
// least significant.
std::vector<Block> round_keys(const Block &key) {
  aes128_ctx schedules[2];
  aes128_set_encrypt_key(&schedules[0], key.data());
  aes128_set_decrypt_key(&schedules[1], key.data());
  std::vector<Block> keys;
  for (const aes128_ctx &ctx : schedules) {
    for (size_t round = 0; round <= _AES128_ROUNDS; ++round) {
      Block bytes{};
      for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(ctx.keys[4 * round + i / 4] >> (8 * (i % 4)));
      }
      keys.push_back(bytes);
    }
  }
  return keys;
}

// Where the whole or a half of any of patterns stands in memory.
std::vector<std::string> hits(const std::vector<Block> &patterns, const uint8_t *memory,
                              size_t size, const char *where) {
  std::vector<std::string> found;
  for (size_t k = 0; k < patterns.size(); ++k) {
    for (size_t half = 0; half < 2; ++half) {
      const uint8_t *needle = patterns[k].data() + 8 * half;
      const uint8_t *end = memory + size;
      for (const uint8_t *at = std::search(memory, end, needle, needle + 8); at != end;
           at = std::search(at + 1, end, needle, needle + 8)) {
        found.push_back(std::string(where) + " +" + std::to_string(at - memory) + ": round key " +
                        std::to_string(k) + " half " + std::to_string(half));
      }
    }
  }
  return found;
}

// The round keys as bytes in AES order, and with each 32-bit word's bytes
// reversed: the portable backend keeps its schedule as words in the host's
// byte order.
std::vector<Block> patterns_of(const Block &key) {
  std::vector<Block> patterns = round_keys(key);
  const size_t count = patterns.size();
  for (size_t k = 0; k < count; ++k) {
    Block swapped{};
    for (size_t i = 0; i < swapped.size(); ++i) {
      swapped[i] = patterns[k][i / 4 * 4 + 3 - i % 4];
    }
    patterns.push_back(swapped);
  }
  return patterns;
}

std::vector<std::string> residue_of(void (*call)(const uint8_t *, uint8_t *), const Block &key) {
  run_on_own_stack(call, key);
  const std::vector<Block> patterns = patterns_of(key);
  std::vector<std::string> found = hits(patterns, g_run.stack.data(), g_run.stack.size(), "stack");
  const std::vector<std::string> in_registers =
      hits(patterns, &g_run.vector_registers[0][0], sizeof g_run.vector_registers, "xmm");
  found.insert(found.end(), in_registers.begin(), in_registers.end());
  return found;
}

std::vector<Block> sample_keys() {
  std::vector<Block> keys;
  for (unsigned k = 0; k < 5; ++k) {
    Block key{};
    for (size_t i = 0; i < key.size(); ++i) {
      key[i] = static_cast<uint8_t>(k * 71 + i * 13 + 0x2b);
    }
    keys.push_back(key);
  }
  return keys;
}

constexpr char kToken[] = "hkrfuctjhlincfectjrtnijcicnfrggl";

void parse(const uint8_t *key, uint8_t *out) { tarnel_parse(kToken, key, out); }

void portable(const uint8_t *key, uint8_t *out) {
  tarnel_modhex_decode(out, kToken, TARNEL_BLOCK_SIZE);
  tarnel::aes_decrypt_block(tarnel::AesBackend::kPortable, out, key);
}

void aesni(const uint8_t *key, uint8_t *out) {
  tarnel_modhex_decode(out, kToken, TARNEL_BLOCK_SIZE);
  tarnel::aes_decrypt_block(tarnel::AesBackend::kAesNi, out, key);
}

// Controls: a copy of the key left in a frame, and one left in a vector
// register, must be found.
[[gnu::noinline]] void leave_key_on_stack(const uint8_t *key, uint8_t *out) {
  volatile uint8_t copy[TARNEL_KEY_SIZE];
  for (size_t i = 0; i < TARNEL_KEY_SIZE; ++i) {
    copy[i] = key[i];
  }
  out[0] = copy[0];
}

#if defined(__x86_64__)
[[gnu::noinline]] void leave_key_in_register(const uint8_t *key, uint8_t *out) {
  asm volatile("movdqu (%0), %%xmm5" : : "r"(key) : "xmm5");
  out[0] = 0;
}
#elif defined(__i386__)
[[gnu::noinline, gnu::target("sse2")]] void leave_key_in_register(const uint8_t *key,
                                                                  uint8_t *out) {
  asm volatile("movdqu (%0), %%xmm5" : : "r"(key) : "xmm5");
  out[0] = 0;
}
#endif

// First in the file, so that the first call of the process is among those
// checked: that is when any lazy binding would run.
TEST(Residue, NoneAfterTarnelParse) {
  for (const Block &key : sample_keys()) {
    EXPECT_EQ(residue_of(parse, key), std::vector<std::string>{});
    EXPECT_EQ(g_run.out, tarnel_test::decrypt_token(kToken, key.data()));
  }
}

TEST(Residue, NoneAfterEitherBackend) {
  const struct {
    const char *name;
    tarnel::AesBackend backend;
    void (*call)(const uint8_t *, uint8_t *);
  } cases[] = {{"AES-NI", tarnel::AesBackend::kAesNi, aesni},
               {"portable", tarnel::AesBackend::kPortable, portable}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!tarnel::aes_backend_available(c.backend)) {
      std::printf("%s backend not available on this CPU\n", c.name);
      continue;
    }
    for (const Block &key : sample_keys()) {
      EXPECT_EQ(residue_of(c.call, key), std::vector<std::string>{});
      EXPECT_EQ(g_run.out, tarnel_test::decrypt_token(kToken, key.data()));
    }
  }
}

TEST(Residue, TheScanFindsWhatIsLeft) {
  const Block key = sample_keys()[1];
  // The reference schedule starts with the key, and its first expanded
  // round key is that of FIPS 197 Appendix A.1 for that appendix's key.
  ASSERT_EQ(round_keys(key)[0], key);
  const Block fips_key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const Block fips_round1 = {0xa0, 0xfa, 0xfe, 0x17, 0x88, 0x54, 0x2c, 0xb1,
                             0x23, 0xa3, 0x39, 0x39, 0x2a, 0x6c, 0x76, 0x05};
  ASSERT_EQ(round_keys(fips_key)[1], fips_round1);

  EXPECT_FALSE(residue_of(leave_key_on_stack, key).empty());
#if defined(__x86_64__) || defined(__i386__)
  if (tarnel::aes_backend_available(tarnel::AesBackend::kAesNi)) {
    EXPECT_FALSE(residue_of(leave_key_in_register, key).empty());
  }
#endif
}

}  // namespace
