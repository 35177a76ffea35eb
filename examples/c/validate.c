/* SPDX-FileCopyrightText: 2026 The inspect-token developers
 * SPDX-License-Identifier: MIT
 *
 * Validating one-time tokens as a service does (tarnel(3), "Validating a
 * token"), with the device records in SQLite: a text passes when it is
 * exactly a device's public id and then a token that tarnel_verify
 * accepts against that device's record (its key, its uid, the last
 * counter and session use accepted); the compare and the store of the new
 * counter are one conditional UPDATE, so that one token sent twice at once
 * passes once. The client learns the verdict alone; the reason goes to the
 * service's log. No secret is compared here: tarnel_verify folds the
 * checks in constant flow, and this program branches on its result.
 *
 * Built with: cc -O2 validate.c $(pkg-config --cflags --libs tarnel sqlite3) -pthread
 * (pkg-config links it with -z now).
 *
 * What C keeps of the key is what the program keeps: it reads the key's
 * bytes where SQLite holds them and hands tarnel_verify that pointer,
 * making no copy of its own (the database's copies are its to protect),
 * and checks and decodes a key's text once, when it stores it.
 * explicit_bzero is glibc's and the BSDs'; elsewhere memset_s.
 */
#define _GNU_SOURCE /* memmem, explicit_bzero */
#include <pthread.h>
#include <sqlite3.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tarnel.h>
#include <unistd.h>

/* This service's public ids: 12 ModHex characters (6 bytes). */
enum { ID_LENGTH = 12, TEXT_LENGTH = ID_LENGTH + TARNEL_TOKEN_LENGTH };

/* Why a text was rejected, for the service's own log. */
enum reason { ACCEPTED, MALFORMED, UNKNOWN_ID, CHECKSUM, WRONG_UID, REPLAYED };
static const char *const reasons[] = {"accepted", "malformed", "unknown id",
                                      "checksum", "uid",       "replayed"};

static int is_modhex(char c) { return c != '\0' && strchr("cbdefghijklnrtuv", c) != NULL; }

/* Stores a device, its key given as text: checked in constant flow (every
 * character tested, the results ORed, one branch), decoded, stored as
 * bytes, the bytes wiped. 0 on success. */
static int store_device(sqlite3 *db, const char *id, const char *key_text, const uint8_t *uid,
                        uint32_t last) {
  /* The length is public: only the characters are tested in constant
   * flow. */
  const size_t length = strlen(key_text);
  uint32_t bad = (uint32_t)(length != 2 * TARNEL_KEY_SIZE);
  for (size_t i = 0; i < length && i < 2 * TARNEL_KEY_SIZE; ++i) {
    const uint32_t c = (uint8_t)key_text[i];
    const uint32_t digit = ((c - '0') & 0xFFU) <= 9;
    const uint32_t letter = (((c | 0x20U) - 'a') & 0xFFU) <= 5;
    bad |= 1U ^ (digit | letter);
  }
  if (bad != 0) {
    return 1;
  }
  uint8_t key[TARNEL_KEY_SIZE];
  tarnel_hex_decode(key, key_text, sizeof key);
  sqlite3_stmt *insert;
  int status = sqlite3_prepare_v2(
      db, "INSERT OR REPLACE INTO devices (id, key, uid, last) VALUES (?1, ?2, ?3, ?4)", -1,
      &insert, NULL);
  if (status == SQLITE_OK) {
    sqlite3_bind_text(insert, 1, id, -1, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, key, sizeof key, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 3, uid, TARNEL_UID_SIZE, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 4, last);
    status = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  sqlite3_finalize(insert);
  explicit_bzero(key, sizeof key);
  return status != SQLITE_OK;
}

/* The verdict on the length bytes at text, as the client sent them. */
enum reason validate(sqlite3 *db, const char *text, size_t length) {
  /* The text is public: these branches read nothing secret. The id is
   * this service's to check; the token's form is tarnel_verify's. */
  if (length != TEXT_LENGTH) {
    return MALFORMED;
  }
  for (size_t i = 0; i < ID_LENGTH; ++i) {
    if (!is_modhex(text[i])) {
      return MALFORMED;
    }
  }
  /* The token with its NUL: the text as sent need not end where it does. */
  char token[TARNEL_TOKEN_LENGTH + 1];
  memcpy(token, text + ID_LENGTH, TARNEL_TOKEN_LENGTH);
  token[TARNEL_TOKEN_LENGTH] = '\0';

  sqlite3_stmt *find;
  if (sqlite3_prepare_v2(db, "SELECT key, uid, last FROM devices WHERE id = ?1", -1, &find, NULL) !=
      SQLITE_OK) {
    return UNKNOWN_ID;
  }
  sqlite3_bind_text(find, 1, text, ID_LENGTH, SQLITE_STATIC);
  if (sqlite3_step(find) != SQLITE_ROW || sqlite3_column_bytes(find, 0) != TARNEL_KEY_SIZE ||
      sqlite3_column_bytes(find, 1) != TARNEL_UID_SIZE) {
    sqlite3_finalize(find);
    return UNKNOWN_ID;
  }
  /* The key and the uid where SQLite holds them, until the statement is
   * finalized. */
  uint32_t seen;
  const int verdict =
      tarnel_verify(token, sqlite3_column_blob(find, 0), sqlite3_column_blob(find, 1),
                    (uint32_t)sqlite3_column_int64(find, 2), &seen);
  sqlite3_finalize(find);
  switch (verdict) {
    case TARNEL_ACCEPTED:
      break;
    case TARNEL_MALFORMED:
      return MALFORMED;
    case TARNEL_BAD_CHECKSUM:
      return CHECKSUM;
    case TARNEL_WRONG_UID:
      return WRONG_UID;
    default:
      return REPLAYED;
  }

  /* The compare and the store in one step: of two requests with this
   * token at once, one changes the row and the other finds it changed. */
  sqlite3_stmt *update;
  int changed = 0;
  if (sqlite3_prepare_v2(db, "UPDATE devices SET last = ?1 WHERE id = ?2 AND last < ?1", -1,
                         &update, NULL) == SQLITE_OK) {
    sqlite3_bind_int64(update, 1, seen);
    sqlite3_bind_text(update, 2, text, ID_LENGTH, SQLITE_STATIC);
    changed = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
  }
  sqlite3_finalize(update);
  return changed ? ACCEPTED : REPLAYED;
}

/* One connection of the service's, to the database at path. */
static sqlite3 *connect(const char *path) {
  sqlite3 *db;
  if (sqlite3_open(path, &db) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", path, sqlite3_errmsg(db));
    exit(1);
  }
  sqlite3_busy_timeout(db, 10000);
  return db;
}

#define SAMPLE_TOKEN "jcrugtigeldcjtvthtuddvuneficbrbd"
static const uint8_t kSampleUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};

/* What a validation of the sample token must not leave in the stack below
 * its caller: the sample key, its block, its uid, and, where the token is
 * rejected for its uid (once accepted they are the device's record, and a
 * replay's are), the block's counter and session use as validate computes
 * them (counter << 8 | session_use). */
static const uint8_t kSampleKey[TARNEL_KEY_SIZE] = {0xec, 0x9d, 0x8a, 0x7b, 0x6c, 0x5d, 0x4e, 0x3f,
                                                    0x2a, 0x1b, 0x0c, 0x9d, 0x8e, 0x7f, 0x6a, 0x5b};
static const uint8_t kSampleBlock[TARNEL_BLOCK_SIZE] = {
    0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42, 0x2a, 0x00, 0x4d, 0x1f, 0x09, 0x02, 0x7b, 0xe6, 0xaf, 0x4e};
static const uint8_t kSampleSeen[4] = {0x02, 0x2a, 0x00, 0x00};

/* Zeros the 64 KiB of stack below the caller's frame, so that what
 * stack_holds_sample finds there is the next call's. */
__attribute__((noinline)) static void clear_stack_below(void) {
  uint8_t area[65536];
  volatile uint8_t *below = area;
  for (size_t i = 0; i < sizeof area; ++i) {
    below[i] = 0;
  }
}

/* Whether the 64 KiB of stack below the caller's frame, where the calls
 * it has just made ran, hold any of them (the counter only if rejected):
 * read, byte by byte, from an array that is never written. */
__attribute__((noinline)) static const char *stack_holds_sample(int rejected) {
  static uint8_t copy[65536];
  uint8_t area[sizeof copy];
  const volatile uint8_t *below = area;
  for (size_t i = 0; i < sizeof copy; ++i) {
    copy[i] = below[i];
  }
  const struct {
    const char *what;
    const uint8_t *bytes;
    size_t n;
  } secrets[] = {{"the key", kSampleKey, sizeof kSampleKey},
                 {"the block", kSampleBlock, sizeof kSampleBlock},
                 {"the uid", kSampleUid, sizeof kSampleUid},
                 {"the counter and session use", kSampleSeen, sizeof kSampleSeen}};
  for (size_t s = 0; s < sizeof secrets / sizeof secrets[0] - (rejected ? 0 : 1); ++s) {
    if (memmem(copy, sizeof copy, secrets[s].bytes, secrets[s].n) != NULL) {
      return secrets[s].what;
    }
  }
  return NULL;
}

/* Two validations of one text at once, each on its own connection. */
struct racer {
  const char *path;
  pthread_barrier_t *start;
  enum reason reason;
};
static void *race(void *arg) {
  struct racer *r = arg;
  sqlite3 *db = connect(r->path);
  pthread_barrier_wait(r->start);
  r->reason = validate(db, "ccccccbcgujh" SAMPLE_TOKEN, TEXT_LENGTH);
  sqlite3_close(db);
  return NULL;
}

int main(void) {
  char path[] = "/tmp/validate-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    perror("mkstemp");
    return 1;
  }
  close(fd);
  sqlite3 *db = connect(path);
  static const uint8_t other_uid[TARNEL_UID_SIZE] = {0};
  if (sqlite3_exec(db,
                   "CREATE TABLE devices (id TEXT PRIMARY KEY, key BLOB NOT NULL, "
                   "uid BLOB NOT NULL, last INTEGER NOT NULL)",
                   NULL, NULL, NULL) != SQLITE_OK ||
      /* The sample device, whose last token had counter 41 (the sample
       * token has 42, session use 2), and another. */
      store_device(db, "ccccccbcgujh", "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", kSampleUid, 41U << 8) ||
      store_device(db, "cccccclvkfhu", "00112233445566778899aabbccddeeff", other_uid, 0) ||
      /* One with the sample device's key but another uid. */
      store_device(db, "ccccccdddddd", "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", other_uid, 0) ||
      /* A key's text a digit short is refused. */
      store_device(db, "cccccccccccb", "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5", kSampleUid, 0) == 0) {
    fprintf(stderr, "could not store the devices, or stored a short key\n");
    return 1;
  }

  static char xs[100000];
  memset(xs, 'x', sizeof xs);
  const struct {
    const char *label;
    const char *text;
    size_t length;
  } cases[] = {
      {"the device's id and its token", "ccccccbcgujh" SAMPLE_TOKEN, TEXT_LENGTH},
      {"the same text again", "ccccccbcgujh" SAMPLE_TOKEN, TEXT_LENGTH},
      {"another device's id", "cccccclvkfhu" SAMPLE_TOKEN, TEXT_LENGTH},
      {"the id of a device with the same key", "ccccccdddddd" SAMPLE_TOKEN, TEXT_LENGTH},
      {"an unknown id", "cccccccccccc" SAMPLE_TOKEN, TEXT_LENGTH},
      {"a 13-character id", "cccccccbcgujh" SAMPLE_TOKEN, TEXT_LENGTH + 1},
      {"the token alone", SAMPLE_TOKEN, TARNEL_TOKEN_LENGTH},
      {"an upper-case id", "CCCCCCBCGUJH" SAMPLE_TOKEN, TEXT_LENGTH},
      {"the token in upper case", "ccccccbcgujhJCRUGTIGELDCJTVTHTUDDVUNEFICBRBD", TEXT_LENGTH},
      {"characters outside ModHex", "!! ;DROP----" SAMPLE_TOKEN, TEXT_LENGTH},
      {"100,000 x", xs, sizeof xs},
      {"a NUL in the id", "ccccccbcguj\0" SAMPLE_TOKEN, TEXT_LENGTH},
      {"a NUL and more after the token", "ccccccbcgujh" SAMPLE_TOKEN "\0xyz", TEXT_LENGTH + 4},
      {"one character of the token changed", "ccccccbcgujhvcrugtigeldcjtvthtuddvuneficbrbd",
       TEXT_LENGTH},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    clear_stack_below();
    const enum reason r = validate(db, cases[i].text, cases[i].length);
    /* The sample token accepted, and rejected for its uid. */
    const char *left = i == 0 || i == 3 ? stack_holds_sample(i == 3) : NULL;
    if (left != NULL) {
      fprintf(stderr, "%s outlived the validation, in the stack\n", left);
      return 1;
    }
    /* The client is told the verdict; the log keeps the reason. */
    if (r == ACCEPTED) {
      printf("%s: accepted\n", cases[i].label);
    } else {
      printf("%s: rejected (log: %s)\n", cases[i].label, reasons[r]);
    }
  }

  /* The sample device as it was, then its token twice at once. */
  store_device(db, "ccccccbcgujh", "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", kSampleUid, 41U << 8);
  pthread_barrier_t start;
  pthread_barrier_init(&start, NULL, 2);
  struct racer racers[2] = {{path, &start, MALFORMED}, {path, &start, MALFORMED}};
  pthread_t threads[2];
  for (int i = 0; i < 2; ++i) {
    pthread_create(&threads[i], NULL, race, &racers[i]);
  }
  int accepted = 0;
  for (int i = 0; i < 2; ++i) {
    pthread_join(threads[i], NULL);
    accepted += racers[i].reason == ACCEPTED;
  }
  printf("two validations of one token at once: %d accepted\n", accepted);
  sqlite3_close(db);
  unlink(path);
  return 0;
}
