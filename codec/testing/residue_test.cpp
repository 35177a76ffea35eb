// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Nothing of the key after a call: each call runs on a stack of its own,
// filled with a pattern beforehand, through residue_call, which hands it
// registers with nothing of the caller's in them and captures those that
// it may leave dirty. Then two checks:
//
// - The first calls of the process, lazily bound (the dynamic linker's
//   resolver then runs and saves registers below the stack): neither the
//   key nor any of its round keys (the FIPS 197 key expansion, computed
//   with Nettle, in its encryption and its decryption form, in AES order
//   or word by word in host order) is found, whole or as either 8-byte
//   half, on the stack or in the registers.
// - Every later call, differentially: the same call under two keys and
//   two tokens (or two key texts), each on a stack filled the same way,
//   must leave the same bytes everywhere on the stack and in every
//   captured register. Whatever differs depends on a secret, in any form.
// - Under a stream of signals, ordinary ones and glibc's own, a frame taken
//   during a call holds round keys, and calls with every signal blocked
//   around them leave none below them.
#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "decode.h"
#include "decode_paths.h"
#include "own_stack.h"
#include "parse_paths.h"
#include "residue_call.h"
#include "sanitizers.h"
#include "tarnel.h"
#include "test_support.h"
#include "verify.h"
#include "wipe.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNEL_TEST_ASAN_INTERFACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNEL_TEST_ASAN_INTERFACE 1
#endif
#endif
#if defined(TARNEL_TEST_ASAN_INTERFACE)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using tarnel_test::Block;
using tarnel_test::Registers;

constexpr size_t kStackSize = 64 * 1024;
constexpr uint8_t kFill = 0x5A;
// The codecs run on every length from 0 to kMaxBytes bytes: past two
// vectors of characters, so that every way a text can end inside one is
// tried, and past the checksum's first fold of four blocks after a first
// one (80 bytes), so that each of its ways through is.
constexpr size_t kMaxBytes = 100;
constexpr size_t kOutSize = 2 * kMaxBytes + 1;

// What one call left. Globals, since the call runs in a context of its own.
struct Run {
  tarnel_test::Call call = nullptr;
  const uint8_t *input = nullptr;
  uint8_t out[kOutSize] = {};
  Registers registers{};
  std::vector<uint8_t> stack = std::vector<uint8_t>(kStackSize);
};
Run g_run;

void entry() {
  residue_call(g_run.call, g_run.input, g_run.out, &g_run.registers, tarnel_test::vector_mode());
}

// Runs call(input, out) on a fresh stack filled with fill. The secret
// input of every run is copied into one buffer, so that every run sees
// the same pointer.
uint8_t g_input[2 * kMaxBytes + 1];

void run_on_own_stack(tarnel_test::Call call, const uint8_t *input, size_t size,
                      uint8_t fill = kFill) {
  std::memcpy(g_input, input, size);
  g_run.call = call;
  g_run.input = g_input;
  std::memset(g_run.out, 0, sizeof g_run.out);
  std::memset(&g_run.registers, 0, sizeof g_run.registers);
  std::fill(g_run.stack.begin(), g_run.stack.end(), fill);
  ASSERT_TRUE(tarnel_test::run_on_stack(g_run.stack.data(), g_run.stack.size(), entry));
}

// The calls under test, each taking its secret input and writing its
// output. A key's text, for the hex decoder, is kept beside the key.
// Both tokens pass through one buffer, so that the calls see the same
// pointers whichever they decrypt.
constexpr const char *kTokens[2] = {"hkrfuctjhlincfectjrtnijcicnfrggl", tarnel_test::kSampleToken};
char g_token[TARNEL_TOKEN_LENGTH + 1];
uint8_t g_cipher[TARNEL_BLOCK_SIZE];  // the token's block, for the backends
void use_token(int k) {
  std::memcpy(g_token, kTokens[k], sizeof g_token);
  tarnel_modhex_decode(g_cipher, g_token, TARNEL_BLOCK_SIZE);
}

// A secret: kMaxBytes bytes, the first TARNEL_KEY_SIZE of them the key,
// and their texts in hex and ModHex.
struct Secret {
  Block key;
  uint8_t bytes[kMaxBytes];
  char text[2 * kMaxBytes + 1];
  char modhex[2 * kMaxBytes + 1];
};

Secret secret_of(unsigned k) {
  Secret s{};
  for (size_t i = 0; i < kMaxBytes; ++i) {
    s.bytes[i] = static_cast<uint8_t>(k * 71 + i * 13 + 0x2b);
  }
  std::memcpy(s.key.data(), s.bytes, s.key.size());
  for (size_t i = 0; i < kMaxBytes; ++i) {
    s.text[2 * i] = tarnel_test::kHexAlphabet[s.bytes[i] >> 4];
    s.text[2 * i + 1] = tarnel_test::kHexAlphabet[s.bytes[i] & 0x0F];
  }
  std::memcpy(s.modhex, tarnel_test::reference_modhex(s.bytes, kMaxBytes).c_str(), sizeof s.modhex);
  return s;
}

// tarnel_verify with a device's record from the secret's bytes: its key,
// then its uid, then its last counter. out gets the verdict and *seen.
constexpr size_t kUidAt = TARNEL_KEY_SIZE;
constexpr size_t kLastAt = kUidAt + TARNEL_UID_SIZE;
// Inlined, by shifts, with no local whose address is taken: under
// AddressSanitizer a call of its own, or such a local, would leave last in
// the harness's own frames, which are not the library's to burn.
[[gnu::always_inline]] inline uint32_t last_of(const uint8_t *record) {
  const uint8_t *p = record + kLastAt;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void write_verdict(int reason, uint32_t seen, uint8_t *out) {
  std::memset(out, 0, TARNEL_BLOCK_SIZE);
  out[0] = static_cast<uint8_t>(reason);
  std::memcpy(out + 1, &seen, sizeof seen);
}
// The trampoline runs a call of two arguments, (the secret, out): each
// adapter below runs row kRow of one of the harnesses' lists (backends.h)
// with the rest of its inputs from here, and stores what it returns.
struct VerifyOf {
  template <size_t kRow>
  static void at(const uint8_t *record, uint8_t *out) {
    uint32_t seen = 0;
    const int reason =
        tarnel_test::kVerify[kRow].call(g_token, record, record + kUidAt, last_of(record), &seen);
    write_verdict(reason, seen, out);
  }
};
// The verdict with one parse row, as tarnel_verify runs it: the burn of
// its frame after it.
struct VerdictOf {
  template <size_t kRow>
  static void at(const uint8_t *record, uint8_t *out) {
    // The functions first: the calls that choose them must not see last in
    // a register of the harness's.
    const tarnel::ParseFunction parse_path = tarnel_test::kParse[kRow].call;
    const tarnel::Crc16Function crc16 = tarnel::row(tarnel::chosen<tarnel::Crc16Path>()).function;
    asm volatile("" : : "r"(crc16) : "memory");
    uint32_t seen = 0;
    const int reason = tarnel::verify_block(last_of(record), parse_path, crc16, g_token, record,
                                            record + kUidAt, &seen);
    tarnel::burn_stack<tarnel::kVerifyStackDepth>();
    write_verdict(reason, seen, out);
  }
};
struct ParseOf {
  template <size_t kRow>
  static void at(const uint8_t *key, uint8_t *out) {
    tarnel_test::kParse[kRow].call(g_token, key, out);
  }
};
struct BackendOf {
  template <size_t kRow>
  static void at(const uint8_t *key, uint8_t *out) {
    tarnel_test::kBackends[kRow].call(out, g_cipher, key);
  }
};

void hex_decode(const uint8_t *text, uint8_t *out) {
  tarnel_hex_decode(out, reinterpret_cast<const char *>(text), TARNEL_KEY_SIZE);
}

// The codecs at the length of the run, g_length bytes.
size_t g_length = 0;
struct DecoderOf {
  template <size_t kRow>
  static void at(const uint8_t *text, uint8_t *out) {
    tarnel_test::kDecoders[kRow].call(out, reinterpret_cast<const char *>(text), g_length);
  }
};
void modhex_encode_n(const uint8_t *bytes, uint8_t *out) {
  tarnel_modhex_encode(reinterpret_cast<char *>(out), bytes, g_length);
}
// The result, which stays in the return register, is stored as it is
// there, in host order, so that no other register takes a part of it.
struct Crc16Of {
  template <size_t kRow>
  static void at(const uint8_t *bytes, uint8_t *out) {
    const uint16_t fcs = tarnel_test::kCrc16[kRow].call(bytes, g_length);
    std::memcpy(out, &fcs, sizeof fcs);
  }
};

// What a call takes of a secret, and what it writes.
enum class Input { kBytes, kHexText, kModhexText };
enum class Output { kBytes, kChecksum, kVerdict };

// A row of the harnesses' lists as the trampoline runs it, with what it
// takes and writes.
struct Case : tarnel_test::Callable<tarnel_test::Call> {
  Input takes;
  Output writes = Output::kBytes;
};

// Each row of rows, prefix before its name, run by Of's adapter.
template <typename Of, typename Rows>
void add_rows(std::vector<Case> &all, const Rows &rows, const std::string &prefix,
              Output writes = Output::kBytes) {
  for (size_t row = 0; row < rows.size(); ++row) {
    const auto &r = rows[row];
    const Input takes = r.alphabet == nullptr                     ? Input::kBytes
                        : r.alphabet == tarnel_test::kHexAlphabet ? Input::kHexText
                                                                  : Input::kModhexText;
    all.push_back(
        {{prefix + r.name, tarnel_test::adapter<Of>(rows, row), r.here, r.why, r.alphabet, r.path},
         takes,
         writes});
  }
}

// The calls that take a key: each operation's public function first (its
// first call binds it and makes its choice), then its rows; and the
// verdict on each parse row.
const std::vector<Case> kCases = [] {
  std::vector<Case> all;
  add_rows<ParseOf>(all, tarnel_test::kParse, "parse ");
  all.push_back({{"tarnel_hex_decode", hex_decode, true, ""}, Input::kHexText});
  add_rows<VerifyOf>(all, tarnel_test::kVerify, "verify ", Output::kVerdict);
  add_rows<BackendOf>(all, tarnel_test::kBackends, "backend ");
  add_rows<VerdictOf>(all, tarnel_test::kParse, "verdict on parse ", Output::kVerdict);
  return all;
}();

// The codecs that see secrets of any length: a key's text, or a decrypted
// block and the ModHex text of its bytes; each public function and each
// of its paths.
const std::vector<Case> kCodecs = [] {
  std::vector<Case> all = {{{"tarnel_modhex_encode", modhex_encode_n, true, ""}, Input::kBytes}};
  add_rows<Crc16Of>(all, tarnel_test::kCrc16, "checksum ", Output::kChecksum);
  add_rows<DecoderOf>(all, tarnel_test::kDecoders, "decoder ");
  return all;
}();

bool runs_here(const Case &c) {
  if (!c.runs_here()) {
    std::printf("%s: skipped, %s\n", c.name.c_str(), c.why.c_str());
    return false;
  }
  return true;
}

void run_with(tarnel_test::Call call, Input takes, const Secret &s, uint8_t fill = kFill) {
  switch (takes) {
    case Input::kBytes:
      run_on_own_stack(call, s.bytes, sizeof s.bytes, fill);
      break;
    case Input::kHexText:
      run_on_own_stack(call, reinterpret_cast<const uint8_t *>(s.text), sizeof s.text, fill);
      break;
    case Input::kModhexText:
      run_on_own_stack(call, reinterpret_cast<const uint8_t *>(s.modhex), sizeof s.modhex, fill);
      break;
  }
}

// What the call is meant to write: the key's bytes, the token's block,
// or a verdict (the test's tokens were not made under its keys: a bad
// checksum, seen 0).
Block expected_out(const Case &c, const Secret &s) {
  if (c.writes == Output::kVerdict) {
    Block verdict{};
    verdict[0] = TARNEL_BAD_CHECKSUM;
    return verdict;
  }
  return c.takes == Input::kHexText ? s.key : tarnel_test::decrypt_token(g_token, s.key.data());
}

Block out_block() {
  Block out{};
  std::memcpy(out.data(), g_run.out, out.size());
  return out;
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

// The round keys as bytes in AES order, and with each 32-bit word's bytes
// reversed, as a schedule kept in host-order words has them on a
// little-endian host.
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

// Where the whole or a half of any of patterns stands in memory.
void find_patterns(const std::vector<Block> &patterns, const uint8_t *memory, size_t size,
                   const std::string &where, std::vector<std::string> *found) {
  for (size_t k = 0; k < patterns.size(); ++k) {
    for (size_t half = 0; half < 2; ++half) {
      const uint8_t *needle = patterns[k].data() + 8 * half;
      const uint8_t *end = memory + size;
      for (const uint8_t *at = std::search(memory, end, needle, needle + 8); at != end;
           at = std::search(at + 1, end, needle, needle + 8)) {
        found->push_back(where + " +" + std::to_string(at - memory) + ": round key " +
                         std::to_string(k) + " half " + std::to_string(half));
      }
    }
  }
}

// The part of the stack below the call, the callee's: above it lie the
// harness's own frames, and what its callee-saved registers held.
size_t callee_part(const Registers &registers) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(g_run.stack.data());
  const size_t part = registers.stack_pointer - base;
  return part <= g_run.stack.size() ? part : 0;
}

// The round keys of key, anywhere in what the last run left.
// The stack is searched to depth bytes below the call, or all of it.
std::vector<std::string> round_keys_left(const Block &key, size_t depth = kStackSize) {
  const std::vector<Block> patterns = patterns_of(key);
  std::vector<std::string> found;
  const size_t part = callee_part(g_run.registers);
  if (part == 0) {
    return {"the call ran off its stack"};
  }
  const size_t from = part > depth ? part - depth : 0;
  find_patterns(patterns, g_run.stack.data() + from, part - from, "stack", &found);
  find_patterns(patterns, &g_run.registers.vector[0][0], sizeof g_run.registers.vector,
                "vector registers", &found);
  find_patterns(patterns, reinterpret_cast<const uint8_t *>(g_run.registers.general),
                sizeof g_run.registers.general, "general registers", &found);
  find_patterns(patterns, reinterpret_cast<const uint8_t *>(g_run.registers.mask),
                sizeof g_run.registers.mask, "mask registers", &found);
  return found;
}

// Every stack range below the call and every register in which two runs'
// leftovers differ.
std::vector<std::string> differences(const std::vector<uint8_t> &stack_a, const Registers &regs_a,
                                     const std::vector<uint8_t> &stack_b, const Registers &regs_b,
                                     size_t first_general) {
  std::vector<std::string> found;
  const size_t part = callee_part(regs_a);
  if (regs_a.stack_pointer != regs_b.stack_pointer || part == 0) {
    return {"the call ran at another depth, or off its stack"};
  }
  for (size_t i = 0; i < part; ++i) {
    if (stack_a[i] != stack_b[i]) {
      size_t end = i;
      while (end < part && stack_a[end] != stack_b[end]) {
        ++end;
      }
      found.push_back("stack +" + std::to_string(i) + ": " + std::to_string(end - i) + " bytes");
      i = end;
    }
  }
  // None are captured on some targets.
  // cppcheck-suppress unsignedLessThanZero
  for (size_t r = first_general; r < tarnel_test::kGeneralRegisters; ++r) {
    if (regs_a.general[r] != regs_b.general[r]) {
      found.push_back(std::string("register ") + tarnel_test::general_register_name(r));
    }
  }
  // cppcheck-suppress unsignedLessThanZero
  for (size_t r = 0; r < tarnel_test::kVectorRegisters; ++r) {
    if (std::memcmp(regs_a.vector[r], regs_b.vector[r], tarnel_test::kVectorBytes) != 0) {
      found.push_back(std::string("vector register ") + tarnel_test::vector_register_name(r));
    }
  }
  // cppcheck-suppress unsignedLessThanZero
  for (size_t r = 0; r < tarnel_test::kMaskRegisters; ++r) {
    if (regs_a.mask[r] != regs_b.mask[r]) {
      found.push_back("mask register k" + std::to_string(r));
    }
  }
  return found;
}

// Runs call under two secrets and two tokens, after one run that binds
// whatever it calls, and returns every difference in what they left. A
// call that returns its result leaves it in the first general register
// (rax, eax, x0), which is then not compared.
std::vector<std::string> differential(tarnel_test::Call call, Input takes, Block *outs = nullptr,
                                      bool returns = false) {
  use_token(0);
  run_with(call, takes, secret_of(1));
  run_with(call, takes, secret_of(1));
  const std::vector<uint8_t> stack = g_run.stack;
  const Registers registers = g_run.registers;
  if (outs != nullptr) {
    outs[0] = out_block();
  }
  use_token(1);
  run_with(call, takes, secret_of(2));
  if (outs != nullptr) {
    outs[1] = out_block();
  }
  use_token(0);
  return differences(stack, registers, g_run.stack, g_run.registers, returns ? 1 : 0);
}

// First in the file, so that the first calls of the process are these:
// that is when the lazy binding runs. The caller's own copy of the key,
// put into every vector register just before, must not count.
// AddressSanitizer with detect_stack_use_after_return=1 gives each frame
// a place in its fake stack, memory of its own away from the thread's
// stack, where no burn reaches: a sanitizer build so run is out of the
// promise's scope (SECURITY.md), and these tests say so and stop.
class OutOfScope : public testing::Environment {
 public:
  void SetUp() override {
#if defined(TARNEL_TEST_ASAN_INTERFACE)
    if (__asan_get_current_fake_stack() != nullptr) {
      GTEST_SKIP() << "ASan's detect_stack_use_after_return moves frames to its fake stack, "
                      "which no burn reaches: out of scope";
    }
#endif
  }
};
const testing::Environment *const g_out_of_scope =
    testing::AddGlobalTestEnvironment(new OutOfScope);

TEST(Residue, NothingOfTheKeyAfterTheFirstCalls) {
  use_token(0);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    if (!runs_here(c)) {
      continue;
    }
    const Secret s = secret_of(0);
    tarnel_test::fill_vector_registers(s.key.data());
    run_with(c.call, c.takes, s);
    EXPECT_EQ(round_keys_left(s.key), std::vector<std::string>{});
    EXPECT_EQ(out_block(), expected_out(c, s));
  }
}

TEST(Residue, LaterCallsLeaveTheSameUnderAnyKey) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    if (!runs_here(c)) {
      continue;
    }
    Block outs[2];
    EXPECT_EQ(differential(c.call, c.takes, outs), std::vector<std::string>{});
    use_token(0);
    EXPECT_EQ(outs[0], expected_out(c, secret_of(1)));
    use_token(1);
    EXPECT_EQ(outs[1], expected_out(c, secret_of(2)));
    use_token(0);
  }
#if defined(TARNEL_RESIDUE_NO_REGISTERS)
  std::printf("registers are not captured on this target: the stack alone is compared\n");
#endif
}

// What a codec is meant to write for s at the run's length.
std::vector<uint8_t> expected_codec_out(const Case &c, const Secret &s) {
  if (c.writes == Output::kChecksum) {
    const uint16_t fcs = tarnel_test::fcs16_bitwise(s.bytes, g_length);
    std::vector<uint8_t> out(sizeof fcs);
    std::memcpy(out.data(), &fcs, sizeof fcs);
    return out;
  }
  if (c.call == modhex_encode_n) {
    const std::string text = tarnel_test::reference_modhex(s.bytes, g_length);
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
  }
  return {s.bytes, s.bytes + g_length};
}

// The codecs at every length: a secret's bytes or characters left in a
// register or in a frame by the last, partial vector of a text, or by code
// that the compiler did not inline, would differ here.
TEST(Residue, TheCodecsLeaveTheSameAtEveryLength) {
  for (const Case &c : kCodecs) {
    if (!runs_here(c)) {
      continue;
    }
    for (g_length = 0; g_length <= kMaxBytes; ++g_length) {
      SCOPED_TRACE(c.name + ", n = " + std::to_string(g_length));
      EXPECT_EQ(differential(c.call, c.takes, nullptr, c.writes == Output::kChecksum),
                std::vector<std::string>{});
      const std::vector<uint8_t> expected = expected_codec_out(c, secret_of(2));
      EXPECT_EQ(std::vector<uint8_t>(g_run.out, g_run.out + expected.size()), expected);
    }
  }
  g_length = 0;
}

// The functions whose frames a burn overwrites after them, each called
// here without it, and the depth burned below the stack pointer of the
// function that called it: each burn must reach as deep as the frames it
// covers, in every build (its flags change the frames).
template <tarnel::AesBackend id>
void backend_unburned(const uint8_t *key, uint8_t *out) {
  tarnel::row(id).unburned(out, g_cipher, key);
}
template <tarnel::DecodePath id>
void hex_unburned(const uint8_t *text, uint8_t *out) {
  tarnel::row(id).unburned.hex(out, reinterpret_cast<const char *>(text), kMaxBytes);
}
template <tarnel::DecodePath id>
void modhex_unburned(const uint8_t *text, uint8_t *out) {
  tarnel::row(id).unburned.modhex(out, reinterpret_cast<const char *>(text), kMaxBytes);
}

struct Burned {
  const char *name;
  tarnel_test::Call call;
  Input takes;
  size_t depth;
  bool (*runs_here)();
};

// A row of any table.
template <auto id>
bool here() {
  return tarnel::available(id);
}
using tarnel::AesBackend;
using tarnel::DecodePath;

// The bytes below the call that it changed, down to the deepest: two runs
// on stacks filled with different bytes, so that a byte that the call
// wrote equal to one fill shows in the other.
size_t depth_reached(const Burned &b, const Secret &s) {
  size_t reached = 0;
  for (const uint8_t fill : {kFill, static_cast<uint8_t>(~kFill)}) {
    run_with(b.call, b.takes, s, fill);
    const size_t part = callee_part(g_run.registers);
    size_t lowest = 0;
    while (lowest < part && g_run.stack[lowest] == fill) {
      ++lowest;
    }
    reached = std::max(reached, part - lowest);
  }
  return reached;
}

TEST(Residue, BurnsCoverEveryFrame) {
  use_token(0);
  // Every row that burns, from the tables.
  std::vector<Burned> burned;
  tarnel_test::for_each_row<AesBackend>([&](auto row) {
    constexpr auto id = decltype(row)::value;
    if (tarnel::row(id).burn != 0) {
      burned.push_back({tarnel::row(id).name, backend_unburned<id>, Input::kBytes,
                        tarnel::row(id).burn, here<id>});
    }
  });
  tarnel_test::for_each_row<DecodePath>([&](auto row) {
    constexpr auto id = decltype(row)::value;
    if (tarnel::row(id).burn != 0) {
      burned.push_back(
          {"hex decoder", hex_unburned<id>, Input::kHexText, tarnel::row(id).burn, here<id>});
      burned.push_back({"ModHex decoder", modhex_unburned<id>, Input::kModhexText,
                        tarnel::row(id).burn, here<id>});
    }
  });
  ASSERT_FALSE(burned.empty()) << "the portable backend burns on every target";
  for (const Burned &b : burned) {
    SCOPED_TRACE(b.name);
    if (!b.runs_here()) {
      std::printf("%s: not on this CPU, skipped\n", b.name);
      continue;
    }
    const size_t reached = depth_reached(b, secret_of(1));
    std::printf("%s: %zu bytes below its caller, %zu burned\n", b.name, reached, b.depth);
    EXPECT_GT(reached, 0U) << "the call ran, and wrote its frame";
    EXPECT_LE(reached, b.depth);
  }
}

// Controls: what a leak of each kind leaves must be found.
// The copy's address goes to an asm that claims to read memory, so every
// compiler must keep the sixteen bytes whole and in order in the frame
// (a volatile array, clang splits into bytes of its own choosing).
[[gnu::noinline]] void key_copy_in_frame(const uint8_t *key, uint8_t *out) {
  uint8_t copy[TARNEL_KEY_SIZE];
  std::memcpy(copy, key, sizeof copy);
  asm volatile("" : : "r"(copy) : "memory");
  out[0] = copy[0];
}

// Every round key in the frame, as a schedule kept in memory leaves them
// (Nettle's decryption schedule, words in host order), rather than the key
// itself: the middle ones, with InvMixColumns applied, are patterns 12 to
// 20 of round_keys.
[[gnu::noinline]] void round_keys_in_frame(const uint8_t *key, uint8_t *out) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, key);
  asm volatile("" : : "r"(&ctx) : "memory");
  out[0] = 0;
}

// Key-dependent, but no round key: invisible to the pattern search.
[[gnu::noinline]] void key_dependent_byte_in_frame(const uint8_t *key, uint8_t *out) {
  volatile uint8_t mixed = static_cast<uint8_t>(key[3] * 7 + 1);
  out[0] = mixed;
}

#if !defined(TARNEL_RESIDUE_NO_REGISTERS)
[[gnu::noinline]] void key_dependent_general_register(const uint8_t *key, uint8_t *out) {
  out[0] = 0;
#if defined(__x86_64__)
  asm volatile("movzbl (%0), %%r10d\n\tnotl %%r10d" : : "r"(key) : "r10");
#elif defined(__i386__)
  asm volatile("movzbl (%0), %%ecx\n\tnotl %%ecx" : : "r"(key) : "ecx");
#elif defined(__aarch64__)
  asm volatile("ldrb w9, [%0]\n\tmvn w9, w9" : : "r"(key) : "x9");
#endif
}
#endif

TEST(Residue, TheChecksFindWhatIsLeft) {
  const Block key = secret_of(1).key;
  // The reference schedule starts with the key, and its first expanded
  // round key is that of FIPS 197 Appendix A.1 for that appendix's key.
  ASSERT_EQ(round_keys(key)[0], key);
  const Block fips_key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const Block fips_round1 = {0xa0, 0xfa, 0xfe, 0x17, 0x88, 0x54, 0x2c, 0xb1,
                             0x23, 0xa3, 0x39, 0x39, 0x2a, 0x6c, 0x76, 0x05};
  ASSERT_EQ(round_keys(fips_key)[1], fips_round1);

  run_on_own_stack(key_copy_in_frame, key.data(), key.size());
  EXPECT_FALSE(round_keys_left(key).empty());
  run_on_own_stack(round_keys_in_frame, key.data(), key.size());
  const std::vector<std::string> spilled = round_keys_left(key);
  // Pattern 16: in AES order, as Nettle's words lie in a little-endian
  // host's memory, or with each word's bytes reversed (the second half of
  // patterns_of), as they lie in a big-endian host's.
  const size_t swapped = 16 + round_keys(key).size();
  EXPECT_NE(std::find_if(spilled.begin(), spilled.end(),
                         [swapped](const std::string &s) {
                           return s.find("round key 16 ") != std::string::npos ||
                                  s.find("round key " + std::to_string(swapped) + " ") !=
                                      std::string::npos;
                         }),
            spilled.end())
      << "a middle round key in the frame must be found: " << testing::PrintToString(spilled);
  EXPECT_FALSE(differential(key_copy_in_frame, Input::kBytes).empty());
  EXPECT_FALSE(differential(key_dependent_byte_in_frame, Input::kBytes).empty());
#if !defined(TARNEL_RESIDUE_NO_REGISTERS)
  EXPECT_FALSE(differential(key_dependent_general_register, Input::kBytes).empty());
  if (tarnel_test::vector_mode() > 0) {
    run_on_own_stack(tarnel_test::key_in_vector_register, key.data(), key.size());
    EXPECT_FALSE(round_keys_left(key).empty());
    EXPECT_FALSE(differential(tarnel_test::key_in_vector_register, Input::kBytes).empty());
  }
#endif
#if defined(__x86_64__)
  const unsigned mode = tarnel_test::vector_mode();
  if (mode >= 2) {
    run_on_own_stack(tarnel_test::key_in_upper_half, key.data(), key.size());
    EXPECT_FALSE(round_keys_left(key).empty()) << "the upper half of a ymm register";
  } else {
    std::printf("no AVX here: the upper halves of ymm are not checked\n");
  }
  if (mode >= 3) {
    run_on_own_stack(tarnel_test::key_in_high_register, key.data(), key.size());
    EXPECT_FALSE(round_keys_left(key).empty()) << "xmm21";
    EXPECT_FALSE(differential(tarnel_test::key_byte_in_mask_register, Input::kBytes).empty())
        << "k3";
  } else {
    std::printf("no AVX-512 here: zmm16-31 and k0-7 are not checked\n");
  }
#endif
}

// A signal that arrives during a call: the kernel saves the interrupted
// registers, round keys and all, in a frame on the stack below the call,
// and the handler runs there, starting with the interrupted general
// registers. Neither is the library's to clear: tarnel(3) has the service
// block every signal around its calls with the rt_sigprocmask system call
// itself, since pthread_sigmask and sigprocmask leave out the two that
// glibc keeps for itself. One of those, SIGSETXID, glibc sends to every
// thread whenever any thread calls a set*id function. Two sources of
// signals, each from a thread of its own: SIGUSR1 sent to this thread
// every ~20 us, and setresgid(-1, -1, -1) called in a loop.
std::atomic<unsigned> g_signals{0};
void count_signal(int) { g_signals.fetch_add(1, std::memory_order_relaxed); }

// The whole mask, glibc's own signals included, through the system call.
void set_mask_raw(const sigset_t *mask, sigset_t *old) {
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, mask, old, _NSIG / 8);
}
sigset_t every_signal() {
  sigset_t all;
  std::memset(&all, 0xFF, sizeof all);
  return all;
}

enum class Source { kUsr1, kSetxid };

// How many signals the stream has sent (for SIGSETXID, taken by every
// thread: glibc's set*id returns only then).
std::atomic<unsigned> g_sent{0};

class SignalStream {
 public:
  SignalStream(Source source, pthread_t target) : source_(source) {
    struct sigaction action {};
    action.sa_handler = count_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &old_);
    sender_ = std::thread([this, target] {
      while (!stop_.load(std::memory_order_relaxed)) {
        bool sent = false;
        if (source_ == Source::kUsr1) {
          sent = pthread_kill(target, SIGUSR1) == 0;
          const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
          while (std::chrono::steady_clock::now() < until) {
          }
        } else {
          // Changes nothing, but glibc signals every thread all the same.
          const auto unchanged = static_cast<gid_t>(-1);
          sent = setresgid(unchanged, unchanged, unchanged) == 0;
        }
        if (sent) {
          g_sent.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  SignalStream(const SignalStream &) = delete;
  SignalStream &operator=(const SignalStream &) = delete;
  ~SignalStream() {
    stop_.store(true, std::memory_order_relaxed);
    // A set*id call returns once every thread has taken its signal.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    set_mask_raw(&usr1, nullptr);
    sender_.join();
    sigaction(SIGUSR1, &old_, nullptr);
  }

 private:
  Source source_;
  struct sigaction old_ {};
  std::atomic<bool> stop_{false};
  std::thread sender_;
};

// How the calls are guarded: not at all, by pthread_sigmask with a full
// set (what glibc lets it block), or by rt_sigprocmask with every signal.
enum class Guard { kNone, kPthreadSigmask, kRawSigprocmask };
Guard g_guard = Guard::kNone;

// Calls in a row on one stack, so that a signal lands in one more often;
// the guard around them, as a service would put it, and then every signal
// let in, so that what is pending is taken once the library has cleared
// what it held. Outside the calls the test keeps every signal blocked:
// there a frame would hold the harness's own registers (its copies of the
// key, the round keys it searches for).
constexpr int kCallsInARow = 1000;

void parses_under_guard(const uint8_t *key, uint8_t *out) {
  sigset_t open;
  sigemptyset(&open);
  const sigset_t all = every_signal();
  switch (g_guard) {
    case Guard::kNone:
      set_mask_raw(&open, nullptr);
      break;
    case Guard::kPthreadSigmask:
      pthread_sigmask(SIG_SETMASK, &all, nullptr);
      break;
    case Guard::kRawSigprocmask:
      break;
  }
  for (int i = 0; i < kCallsInARow; ++i) {
    tarnel_parse(g_token, key, out);
  }
  set_mask_raw(&open, nullptr);
  set_mask_raw(&all, nullptr);
}

// AddressSanitizer's runtime intercepts pthread_sigmask and hands the whole
// set to the system call: under it, glibc's own signals are blocked too.
constexpr bool kGlibcSigmask = !tarnel_test::kAddressSanitizer;

struct SignalCase {
  const char *name;
  Source source;
  Guard guard;
  bool leaves;  // whether a frame taken during a call is to be found
};

// A signal frame lies within a few KiB below the call (the saved vector
// registers take 2.7 KiB with AVX-512): the part searched.
constexpr size_t kSignalDepth = 16 * 1024;

TEST(Residue, SignalsLeaveRoundKeysUnlessEverySignalIsBlocked) {
  use_token(0);
  const Block key = secret_of(3).key;
  const std::vector<SignalCase> cases = {
      {"SIGUSR1, let in", Source::kUsr1, Guard::kNone, true},
      {"SIGUSR1, every signal blocked", Source::kUsr1, Guard::kRawSigprocmask, false},
      {"SIGSETXID, pthread_sigmask's full set", Source::kSetxid, Guard::kPthreadSigmask, true},
      {"SIGSETXID, every signal blocked", Source::kSetxid, Guard::kRawSigprocmask, false},
  };
  sigset_t old;
  const sigset_t all = every_signal();
  set_mask_raw(&all, &old);
  for (const SignalCase &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.guard == Guard::kPthreadSigmask && !kGlibcSigmask) {
      std::printf("%s: left out (a sanitizer's pthread_sigmask blocks every signal)\n", c.name);
      continue;
    }
    g_guard = c.guard;
    set_mask_raw(&all, nullptr);
    const SignalStream stream(c.source, pthread_self());
    if (c.leaves) {
      // Whether a signal lands inside a call is the machine's timing: runs
      // until one has, for at most a minute.
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      int runs = 0;
      bool found = false;
      while (!found && std::chrono::steady_clock::now() < until) {
        run_on_own_stack(parses_under_guard, key.data(), key.size());
        found = !round_keys_left(key, kSignalDepth).empty();
        ++runs;
      }
      std::printf("%s: round keys in a signal frame after %d runs of %d calls\n", c.name, runs,
                  kCallsInARow);
      EXPECT_TRUE(found) << "no signal frame taken during a call held round keys";
    } else {
      constexpr int kRuns = 2000;
      const unsigned before = g_sent.load(std::memory_order_relaxed);
      for (int run = 0; run < kRuns; ++run) {
        run_on_own_stack(parses_under_guard, key.data(), key.size());
        ASSERT_EQ(round_keys_left(key, kSignalDepth), std::vector<std::string>{}) << "run " << run;
      }
      const unsigned sent = g_sent.load(std::memory_order_relaxed) - before;
      std::printf("%s: %u signals in %d runs of %d calls, nothing left\n", c.name, sent, kRuns,
                  kCallsInARow);
      EXPECT_GT(sent, 0U);
    }
  }
  set_mask_raw(&old, nullptr);
}

}  // namespace
