// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "inspect_token.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "echo.h"
#include "tarnel.h"
#include "token_record.h"

namespace {

// Ten spaces, then "%02x " for each byte: the line ends with a space.
void print_dump(const uint8_t (&block)[kBlockSize]) {
  std::fputs("          ", stdout);
  for (const uint8_t byte : block) {
    std::printf("%02x ", byte);
  }
  std::putchar('\n');
}

}  // namespace

int inspect_token(const char *key_text, const char *token_text) {
  // First the token bytes, shown only; then the key bytes, which decrypt.
  uint8_t scratch[kBlockSize];
  uint8_t block[kBlockSize];
  char uid_modhex[2 * kUidSize + 1];

  std::fputs("Input:\n", stdout);
  std::fputs("  token: ", stdout);
  echo_text(token_text, std::strlen(token_text));
  std::putchar('\n');
  tarnel_modhex_decode(scratch, token_text, kBlockSize);
  print_dump(scratch);
  std::fputs("  aeskey: ", stdout);
  echo_text(key_text, std::strlen(key_text));
  std::putchar('\n');
  tarnel_hex_decode(scratch, key_text, kBlockSize);
  print_dump(scratch);

  // The parser decodes the token text again itself.
  tarnel_parse(token_text, scratch, block);
  std::fputs("Output:\n", stdout);
  print_dump(block);

  const token_record record(block);
  std::fputs("\nStruct:\n", stdout);
  std::fputs("  uid: ", stdout);
  for (size_t i = 0; i < kUidSize; ++i) {
    std::printf("%02x ", record.uid()[i]);
  }
  std::putchar('\n');
  std::printf("  counter: %d (0x%04x)\n", record.counter(), record.counter());
  std::printf("  timestamp (low): %d (0x%04x)\n", record.timestamp_low(), record.timestamp_low());
  std::printf("  timestamp (high): %d (0x%02x)\n", record.timestamp_high(),
              record.timestamp_high());
  std::printf("  session use: %d (0x%02x)\n", record.session_use(), record.session_use());
  std::printf("  random: %d (0x%02x)\n", record.random(), record.random());
  std::printf("  crc: %d (0x%04x)\n", record.crc(), record.crc());

  std::fputs("\nDerived:\n", stdout);
  std::printf("  cleaned counter: %d (0x%04x)\n", record.cleaned_counter(),
              record.cleaned_counter());
  tarnel_modhex_encode(uid_modhex, record.uid(), kUidSize);
  std::printf("  modhex uid: %s\n", uid_modhex);
  std::printf("  triggered by caps lock: %s\n", record.caps_lock() ? "yes" : "no");
  const uint16_t residue = record.residue();
  std::printf("  crc: %04X\n", residue);
  std::fputs("  crc check: ", stdout);
  if (token_record::good_residue(residue)) {
    std::fputs("ok\n", stdout);
    return 0;
  }
  std::fputs("fail\n", stdout);
  return 1;
}
