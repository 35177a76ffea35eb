/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT */
/* The start-up floor: a program that prints inspect-token's report of the
 * sample (TARNEL_SAMPLE_KEY and TARNEL_SAMPLE_TOKEN, from testing/sample.env;
 * the same 23 lines, byte for byte, written the way the tool writes them,
 * which floor_report_test.sh checks) from constants and does nothing else.
 * Its whole-process instruction count is what loading, relocation and
 * printing cost with no decoding, decryption or checks. Built with
 * FLOOR_CALLS_LIBRARY, it also calls the five operations of a stand-in
 * libtarnel.so.0 (stub_tarnel.c): the floor of any tool that runs beside
 * such a library. */
#include <stdio.h>

#ifdef FLOOR_CALLS_LIBRARY
#include "tarnel.h"

/* Each of the five operations once, as the tool calls them. */
static void call_library(void) {
  unsigned char scratch[TARNEL_BLOCK_SIZE];
  unsigned char block[TARNEL_BLOCK_SIZE];
  char uid[2 * 6 + 1];
  tarnel_modhex_decode(scratch, TARNEL_SAMPLE_TOKEN, sizeof scratch);
  tarnel_hex_decode(scratch, TARNEL_SAMPLE_KEY, sizeof scratch);
  tarnel_parse(TARNEL_SAMPLE_TOKEN, scratch, block);
  tarnel_modhex_encode(uid, block, 6);
  volatile unsigned sink = tarnel_crc16(block, sizeof block) + (unsigned)uid[0];
  (void)sink;
}
#endif

/* The sample's bytes: its token's, its key's, its block's. */
static const unsigned char kToken[16] = {0x80, 0xce, 0x5d, 0x75, 0x3a, 0x20, 0x8d, 0xfd,
                                         0x6d, 0xe2, 0x2f, 0xeb, 0x34, 0x70, 0x1c, 0x12};
static const unsigned char kKey[16] = {0xec, 0x9d, 0x8a, 0x7b, 0x6c, 0x5d, 0x4e, 0x3f,
                                       0x2a, 0x1b, 0x0c, 0x9d, 0x8e, 0x7f, 0x6a, 0x5b};
static const unsigned char kBlock[16] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42, 0x2a, 0x00,
                                         0x4d, 0x1f, 0x09, 0x02, 0x7b, 0xe6, 0xaf, 0x4e};

/* A line of bytes as the tool prints it: each as "%02x " would, formatted
 * into the line, which is then written at once. */
static void bytes_line(const char *lead, const unsigned char *bytes, int n) {
  static const char digits[] = "0123456789abcdef";
  char line[10 + 3 * 16 + 1];
  size_t at = 0;
  while (lead[at] != '\0') {
    line[at] = lead[at];
    ++at;
  }
  for (int i = 0; i < n; ++i) {
    line[at++] = digits[bytes[i] >> 4];
    line[at++] = digits[bytes[i] & 15];
    line[at++] = ' ';
  }
  line[at++] = '\n';
  fwrite(line, 1, at, stdout);
}

static void dump(const unsigned char *bytes) { bytes_line("          ", bytes, 16); }

int main(void) {
#ifdef FLOOR_CALLS_LIBRARY
  call_library();
#endif
  fputs("Input:\n", stdout);
  printf("  token: %s\n", TARNEL_SAMPLE_TOKEN);
  dump(kToken);
  printf("  aeskey: %s\n", TARNEL_SAMPLE_KEY);
  dump(kKey);
  fputs("Output:\n", stdout);
  dump(kBlock);
  fputs("\nStruct:\n", stdout);
  bytes_line("  uid: ", kBlock, 6);
  printf("  counter: %d (0x%04x)\n", 42, 42);
  printf("  timestamp (low): %d (0x%04x)\n", 8013, 8013);
  printf("  timestamp (high): %d (0x%02x)\n", 9, 9);
  printf("  session use: %d (0x%02x)\n", 2, 2);
  printf("  random: %d (0x%02x)\n", 59003, 59003);
  printf("  crc: %d (0x%04x)\n", 20143, 20143);
  fputs("\nDerived:\n", stdout);
  printf("  cleaned counter: %d (0x%04x)\n", 42, 42);
  printf("  modhex uid: %s\n", "rbglkucietfd");
  printf("  triggered by caps lock: %s\n", "no");
  printf("  crc: %04X\n", 0xF0B8);
  fputs("  crc check: ", stdout);
  fputs("ok\n", stdout);
  return 0;
}
