#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
"""Validating one-time tokens through ctypes, as examples/c/validate.c
does: well-formed, the checksum, the device's uid, and a counter and
session use past the last ones accepted.

What Python keeps of the key is beyond the library's reach: a str or bytes
object cannot be wiped, and the interpreter may have copied it. Here the key
and the decrypted block live in ctypes arrays, wiped after use (their
bytes read out as small ints, which Python shares and does not copy); the
key's text, the encoded copy made for the call, and any str the program
held stay until their memory is reused.
"""
import ctypes
import ctypes.util
import sys

TARNEL_KEY_SIZE = 16
TARNEL_BLOCK_SIZE = 16
TARNEL_TOKEN_LENGTH = 32
TARNEL_CRC16_GOOD = 0xF0B8
UID_SIZE = 6
MODHEX = frozenset("cbdefghijklnrtuv")

Bytes = ctypes.POINTER(ctypes.c_ubyte)
tarnel = ctypes.CDLL("libtarnel.so.0")
tarnel.tarnel_hex_decode.argtypes = [Bytes, ctypes.c_char_p, ctypes.c_size_t]
tarnel.tarnel_hex_decode.restype = None
tarnel.tarnel_parse.argtypes = [ctypes.c_char_p, Bytes, Bytes]
tarnel.tarnel_parse.restype = None
tarnel.tarnel_crc16.argtypes = [Bytes, ctypes.c_size_t]
tarnel.tarnel_crc16.restype = ctypes.c_uint16


class Device:
    """What the service stores: the key as bytes, the uid, and the last
    counter and session use accepted, as counter << 8 | session_use."""

    def __init__(self, key_text, uid, last):
        self.key = (ctypes.c_ubyte * TARNEL_KEY_SIZE)()
        tarnel.tarnel_hex_decode(self.key, key_text.encode("ascii"), TARNEL_KEY_SIZE)
        self.uid = uid
        self.last = last

    def wipe(self):
        ctypes.memset(self.key, 0, TARNEL_KEY_SIZE)


def validate(device, otp):
    # The last 32 characters (a public id may lead), lower-case ModHex
    # alone, so that each token has one spelling: the ciphertext, public.
    token = otp[-TARNEL_TOKEN_LENGTH:]
    if len(otp) < TARNEL_TOKEN_LENGTH or not set(token) <= MODHEX:
        return "rejected: malformed"
    block = (ctypes.c_ubyte * TARNEL_BLOCK_SIZE)()
    tarnel.tarnel_parse(token.encode("ascii"), device.key, block)
    checksum_ok = tarnel.tarnel_crc16(block, TARNEL_BLOCK_SIZE) == TARNEL_CRC16_GOOD
    # Python has no constant-time arithmetic on its own integers; the uid
    # is compared over the whole of it, without an early exit. A service
    # that must go further does the comparison in C.
    uid_diff = 0
    for i in range(UID_SIZE):
        uid_diff |= block[i] ^ device.uid[i]
    counter = (block[6] | block[7] << 8) & 0x7FFF
    seen = counter << 8 | block[11]
    newer = ((device.last - seen) & 0xFFFFFFFF) >> 31
    ctypes.memset(block, 0, TARNEL_BLOCK_SIZE)
    if not checksum_ok:
        return "rejected: checksum"
    if uid_diff != 0:
        return "rejected: uid"
    if not newer:
        return "rejected: replayed"
    device.last = seen
    return "accepted"


def main():
    device = Device("ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b", [0xC1, 0x5A, 0x9E, 0x07, 0x3D, 0x42], 41 << 8)
    otps = [
        "ccccccbcgujhjcrugtigeldcjtvthtuddvuneficbrbd",  # a public id, then the token
        "jcrugtigeldcjtvthtuddvuneficbrbd",  # the same token again
        "j?rugtigeld!jtvthtuddvuneficbrbd",  # reads as the same bytes
        "JCRUGTIGELDCJTVTHTUDDVUNEFICBRBD",  # another spelling of it
        "jcrugtigeldcjtvthtuddvuneficbrb",  # one character short
        "vcrugtigeldcjtvthtuddvuneficbrbd",  # one character changed
    ]
    for otp in otps:
        print(f"{otp}: {validate(device, otp)}")
    device.wipe()
    return 0


if __name__ == "__main__":
    sys.exit(main())
