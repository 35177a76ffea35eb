/* SPDX-FileCopyrightText: 2027 The inspect-token developers
 * SPDX-License-Identifier: MIT
 *
 * Validating one-time tokens with the device records in a PostgreSQL
 * server that several machines share (tarnel(3), "Validating a token"):
 * the same steps as examples/c/validate.c, over libpq, with eight
 * processes racing on one token, at the default isolation level (READ
 * COMMITTED) and under SERIALIZABLE. The conditional UPDATE lets one of
 * them store the new counter; under READ COMMITTED the others find the
 * row changed, and under SERIALIZABLE they may fail with SQLSTATE 40001
 * instead: any database error is a rejection, and only a whole validation
 * would be tried again.
 *
 * Built with: cc -O2 validate.c $(pkg-config --cflags --libs tarnel libpq)
 * Run with:   ./validate 'host=/path/to/socket dbname=postgres'
 *
 * The key's bytes come in libpq's result, in binary, and tarnel_verify
 * reads them there; they are wiped in the result before it is freed. The
 * server's own copies (its pages, caches, logs and backups) are the
 * database's to protect.
 */
#define _GNU_SOURCE /* explicit_bzero */
#include <libpq-fe.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <tarnel.h>
#include <unistd.h>

/* This service's public ids: 12 ModHex characters (6 bytes). */
enum { ID_LENGTH = 12, TEXT_LENGTH = ID_LENGTH + TARNEL_TOKEN_LENGTH, RACERS = 8 };

enum reason { ACCEPTED, MALFORMED, UNKNOWN_ID, CHECKSUM, WRONG_UID, REPLAYED, DATABASE };
static const char *const reasons[] = {"accepted", "malformed", "unknown id",    "checksum",
                                      "uid",      "replayed",  "database error"};

#define SAMPLE_ID "ccccccbcgujh"
#define SAMPLE_TOKEN "jcrugtigeldcjtvthtuddvuneficbrbd"

static PGconn *connect_to(const char *conninfo) {
  PGconn *db = PQconnectdb(conninfo);
  if (PQstatus(db) != CONNECTION_OK) {
    fprintf(stderr, "%s", PQerrorMessage(db));
    exit(1);
  }
  return db;
}

/* A statement whose result is not read; 0 if it failed. */
static int run(PGconn *db, const char *sql) {
  PGresult *result = PQexec(db, sql);
  const int ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) {
    fprintf(stderr, "%s: %s", sql, PQerrorMessage(db));
  }
  PQclear(result);
  return ok;
}

/* The sample device, whose last token had counter 41 (the sample token
 * has 42, session use 2). Its key's text is this program's own constant:
 * a key's text from outside is checked in constant flow first, as
 * examples/c/validate.c's store_device does. */
static int store_sample(PGconn *db) {
  uint8_t key[TARNEL_KEY_SIZE];
  tarnel_hex_decode(key, "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", sizeof key);
  static const uint8_t uid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
  const char *values[] = {SAMPLE_ID, (const char *)key, (const char *)uid, "10496"};
  const int lengths[] = {0, sizeof key, sizeof uid, 0};
  const int formats[] = {0, 1, 1, 0};
  PGresult *result =
      PQexecParams(db,
                   "INSERT INTO devices (id, key, uid, last) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (id) DO UPDATE SET key = $2, uid = $3, last = $4",
                   4, NULL, values, lengths, formats, 0);
  explicit_bzero(key, sizeof key);
  const int ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  return ok;
}

/* The verdict on the length bytes at text, in one transaction at
 * isolation ("READ COMMITTED", "SERIALIZABLE"). */
static enum reason validate(PGconn *db, const char *text, size_t length, const char *isolation) {
  /* The text is public: these branches read nothing secret. */
  if (length != TEXT_LENGTH) {
    return MALFORMED;
  }
  for (size_t i = 0; i < ID_LENGTH; ++i) {
    if (text[i] == '\0' || strchr("cbdefghijklnrtuv", text[i]) == NULL) {
      return MALFORMED;
    }
  }
  char id[ID_LENGTH + 1];
  char token[TARNEL_TOKEN_LENGTH + 1];
  memcpy(id, text, ID_LENGTH);
  id[ID_LENGTH] = '\0';
  memcpy(token, text + ID_LENGTH, TARNEL_TOKEN_LENGTH);
  token[TARNEL_TOKEN_LENGTH] = '\0';

  char begin[64];
  snprintf(begin, sizeof begin, "BEGIN ISOLATION LEVEL %s", isolation);
  if (!run(db, begin)) {
    return DATABASE;
  }
  const char *find[] = {id};
  /* In binary: the key and the uid as their bytes, last as a big-endian
   * int8. */
  PGresult *record = PQexecParams(db, "SELECT key, uid, last FROM devices WHERE id = $1", 1, NULL,
                                  find, NULL, NULL, 1);
  if (PQresultStatus(record) != PGRES_TUPLES_OK || PQntuples(record) != 1 ||
      PQgetlength(record, 0, 0) != TARNEL_KEY_SIZE ||
      PQgetlength(record, 0, 1) != TARNEL_UID_SIZE || PQgetlength(record, 0, 2) != 8) {
    const enum reason why = PQresultStatus(record) == PGRES_TUPLES_OK ? UNKNOWN_ID : DATABASE;
    PQclear(record);
    run(db, "ROLLBACK");
    return why;
  }
  const uint8_t *big_endian = (const uint8_t *)PQgetvalue(record, 0, 2);
  uint64_t last = 0;
  for (int i = 0; i < 8; ++i) {
    last = last << 8 | big_endian[i];
  }
  uint32_t seen;
  const int verdict =
      tarnel_verify(token, (const uint8_t *)PQgetvalue(record, 0, 0),
                    (const uint8_t *)PQgetvalue(record, 0, 1), (uint32_t)last, &seen);
  explicit_bzero(PQgetvalue(record, 0, 0), TARNEL_KEY_SIZE);
  PQclear(record);
  if (verdict != TARNEL_ACCEPTED) {
    run(db, "ROLLBACK");
    return verdict == TARNEL_MALFORMED      ? MALFORMED
           : verdict == TARNEL_BAD_CHECKSUM ? CHECKSUM
           : verdict == TARNEL_WRONG_UID    ? WRONG_UID
                                            : REPLAYED;
  }

  /* The compare and the store in one step: of two requests with this
   * token at once, one changes the row; the other finds it changed, or,
   * under SERIALIZABLE, fails. */
  char seen_text[16];
  snprintf(seen_text, sizeof seen_text, "%u", seen);
  const char *store[] = {seen_text, id};
  PGresult *update = PQexecParams(db, "UPDATE devices SET last = $1 WHERE id = $2 AND last < $1", 2,
                                  NULL, store, NULL, NULL, 0);
  const int changed =
      PQresultStatus(update) == PGRES_COMMAND_OK && strcmp(PQcmdTuples(update), "1") == 0;
  const int failed = PQresultStatus(update) != PGRES_COMMAND_OK;
  PQclear(update);
  if (!changed) {
    run(db, "ROLLBACK");
    return failed ? DATABASE : REPLAYED;
  }
  return run(db, "COMMIT") ? ACCEPTED : DATABASE;
}

/* RACERS processes, each on its own connection, validate the sample text
 * at once: the parent lets them go together once all have connected.
 * Returns how many were accepted. */
static int race(const char *conninfo, const char *isolation) {
  int ready[2];
  int go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) {
    perror("pipe");
    exit(1);
  }
  for (int i = 0; i < RACERS; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      perror("fork");
      exit(1);
    }
    if (pid == 0) {
      PGconn *db = connect_to(conninfo);
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) {
        _exit(100);
      }
      const enum reason r = validate(db, SAMPLE_ID SAMPLE_TOKEN, TEXT_LENGTH, isolation);
      PQfinish(db);
      _exit((int)r);
    }
  }
  char bytes[RACERS];
  for (int got = 0; got < RACERS;) {
    const ssize_t n = read(ready[0], bytes, sizeof bytes);
    if (n <= 0) {
      exit(1);
    }
    got += (int)n;
  }
  memset(bytes, 0, sizeof bytes);
  if (write(go[1], bytes, sizeof bytes) != (ssize_t)sizeof bytes) {
    exit(1);
  }
  int accepted = 0;
  for (int i = 0; i < RACERS; ++i) {
    int status = 0;
    if (wait(&status) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > DATABASE) {
      fprintf(stderr, "a racer failed\n");
      exit(1);
    }
    accepted += WEXITSTATUS(status) == ACCEPTED;
  }
  close(ready[0]);
  close(ready[1]);
  close(go[0]);
  close(go[1]);
  return accepted;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CONNINFO\n", argv[0]);
    return 1;
  }
  PGconn *db = connect_to(argv[1]);
  if (!run(db,
           "CREATE TABLE IF NOT EXISTS devices (id text PRIMARY KEY, key bytea NOT NULL, "
           "uid bytea NOT NULL, last bigint NOT NULL)") ||
      !store_sample(db)) {
    return 1;
  }
  const struct {
    const char *label;
    const char *text;
  } cases[] = {
      {"the device's id and its token", SAMPLE_ID SAMPLE_TOKEN},
      {"the same text again", SAMPLE_ID SAMPLE_TOKEN},
      {"an unknown id", "cccccccccccc" SAMPLE_TOKEN},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const enum reason r = validate(db, cases[i].text, strlen(cases[i].text), "READ COMMITTED");
    if (r == ACCEPTED) {
      printf("%s: accepted\n", cases[i].label);
    } else {
      printf("%s: rejected (log: %s)\n", cases[i].label, reasons[r]);
    }
  }
  static const char *const isolations[] = {"READ COMMITTED", "SERIALIZABLE"};
  for (size_t i = 0; i < 2; ++i) {
    if (!store_sample(db)) {
      return 1;
    }
    fflush(stdout);
    printf("%d validations of one token at once, %s: %d accepted\n", RACERS, isolations[i],
           race(argv[1], isolations[i]));
  }
  PQfinish(db);
  return 0;
}
