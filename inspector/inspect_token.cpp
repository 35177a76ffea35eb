// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
#include "inspect_token.h"

#include <cstdint>
#include <cstdio>

#include "echo.h"
#include "hex_digit.h"
#include "tarnel.h"
#include "token_record.h"

namespace {

// indent (at most ten characters), then each of the count bytes (at most
// 16) as "%02x " would print it (two lower-case digits and a space: the
// line ends with a space), then a line feed. Formatted here and written at
// once: printf for each byte was a fifth of the tool's run.
void print_bytes(const char *indent, const uint8_t *bytes, size_t count) {
  char line[10 + 3 * kBlockSize + 1];
  size_t at = 0;
  while (indent[at] != '\0') {
    line[at] = indent[at];
    ++at;
  }
  for (size_t i = 0; i < count; ++i) {
    line[at++] = hex_digit(bytes[i] >> 4);
    line[at++] = hex_digit(bytes[i] & 0x0FU);
    line[at++] = ' ';
  }
  line[at++] = '\n';
  std::fwrite(line, 1, at, stdout);
}

// Ten spaces, then the 16 bytes: a line of 58 characters and its line feed.
void print_dump(const uint8_t (&block)[kBlockSize]) {
  print_bytes("          ", block, kBlockSize);
}

}  // namespace

int inspect_token(const char *key_text, const char *token_text) {
  // First the token bytes, shown only; then the key bytes, which decrypt.
  uint8_t scratch[kBlockSize];
  uint8_t block[kBlockSize];
  char uid_modhex[2 * kUidSize + 1];

  std::fputs("Input:\n", stdout);
  echo_line("  token: ", token_text, kTokenTextLength, "");
  tarnel_modhex_decode(scratch, token_text, kBlockSize);
  print_dump(scratch);
  echo_line("  aeskey: ", key_text, kKeyTextLength, "");
  tarnel_hex_decode(scratch, key_text, kBlockSize);
  print_dump(scratch);

  // The parser decodes the token text again itself.
  tarnel_parse(token_text, scratch, block);
  std::fputs("Output:\n", stdout);
  print_dump(block);

  const token_record record(block);
  std::fputs("\nStruct:\n", stdout);
  print_bytes("  uid: ", record.uid(), kUidSize);
  std::printf("  counter: %d (0x%04x)\n", record.counter(), record.counter());
  std::printf("  timestamp (low): %d (0x%04x)\n", record.timestamp_low(), record.timestamp_low());
  std::printf("  timestamp (high): %d (0x%02x)\n", record.timestamp_high(),
              record.timestamp_high());
  std::printf("  session use: %d (0x%02x)\n", record.session_use(), record.session_use());
  // A 16-bit field with a two-digit minimum, unlike its neighbours: the
  // report's own format, which readers of it compare against.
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
