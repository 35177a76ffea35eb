#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
"""Validating one-time tokens through ctypes, as examples/c/validate.c
does, with the device records in SQLite: exactly a device's public id and
then a token of that device's, whose block passes its checksum, holds the
device's uid and a counter and session use past the last ones accepted,
the compare and the store of that counter one conditional UPDATE. The
client learns the verdict alone; the reason goes to the service's log.

What Python keeps of the key is beyond the library's reach: a str or bytes
object cannot be wiped, and the interpreter may have copied it. Here the key
and the decrypted block live in ctypes arrays, wiped after use (their
bytes read out as small ints, which Python shares and does not copy); the
key's text, the bytes that sqlite3 takes and gives, the encoded copy made
for each call, and any str the program held stay until their memory is
reused. Python's integers are not constant-time either: the comparisons
below run over every byte and fold into one value, but a service that must
go further does them in C.
"""
import ctypes
import os
import sqlite3
import sys
import tempfile
import threading

# tarnel.h's sizes and fields, which ctypes cannot read from the header.
TARNEL_KEY_SIZE = 16
TARNEL_BLOCK_SIZE = 16
TARNEL_TOKEN_LENGTH = 32
TARNEL_CRC16_GOOD = 0xF0B8
TARNEL_UID_OFFSET = 0
TARNEL_UID_SIZE = 6
TARNEL_COUNTER_OFFSET = 6
TARNEL_SESSION_USE_OFFSET = 11
# This service's public ids: 12 ModHex characters (6 bytes).
ID_LENGTH = 12
TEXT_LENGTH = ID_LENGTH + TARNEL_TOKEN_LENGTH
MODHEX = frozenset("cbdefghijklnrtuv")

Bytes = ctypes.POINTER(ctypes.c_ubyte)
tarnel = ctypes.CDLL("libtarnel.so.0")
tarnel.tarnel_hex_decode.argtypes = [Bytes, ctypes.c_char_p, ctypes.c_size_t]
tarnel.tarnel_hex_decode.restype = None
tarnel.tarnel_parse.argtypes = [ctypes.c_char_p, Bytes, Bytes]
tarnel.tarnel_parse.restype = None
tarnel.tarnel_crc16.argtypes = [Bytes, ctypes.c_size_t]
tarnel.tarnel_crc16.restype = ctypes.c_uint16

ACCEPTED, MALFORMED, UNKNOWN_ID, CHECKSUM, WRONG_UID, REPLAYED = range(6)
REASONS = ["accepted", "malformed", "unknown id", "checksum", "uid", "replayed"]


def nonzero(x):
    """1 where x (below 2^32) is not 0, 0 where it is, by arithmetic."""
    return ((x | -x) & 0xFFFFFFFF) >> 31


def connect(path):
    return sqlite3.connect(path, timeout=10, isolation_level=None, check_same_thread=False)


def store_device(db, device_id, key_text, uid, last):
    """Stores a device, its key given as text: every character tested and
    the results folded, one branch; decoded and stored as bytes. True when
    stored."""
    bad = int(len(key_text) != 2 * TARNEL_KEY_SIZE)
    for ch in key_text[: 2 * TARNEL_KEY_SIZE]:
        c = ord(ch)
        digit = int(((c - 0x30) & 0xFFFFFFFF) <= 9)
        letter = int((((c | 0x20) - 0x61) & 0xFFFFFFFF) <= 5)
        bad |= 1 ^ (digit | letter)
    if bad:
        return False
    key = (ctypes.c_ubyte * TARNEL_KEY_SIZE)()
    tarnel.tarnel_hex_decode(key, key_text.encode("ascii"), TARNEL_KEY_SIZE)
    db.execute(
        "INSERT OR REPLACE INTO devices (id, key, uid, last) VALUES (?, ?, ?, ?)",
        (device_id, bytes(key), bytes(uid), last),
    )
    ctypes.memset(key, 0, TARNEL_KEY_SIZE)
    return True


def validate(db, text):
    """The reason for text, as the client sent it: ACCEPTED or why not."""
    # The text is public: these tests may branch.
    if len(text) != TEXT_LENGTH or not set(text) <= MODHEX:
        return MALFORMED
    row = db.execute("SELECT key, uid, last FROM devices WHERE id = ?", (text[:ID_LENGTH],)).fetchone()
    if row is None or len(row[0]) != TARNEL_KEY_SIZE or len(row[1]) != TARNEL_UID_SIZE:
        return UNKNOWN_ID
    key = (ctypes.c_ubyte * TARNEL_KEY_SIZE).from_buffer_copy(row[0])
    uid, last = row[1], row[2]
    block = (ctypes.c_ubyte * TARNEL_BLOCK_SIZE)()
    tarnel.tarnel_parse(text[ID_LENGTH:].encode("ascii"), key, block)
    # Every comparison folded into one value, branched on once.
    bad_checksum = nonzero(tarnel.tarnel_crc16(block, TARNEL_BLOCK_SIZE) ^ TARNEL_CRC16_GOOD)
    uid_diff = 0
    for i in range(TARNEL_UID_SIZE):
        uid_diff |= block[TARNEL_UID_OFFSET + i] ^ uid[i]
    bad_uid = nonzero(uid_diff)
    counter = (block[TARNEL_COUNTER_OFFSET] | block[TARNEL_COUNTER_OFFSET + 1] << 8) & 0x7FFF
    seen = counter << 8 | block[TARNEL_SESSION_USE_OFFSET]
    old = (((last - seen) & 0xFFFFFFFF) >> 31) ^ 1
    reason = (
        bad_checksum * CHECKSUM
        + (bad_checksum ^ 1) * bad_uid * WRONG_UID
        + (bad_checksum ^ 1) * (bad_uid ^ 1) * old * REPLAYED
    )
    ctypes.memset(block, 0, TARNEL_BLOCK_SIZE)
    ctypes.memset(key, 0, TARNEL_KEY_SIZE)
    if reason != ACCEPTED:
        return reason
    # The compare and the store in one step: of two requests with this
    # token at once, one changes the row and the other finds it changed.
    changed = db.execute(
        "UPDATE devices SET last = ? WHERE id = ? AND last < ?", (seen, text[:ID_LENGTH], seen)
    ).rowcount
    return ACCEPTED if changed == 1 else REPLAYED


SAMPLE_KEY = "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b"
SAMPLE_UID = [0xC1, 0x5A, 0x9E, 0x07, 0x3D, 0x42]
SAMPLE_TOKEN = "jcrugtigeldcjtvthtuddvuneficbrbd"


def main():
    handle, path = tempfile.mkstemp(prefix="validate-")
    os.close(handle)
    try:
        db = connect(path)
        db.execute(
            "CREATE TABLE devices (id TEXT PRIMARY KEY, key BLOB NOT NULL, "
            "uid BLOB NOT NULL, last INTEGER NOT NULL)"
        )
        # The sample device, whose last token had counter 41 (the sample
        # token has 42, session use 2), another, one with the sample key
        # but another uid; a key's text a digit short is refused.
        stored = [
            store_device(db, "ccccccbcgujh", SAMPLE_KEY, SAMPLE_UID, 41 << 8),
            store_device(db, "cccccclvkfhu", "00112233445566778899aabbccddeeff", [0] * 6, 0),
            store_device(db, "ccccccdddddd", SAMPLE_KEY, [0] * 6, 0),
            not store_device(db, "cccccccccccb", SAMPLE_KEY[:-1], SAMPLE_UID, 0),
        ]
        if not all(stored):
            print("could not store the devices, or stored a short key", file=sys.stderr)
            return 1
        cases = [
            ("the device's id and its token", "ccccccbcgujh" + SAMPLE_TOKEN),
            ("the same text again", "ccccccbcgujh" + SAMPLE_TOKEN),
            ("another device's id", "cccccclvkfhu" + SAMPLE_TOKEN),
            ("the id of a device with the same key", "ccccccdddddd" + SAMPLE_TOKEN),
            ("an unknown id", "cccccccccccc" + SAMPLE_TOKEN),
            ("a 13-character id", "cccccccbcgujh" + SAMPLE_TOKEN),
            ("the token alone", SAMPLE_TOKEN),
            ("an upper-case id", "CCCCCCBCGUJH" + SAMPLE_TOKEN),
            ("the token in upper case", "ccccccbcgujh" + SAMPLE_TOKEN.upper()),
            ("characters outside ModHex", "!! ;DROP----" + SAMPLE_TOKEN),
            ("100,000 x", "x" * 100000),
            ("a NUL in the id", "ccccccbcguj\0" + SAMPLE_TOKEN),
            ("a NUL and more after the token", "ccccccbcgujh" + SAMPLE_TOKEN + "\0xyz"),
            ("one character of the token changed", "ccccccbcgujhv" + SAMPLE_TOKEN[1:]),
        ]
        for label, text in cases:
            reason = validate(db, text)
            # The client is told the verdict; the log keeps the reason.
            if reason == ACCEPTED:
                print(f"{label}: accepted")
            else:
                print(f"{label}: rejected (log: {REASONS[reason]})")

        # The sample device as it was, then its token twice at once, each
        # validation on its own connection.
        store_device(db, "ccccccbcgujh", SAMPLE_KEY, SAMPLE_UID, 41 << 8)
        start = threading.Barrier(2)
        reasons = []

        def race():
            own = connect(path)
            start.wait()
            reasons.append(validate(own, "ccccccbcgujh" + SAMPLE_TOKEN))
            own.close()

        threads = [threading.Thread(target=race) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(f"two validations of one token at once: {reasons.count(ACCEPTED)} accepted")
        db.close()
    finally:
        os.unlink(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
