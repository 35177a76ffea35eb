// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The ways tarnel_parse can run: the choice for this CPU, and the paths
// that decode the token first and then decrypt with one AES backend.
#include "parse_paths.h"

#include "aes.h"
#include "cpu.h"
#include "decode.h"
#include "wipe.h"

namespace tarnel {
namespace {

#if defined(__x86_64__)
constexpr bool kFusedTarget = true;
#else
constexpr bool kFusedTarget = false;
#endif

// The ciphertext is public, but it is cleared all the same: a call then
// leaves the same bytes whatever the token, and any difference (the
// residue test looks for them) is a leak.
void parse_on_backend(AesBackend backend, const char *token, const uint8_t *key, uint8_t *dst) {
  uint8_t cipher[kBlockSize];
  decode_without_residue<Modhex>(cipher, token, kBlockSize);
  aes_decrypt_block(backend, dst, cipher, key);
  wipe(cipher);
}

void parse_portable(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_on_backend(AesBackend::kPortable, token, key, dst);
}
void parse_armv8(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_on_backend(AesBackend::kArmv8, token, key, dst);
}
void parse_aes_ni(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_on_backend(AesBackend::kAesNi, token, key, dst);
}

}  // namespace

bool parse_path_available(ParsePath path) { return parse_path_runs(path, cpu_features()); }

ParsePath parse_default_path() { return parse_path_for(cpu_features()); }

bool parse_path_runs(ParsePath path, unsigned features) {
  const bool fused = kFusedTarget && (features & kCpuAesNi) != 0;
  switch (path) {
    case ParsePath::kPortable:
      return true;
    case ParsePath::kArmv8:
      return aes_backend_runs(AesBackend::kArmv8, features);
    case ParsePath::kAesNi:
      return aes_backend_runs(AesBackend::kAesNi, features);
    case ParsePath::kSsse3Assist:
    case ParsePath::kSsse3Enclast:
      return fused;
    case ParsePath::kAvx2Assist:
    case ParsePath::kAvx2Enclast:
      // Always false where the target has no fused paths.
      // cppcheck-suppress knownConditionTrueFalse
      return fused && (features & kCpuAvx2) != 0;
  }
  return false;
}

ParsePath parse_path_for(unsigned features) {
  if (kFusedTarget && (features & kCpuAesNi) != 0) {
    const bool amd = (features & kCpuAmd) != 0;
    if ((features & kCpuAvx2) != 0) {
      return amd ? ParsePath::kAvx2Assist : ParsePath::kAvx2Enclast;
    }
    return amd ? ParsePath::kSsse3Assist : ParsePath::kSsse3Enclast;
  }
  switch (aes_backend_for(features)) {
    case AesBackend::kAesNi:
      return ParsePath::kAesNi;
    case AesBackend::kArmv8:
      return ParsePath::kArmv8;
    case AesBackend::kPortable:
      break;
  }
  return ParsePath::kPortable;
}

ParseFunction parse_function(ParsePath path) {
  // The path is public (it follows the CPU), so branching on it is safe.
  switch (path) {
    case ParsePath::kPortable:
      return parse_portable;
    case ParsePath::kArmv8:
      return parse_armv8;
    case ParsePath::kAesNi:
      return parse_aes_ni;
    case ParsePath::kSsse3Assist:
    case ParsePath::kSsse3Enclast:
    case ParsePath::kAvx2Assist:
    case ParsePath::kAvx2Enclast:
      break;
  }
  return fused_parse_function(path);
}

void parse_with(ParsePath path, const char *token, const uint8_t *key, uint8_t *dst) {
  parse_function(path)(token, key, dst);
}

}  // namespace tarnel
