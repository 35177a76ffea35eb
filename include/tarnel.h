/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT */
/* tarnel: hex and ModHex codecs, token decryption and the FCS-16 checksum.
 *
 * The C ABI of libtarnel.so.0. Every operation works on caller-owned,
 * fixed-size buffers: nothing is allocated, nothing outlives a call, and
 * no result depends on the locale.
 *
 * Secrets flow in constant time: no branch and no memory address depends
 * on the value of a character decoded, a byte encoded or checksummed, or a
 * key byte. The one exception is the end of a text (its NUL), which
 * reveals the text's length and nothing else. No call leaves a secret it
 * was given, or anything computed from one but its result, on the stack
 * or in the registers that a call may clobber; a signal taken during a
 * call is the exception, and a thread that must leave nothing blocks every
 * signal around its calls with the rt_sigprocmask system call itself
 * (pthread_sigmask leaves out glibc's own, which any set*id call in the
 * process sends). Where the promises hold (which compilers, build types,
 * flags and CPUs) and what a signal can still leave is in SECURITY.md.
 *
 * Every pointer must be valid for the sizes given, whatever they are (n = 0
 * included): none may be NULL. Outputs must not overlap inputs, except
 * where a function says otherwise. Every function may be called from any
 * number of threads at once: they share no state but the path each
 * operation runs on this CPU, which its first call in the process chooses,
 * the same for every thread. */
#ifndef TARNEL_H
#define TARNEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* This header's version: the library's, 0.2.0 and on. */
#define TARNEL_VERSION_MAJOR 0
#define TARNEL_VERSION_MINOR 2
#define TARNEL_VERSION_PATCH 0

#if defined(__GNUC__)
#define TARNEL_API __attribute__((visibility("default")))
/* A NULL argument draws a warning from GCC and Clang. */
#define TARNEL_NONNULL __attribute__((nonnull))
#else
#define TARNEL_API
#define TARNEL_NONNULL
#endif

/* Sizes of one token: an AES-128 block under a 128-bit key, written as two
 * characters a byte. */
enum {
  TARNEL_BLOCK_SIZE = 16,   /* bytes of one AES block */
  TARNEL_KEY_SIZE = 16,     /* bytes of an AES-128 key */
  TARNEL_TOKEN_LENGTH = 32, /* ModHex characters of one token */
  /* Bytes of stack that a call may use below its caller's stack pointer,
   * its return address included, on every architecture the library is
   * built for (x86-64, i686, aarch64, s390x): the deepest frame of its
   * paths, or the burn that follows the portable cipher. A thread that
   * calls the library keeps this much free; a build under AddressSanitizer
   * needs a kilobyte more. */
  TARNEL_STACK_NEEDED = 3584
};

/* The fields of a decrypted block, by their first byte; each field of
 * more than a byte is little-endian. */
#define TARNEL_UID_OFFSET 0 /* the device's uid, TARNEL_UID_SIZE bytes */
#define TARNEL_UID_SIZE 6
#define TARNEL_COUNTER_OFFSET 6       /* 16 bits: bit 15 the caps-lock flag, bits 0-14 the count */
#define TARNEL_TIMESTAMP_LOW_OFFSET 8 /* 16 bits */
#define TARNEL_TIMESTAMP_HIGH_OFFSET 10 /* 8 bits */
#define TARNEL_SESSION_USE_OFFSET 11    /* 8 bits */
#define TARNEL_RANDOM_OFFSET 12         /* 16 bits */
#define TARNEL_CRC_OFFSET 14            /* 16 bits: the complemented FCS-16 of bytes 0-13 */

/* The FCS-16 register value that a frame followed by its complemented
 * FCS-16, low byte first, leaves (RFC 1662, section C.2: PPPGOODFCS16). */
#define TARNEL_CRC16_GOOD 0xF0B8u

/* Decoding, both alphabets: upper-case letters read as their lower-case
 * twins. A character outside the alphabet reads as the nibble 0. Reading
 * stops at a NUL: the NUL and every character that would follow it read
 * as the nibble 0, so at most min(2n, strlen(text) + 1) characters are
 * read. */

/* Writes exactly n bytes to dst from the first 2n hexadecimal digits of
 * text (0-9, a-f), two digits a byte, high digit first. */
TARNEL_API TARNEL_NONNULL void tarnel_hex_decode(uint8_t *dst, const char *text, size_t n);

/* Writes exactly n bytes to dst from the first 2n ModHex characters of
 * text, two characters a byte, high nibble first. ModHex writes the nibbles
 * 0 to 15 as the letters c b d e f g h i j k l n r t u v. */
TARNEL_API TARNEL_NONNULL void tarnel_modhex_decode(uint8_t *dst, const char *text, size_t n);

/* Writes the 2n ModHex letters of the n bytes of src to dst, high nibble
 * first, then a terminating NUL: 2n + 1 characters in all. */
TARNEL_API TARNEL_NONNULL void tarnel_modhex_encode(char *dst, const uint8_t *src, size_t n);

/* Decodes the first TARNEL_TOKEN_LENGTH ModHex characters of token (as
 * tarnel_modhex_decode does) and decrypts them as one AES-128 block (the
 * FIPS 197 inverse cipher) under the TARNEL_KEY_SIZE bytes of key, writing
 * TARNEL_BLOCK_SIZE bytes to dst. dst may be key itself: the key is read
 * before dst is written, so a caller can decrypt over its key and so drop
 * it. Before it returns, the round keys and whatever the cipher left on
 * the stack are overwritten, and so are the registers that a call may
 * leave dirty: nothing of the key stays behind but the caller's own copy.
 * That copy includes what the caller holds in its registers at the call,
 * which the dynamic linker may save on the stack on a lazily bound first
 * call; a program linked with -z now binds every call at its start and
 * so avoids that: pkg-config's tarnel.pc and the CMake package link it so,
 * and a program linked otherwise must add it. A block that passes
 * its checksum was made under the key, but may be a replay or another
 * device's: a service verifies a token with tarnel_verify, which checks
 * all of that in constant flow (tarnel(3), "Validating a token"). */
TARNEL_API TARNEL_NONNULL void tarnel_parse(const char *token, const uint8_t *key, uint8_t *dst);

/* Returns the RFC 1662 FCS-16 register after the n bytes of data: initial
 * value 0xFFFF, reflected polynomial 0x8408, no final complement. Over a
 * well-formed block it is TARNEL_CRC16_GOOD. */
TARNEL_API TARNEL_NONNULL uint16_t tarnel_crc16(const uint8_t *data, size_t n);

/* tarnel_verify's verdicts: 0 for a token accepted, else the first check
 * that failed. */
enum {
  TARNEL_ACCEPTED = 0,
  TARNEL_MALFORMED = 1,    /* not exactly TARNEL_TOKEN_LENGTH ModHex characters */
  TARNEL_BAD_CHECKSUM = 2, /* not made under the key */
  TARNEL_WRONG_UID = 3,    /* made under the key, for another uid */
  TARNEL_REPLAYED = 4      /* counter and session use not past last */
};

/* Verifies a token against a device's record: the text at token must be
 * exactly TARNEL_TOKEN_LENGTH ModHex characters, of either case, then its
 * NUL (length and alphabet are public, tested with branches; at most
 * TARNEL_TOKEN_LENGTH + 1 characters are read, none past a NUL); its block, decrypted under the
 * TARNEL_KEY_SIZE bytes of key as tarnel_parse does, must pass its checksum, hold the
 * TARNEL_UID_SIZE bytes of uid, and carry a counter and session use, as seen = (counter & 0x7FFF)
 * << 8 | session_use, past last, the last such value the service accepted. Returns TARNEL_ACCEPTED
 * and writes seen to *seen, which the service then stores as the device's last (in the same step as
 * it compares it, so that a token sent twice at once passes once); else returns the reason and
 * writes 0 to *seen. The key, the block, the uid, last and the verdict flow in constant time, and
 * nothing of them is left behind but the result (as with tarnel_parse): the caller branches on the
 * result alone. The reason is for the service's log, not for the client, whom it would tell how far
 * a forged token got. seen must not overlap the other arguments. */
TARNEL_API TARNEL_NONNULL int tarnel_verify(const char *token, const uint8_t *key,
                                            const uint8_t *uid, uint32_t last, uint32_t *seen);

#ifdef __cplusplus
}
#endif

#endif /* TARNEL_H */
