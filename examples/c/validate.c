/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT
 *
 * Validating one-time tokens as a service does: a token passes when it is
 * well-formed, its block passes its checksum, its uid is the device's,
 * and its counter and session use are past the last ones accepted. The
 * checksum alone says only that the key fits: a replayed token passes it.
 *
 * Built with: cc validate.c $(pkg-config --cflags --libs tarnel)
 *
 * What C keeps of the key is what the program keeps: here the device's
 * record holds the key as bytes (never as text, so that no decoding runs
 * per token), and the block is wiped before the function returns.
 * explicit_bzero is glibc's and the BSDs'; elsewhere memset_s.
 */
#define _DEFAULT_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <tarnel.h>

enum { UID_SIZE = 6 };

/* What the service stores for a device. last is the counter (its low 15
 * bits) and the session use of the last token accepted, as
 * counter << 8 | session_use, so that a later token has a larger value. */
struct device {
  uint8_t key[TARNEL_KEY_SIZE];
  uint8_t uid[UID_SIZE];
  uint32_t last;
};

enum verdict { ACCEPTED, MALFORMED, BAD_CHECKSUM, WRONG_UID, REPLAYED };

static const char *const verdicts[] = {"accepted", "rejected: malformed", "rejected: checksum",
                                       "rejected: uid", "rejected: replayed"};

/* otp is the text the client sent: the token, perhaps after a public id
 * (which found the device). The library reads any text, so the service
 * checks the form first: the last 32 characters, in lower-case ModHex
 * alone, so that each token has one spelling. These branches read the
 * ciphertext, which is public. */
static enum verdict validate(struct device *device, const char *otp) {
  const size_t length = strlen(otp);
  if (length < TARNEL_TOKEN_LENGTH) {
    return MALFORMED;
  }
  const char *token = otp + length - TARNEL_TOKEN_LENGTH;
  for (size_t i = 0; i < TARNEL_TOKEN_LENGTH; ++i) {
    if (token[i] == '\0' || strchr("cbdefghijklnrtuv", token[i]) == NULL) {
      return MALFORMED;
    }
  }

  uint8_t block[TARNEL_BLOCK_SIZE];
  tarnel_parse(token, device->key, block);
  const int checksum_ok = tarnel_crc16(block, sizeof block) == TARNEL_CRC16_GOOD;
  /* The uid is secret, and so, until accepted, are the counter and
   * session use: compared with masks and arithmetic, not branches. */
  unsigned uid_diff = 0;
  for (size_t i = 0; i < UID_SIZE; ++i) {
    uid_diff |= (unsigned)(block[i] ^ device->uid[i]);
  }
  const uint32_t counter = ((uint32_t)block[6] | (uint32_t)block[7] << 8) & 0x7FFFU;
  const uint32_t seen = counter << 8 | block[11];
  /* Both below 2^23: the difference wraps, setting bit 31, when seen is
   * past last. */
  const uint32_t newer = (device->last - seen) >> 31;
  explicit_bzero(block, sizeof block);

  /* The verdict itself is public: the service answers it. */
  if (!checksum_ok) {
    return BAD_CHECKSUM;
  }
  if (uid_diff != 0) {
    return WRONG_UID;
  }
  if (!newer) {
    return REPLAYED;
  }
  device->last = seen;
  return ACCEPTED;
}

int main(void) {
  /* The sample device: its key, its uid, and a last accepted token with
   * counter 41 (the sample token has 42, session use 2). */
  struct device device = {
      .uid = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42},
      .last = 41U << 8,
  };
  tarnel_hex_decode(device.key, "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", sizeof device.key);

  static const char *const otps[] = {
      "ccccccbcgujhjcrugtigeldcjtvthtuddvuneficbrbd", /* a public id, then the token */
      "jcrugtigeldcjtvthtuddvuneficbrbd",             /* the same token again */
      "j?rugtigeld!jtvthtuddvuneficbrbd",             /* reads as the same bytes */
      "JCRUGTIGELDCJTVTHTUDDVUNEFICBRBD",             /* another spelling of it */
      "jcrugtigeldcjtvthtuddvuneficbrb",              /* one character short */
      "vcrugtigeldcjtvthtuddvuneficbrbd",             /* one character changed */
  };
  for (size_t i = 0; i < sizeof otps / sizeof otps[0]; ++i) {
    printf("%s: %s\n", otps[i], verdicts[validate(&device, otps[i])]);
  }
  explicit_bzero(device.key, sizeof device.key);
  return 0;
}
