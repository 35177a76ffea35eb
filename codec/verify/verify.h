// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_verify can run, and the parts of it that every way
// shares. Internal to the library; the tests run each path.
#ifndef TARNEL_VERIFY_H
#define TARNEL_VERIFY_H

#include <cstddef>
#include <cstdint>

#include "crc16_paths.h"
#include "parse_paths.h"
#include "paths.h"
#include "tarnel.h"
#include "wipe.h"

namespace tarnel {

// The rows of kVerifyPaths.
enum class VerifyPath : unsigned char {
  // x86-64 with AES-NI, AVX2 and PCLMULQDQ, fused: tarnel_parse's fused
  // AVX2 path, the text's alphabet tested in the vectors it is decoded
  // from, the checksum of the block in its register and the verdict, with
  // nothing written to memory but *seen. The key schedule in two forms.
  kAvx2Assist,
  kAvx2Enclast,
  // Every CPU: the text's checks, then tarnel_parse's and tarnel_crc16's
  // chosen paths into a block in the frame, then the verdict.
  kChosenPaths,
  kCount,  // not a row: how many there are, which sizes the table
};

// tarnel_verify's signature and contract.
using VerifyFunction = int (*)(const char *token, const uint8_t *key, const uint8_t *uid,
                               uint32_t last, uint32_t *seen);

// The paths, fastest first: fused where the CPU has what it needs, with
// the schedule that its vendor runs fastest.
extern const Path<VerifyFunction> kVerifyPaths[static_cast<size_t>(VerifyPath::kCount)];

[[gnu::always_inline]] inline const auto &table(VerifyPath) { return kVerifyPaths; }

// Whether the text at token is exactly TARNEL_TOKEN_LENGTH ModHex
// characters, of either case, then its NUL. Public: it may branch, and
// reads no character past the first that fails (a NUL among them).
bool well_formed_token(const char *token);

// What a compiler may not see through: a value it must assume any, so
// that it cannot turn the masks built from it back into branches.
[[gnu::always_inline]] inline uint32_t opaque(uint32_t x) {
  asm("" : "+r"(x));
  return x;
}

// 1 where x is not 0, else 0.
[[gnu::always_inline]] inline uint32_t nonzero(uint64_t x) {
  return opaque(static_cast<uint32_t>((x | (0U - x)) >> 63));
}

// The verdict's reasons by the outcome of its three checks, a number from 0
// to 7 (the checksum's failure 4, the uid's 2, a replay 1), four bits each.
constexpr uint32_t reasons_by_outcome() {
  constexpr int kReason[8] = {TARNEL_ACCEPTED,     TARNEL_REPLAYED,     TARNEL_WRONG_UID,
                              TARNEL_WRONG_UID,    TARNEL_BAD_CHECKSUM, TARNEL_BAD_CHECKSUM,
                              TARNEL_BAD_CHECKSUM, TARNEL_BAD_CHECKSUM};
  uint32_t reasons = 0;
  for (uint32_t outcome = 0; outcome < 8; ++outcome) {
    reasons |= static_cast<uint32_t>(kReason[outcome]) << (4 * outcome);
  }
  return reasons;
}
constexpr uint32_t kReasons = reasons_by_outcome();
static_assert(kReasons == 0x22223340U);

// The verdict from the block's checks, each 1 where it failed (its
// checksum, its uid; nonzero's results, which the compiler cannot see
// through), the block's seen and the record's last, as masks:
// the first check that failed, TARNEL_REPLAYED where seen is not past
// last, else TARNEL_ACCEPTED. Writes seen to *out where accepted, else 0.
[[gnu::always_inline]] inline uint32_t verdict(uint32_t bad_checksum, uint32_t bad_uid,
                                               uint32_t seen, uint32_t last, uint32_t *out) {
  // Not new where seen <= last: the 64-bit difference borrows, whatever
  // the two 32-bit values, exactly when last < seen.
  const uint32_t replayed =
      opaque(static_cast<uint32_t>((static_cast<uint64_t>(last) - seen) >> 63) ^ 1U);
  // The reason for each of the eight outcomes of the three checks, four
  // bits each, in one constant read at the outcome (checksum, uid, replay
  // from the high bit) times four: the first check that failed gives the
  // reason. A shift by a register takes the same time for every count on
  // every target here; a table in memory would be read at a secret address.
  const uint32_t reason = (kReasons >> (bad_checksum << 4 | bad_uid << 3 | replayed << 2)) & 0xFU;
  // reason is 0 exactly where accepted: then reason - 1 alone has its top
  // bit set.
  *out = seen & (0U - ((reason - 1U) >> 31));
  return reason;
}

// The verdict on a well-formed token (the chosen paths' row, less the
// text's checks), its block decrypted by parse and checked by crc16, in
// constant flow: one straight line from the decryption to the return,
// with the block wiped and the registers cleared but the reason. Writes
// *seen. Never inlined, so that the disassembly checks read it alone, and
// so that its caller burns its frame.
// last comes first: s390x passes its first five arguments in r2 to r6,
// and r6 is one that a callee saves, in its caller's frame.
[[gnu::noinline]] int verify_block(uint32_t last, ParseFunction parse, Crc16Function crc16,
                                   const char *token, const uint8_t *key, const uint8_t *uid,
                                   uint32_t *seen);

// Where a target passes arguments on the stack (32-bit x86 passes all of
// them there, s390x those past the fifth), a caller's copy of last lies in
// the callee's incoming argument area, which the callee may write: each
// function that takes last zeroes it there before it returns, on 32-bit
// x86. (On s390x every function of these has last among its first five.)
[[gnu::always_inline]] inline void wipe_argument([[maybe_unused]] uint32_t &argument) {
#if defined(__i386__)
  argument = 0;
  asm volatile("" : : "m"(argument) : "memory");
#endif
}

// How far below its caller verify_block's own frame reaches, and what the
// paths it calls leave that they do not burn themselves: callee-saved
// registers that held last across their calls. 512 bytes is more than
// GCC's or clang's frames for them on any target; the residue test fails
// where it is not.
constexpr size_t kVerifyStackDepth = 512 + kSanitizerDepth;

// The paths themselves: fused (verify_aes_ni.cpp), a trap where the
// target has no code for them; the chosen paths' (verify_block.cpp).
template <aes_ni::Schedule kSchedule>
TARNEL_X86_64_TARGET("aes,avx2,pclmul")
int verify_avx2(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                uint32_t *seen);
int verify_chosen_paths(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                        uint32_t *seen);

}  // namespace tarnel

#endif  // TARNEL_VERIFY_H
