/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT */
/* A stand-in libtarnel.so.0 for the start-up floor: the five operations of
 * tarnel.h doing trivial work, so that the floor pays what any tool of
 * this design pays to load, bind and call its codec library. */
#include <string.h>

#include "tarnel.h"

void tarnel_hex_decode(uint8_t *dst, const char *text, size_t n) {
  (void)text;
  memset(dst, 0, n);
}

void tarnel_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  (void)text;
  memset(dst, 0, n);
}

void tarnel_modhex_encode(char *dst, const uint8_t *src, size_t n) {
  (void)src;
  memset(dst, 'c', 2 * n);
  dst[2 * n] = '\0';
}

void tarnel_parse(const char *token, const uint8_t *key, uint8_t *dst) {
  (void)token;
  (void)key;
  memset(dst, 0, TARNEL_BLOCK_SIZE);
}

uint16_t tarnel_crc16(const uint8_t *data, size_t n) {
  (void)data;
  (void)n;
  return TARNEL_CRC16_GOOD;
}
