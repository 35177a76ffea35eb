/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT */
/* A C program linked with libtarnel.a that has a function of its own
 * under a name that BearSSL's AES code, inside the archive, also has: it
 * links only if the archive keeps its BearSSL symbols to itself. Then the
 * FIPS 197 Appendix C.1 block, decrypted through the archive. */
#include <stdio.h>
#include <string.h>

#include "tarnel.h"

void br_aes_ct64_keysched(void);
void br_aes_ct64_keysched(void) {}

int main(void) {
  static const uint8_t key[TARNEL_KEY_SIZE] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                               0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
  static const uint8_t plain[TARNEL_BLOCK_SIZE] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  uint8_t block[TARNEL_BLOCK_SIZE];
  br_aes_ct64_keysched();
  tarnel_parse("hkrfuctjhlincfectjrtnijcicnfrggl", key, block);
  if (memcmp(block, plain, sizeof block) != 0) {
    puts("FAIL: the archive's tarnel_parse gave another block");
    return 1;
  }
  puts("ok: linked beside a BearSSL name of its own, FIPS 197 C.1 decrypted");
  return 0;
}
