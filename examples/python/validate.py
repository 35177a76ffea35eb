#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
"""Validating one-time tokens through ctypes, as examples/c/validate.c
does, with the device records in SQLite: exactly a device's public id and
then a token that tarnel_verify accepts against that device's record (its
key, its uid, the last counter and session use accepted), the compare and
the store of the new counter one conditional UPDATE. The client learns the
verdict alone; the reason goes to the service's log. No secret is compared
here: tarnel_verify folds the checks in constant flow, and this program
branches on its result, which is all that Python's integers, not
constant-time, ever hold of them.

What Python keeps of the key is beyond the library's reach: a str or bytes
object cannot be wiped, and the interpreter may have copied it. Here the
key's bytes go from sqlite3 to the library as they are, with no copy of
the program's (a bytes object passes to ctypes as a pointer to its own
buffer); the key's text when a device is stored, the bytes sqlite3 gives,
and any str the program held stay until their memory is reused.
"""
import ctypes
import os
import sqlite3
import sys
import tempfile
import threading

# tarnel.h's sizes and verdicts, which ctypes cannot read from the header.
TARNEL_KEY_SIZE = 16
TARNEL_TOKEN_LENGTH = 32
TARNEL_UID_SIZE = 6
TARNEL_ACCEPTED, TARNEL_MALFORMED, TARNEL_BAD_CHECKSUM, TARNEL_WRONG_UID, TARNEL_REPLAYED = range(5)
# This service's public ids: 12 ModHex characters (6 bytes).
ID_LENGTH = 12
TEXT_LENGTH = ID_LENGTH + TARNEL_TOKEN_LENGTH
MODHEX = frozenset("cbdefghijklnrtuv")

Bytes = ctypes.POINTER(ctypes.c_ubyte)
tarnel = ctypes.CDLL("libtarnel.so.0")
tarnel.tarnel_hex_decode.argtypes = [Bytes, ctypes.c_char_p, ctypes.c_size_t]
tarnel.tarnel_hex_decode.restype = None
tarnel.tarnel_verify.argtypes = [
    ctypes.c_char_p,
    ctypes.c_char_p,
    ctypes.c_char_p,
    ctypes.c_uint32,
    ctypes.POINTER(ctypes.c_uint32),
]
tarnel.tarnel_verify.restype = ctypes.c_int

ACCEPTED, MALFORMED, UNKNOWN_ID, CHECKSUM, WRONG_UID, REPLAYED = range(6)
REASONS = ["accepted", "malformed", "unknown id", "checksum", "uid", "replayed"]
# tarnel_verify's verdicts as this service's reasons.
VERDICTS = {
    TARNEL_ACCEPTED: ACCEPTED,
    TARNEL_MALFORMED: MALFORMED,
    TARNEL_BAD_CHECKSUM: CHECKSUM,
    TARNEL_WRONG_UID: WRONG_UID,
    TARNEL_REPLAYED: REPLAYED,
}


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
    # The text is public: these tests may branch. The id is this
    # service's to check; the token's form is tarnel_verify's.
    if len(text) != TEXT_LENGTH or not set(text[:ID_LENGTH]) <= MODHEX:
        return MALFORMED
    try:
        token = text[ID_LENGTH:].encode("ascii")
    except UnicodeEncodeError:
        return MALFORMED
    row = db.execute("SELECT key, uid, last FROM devices WHERE id = ?", (text[:ID_LENGTH],)).fetchone()
    if row is None or len(row[0]) != TARNEL_KEY_SIZE or len(row[1]) != TARNEL_UID_SIZE:
        return UNKNOWN_ID
    seen = ctypes.c_uint32(0)
    reason = VERDICTS[tarnel.tarnel_verify(token, row[0], row[1], row[2], ctypes.byref(seen))]
    if reason != ACCEPTED:
        return reason
    # The compare and the store in one step: of two requests with this
    # token at once, one changes the row and the other finds it changed.
    changed = db.execute(
        "UPDATE devices SET last = ? WHERE id = ? AND last < ?", (seen.value, text[:ID_LENGTH], seen.value)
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
