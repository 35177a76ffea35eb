#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
"""Makes a token, as a device does, for a service's own tests.

The block is laid out as tarnel.h gives it, each field little-endian:
the uid (6 bytes), the counter (16 bits, its top bit the caps-lock flag),
the timestamp's low 16 bits and high 8, the session use (8 bits), a random
16-bit value, and the complemented RFC 1662 FCS-16 of the 14 bytes before
it, low byte first. The block is encrypted with AES-128 (FIPS 197) under
the key by Python's cryptography package (Debian: python3-cryptography)
and written in ModHex. This is the device's side: the library only
decrypts and verifies.

    make_token.py KEY UID COUNTER SESSION_USE [--timestamp N] [--random N] [--caps-lock]

KEY is 32 hexadecimal digits, UID 12. The key is a test key: this script
holds it in Python strings, which nothing wipes.
"""
import argparse
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

MODHEX = "cbdefghijklnrtuv"


def fcs16(data):
    """The RFC 1662 FCS-16 register after data: 0xFFFF, bits least
    significant first, reflected polynomial 0x8408, no final complement."""
    reg = 0xFFFF
    for byte in data:
        reg ^= byte
        for _ in range(8):
            reg = (reg >> 1) ^ 0x8408 if reg & 1 else reg >> 1
    return reg


def block_of(uid, counter, timestamp, session_use, random, caps_lock=False):
    """The 16-byte block of the fields given."""
    body = (
        bytes(uid)
        + (counter | (0x8000 if caps_lock else 0)).to_bytes(2, "little")
        + (timestamp & 0xFFFF).to_bytes(2, "little")
        + (timestamp >> 16).to_bytes(1, "little")
        + session_use.to_bytes(1, "little")
        + random.to_bytes(2, "little")
    )
    return body + (~fcs16(body) & 0xFFFF).to_bytes(2, "little")


def token_of(key, block):
    """The ModHex text of block encrypted under key."""
    encryptor = Cipher(algorithms.AES(bytes(key)), modes.ECB()).encryptor()
    cipher = encryptor.update(bytes(block)) + encryptor.finalize()
    return "".join(MODHEX[b >> 4] + MODHEX[b & 0x0F] for b in cipher)


def ranged(bits):
    def parse(text):
        value = int(text, 0)
        if not 0 <= value < 1 << bits:
            raise argparse.ArgumentTypeError(f"{text}: not a {bits}-bit value")
        return value

    return parse


def hex_bytes(size):
    def parse(text):
        try:
            value = bytes.fromhex(text)
        except ValueError:
            value = b""
        if len(value) != size or len(text) != 2 * size:
            raise argparse.ArgumentTypeError(f"{text}: not {2 * size} hexadecimal digits")
        return value

    return parse


def main(argv):
    parser = argparse.ArgumentParser(description="Makes a token for a service's own tests.")
    parser.add_argument("key", type=hex_bytes(16), help="the AES-128 key, 32 hexadecimal digits")
    parser.add_argument("uid", type=hex_bytes(6), help="the device's uid, 12 hexadecimal digits")
    parser.add_argument("counter", type=ranged(15), help="the counter, 0 to 32767")
    parser.add_argument("session_use", type=ranged(8), help="the session use, 0 to 255")
    parser.add_argument("--timestamp", type=ranged(24), default=0, help="24 bits (default 0)")
    parser.add_argument("--random", type=ranged(16), default=0, help="16 bits (default 0)")
    parser.add_argument("--caps-lock", action="store_true", help="set the counter's top bit")
    args = parser.parse_args(argv)
    block = block_of(args.uid, args.counter, args.timestamp, args.session_use, args.random, args.caps_lock)
    print(token_of(args.key, block))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
