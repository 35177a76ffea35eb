// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT

// Validating one-time tokens through cgo, as examples/c/validate.c does:
// well-formed, the checksum, the device's uid, and a counter and session
// use past the last ones accepted.
//
// What Go keeps of the key is beyond the library's reach: a string cannot
// be wiped, and the garbage collector may move and copy what Go memory
// holds. Here the key and the decrypted block live in C memory, which Go
// never moves, and are wiped after use; the key's text, like any string
// the program held, stays until its memory is reused.
//
// Run with: go run validate.go (pkg-config finds the library).
package main

// #cgo pkg-config: tarnel
// #define _DEFAULT_SOURCE
// #include <stdlib.h>
// #include <string.h>
// #include <tarnel.h>
import "C"

import (
	"crypto/subtle"
	"fmt"
	"strings"
	"unsafe"
)

const uidSize = 6

// What the service stores: the key as bytes, the uid, and the last
// counter and session use accepted, as counter<<8 | sessionUse.
type device struct {
	key  *C.uint8_t
	uid  [uidSize]byte
	last uint32
}

func newDevice(keyText string, uid [uidSize]byte, last uint32) *device {
	d := &device{key: (*C.uint8_t)(C.malloc(C.TARNEL_KEY_SIZE)), uid: uid, last: last}
	text := C.CString(keyText)
	C.tarnel_hex_decode(d.key, text, C.TARNEL_KEY_SIZE)
	C.explicit_bzero(unsafe.Pointer(text), C.size_t(len(keyText)))
	C.free(unsafe.Pointer(text))
	return d
}

func (d *device) wipe() {
	C.explicit_bzero(unsafe.Pointer(d.key), C.TARNEL_KEY_SIZE)
	C.free(unsafe.Pointer(d.key))
}

func (d *device) validate(otp string) string {
	// The last 32 characters (a public id may lead), lower-case ModHex
	// alone, so that each token has one spelling: the ciphertext, public.
	if len(otp) < C.TARNEL_TOKEN_LENGTH {
		return "rejected: malformed"
	}
	token := otp[len(otp)-C.TARNEL_TOKEN_LENGTH:]
	for i := 0; i < len(token); i++ {
		if !strings.ContainsRune("cbdefghijklnrtuv", rune(token[i])) {
			return "rejected: malformed"
		}
	}
	text := C.CString(token)
	defer C.free(unsafe.Pointer(text))
	block := (*[C.TARNEL_BLOCK_SIZE]byte)(C.malloc(C.TARNEL_BLOCK_SIZE))
	defer C.free(unsafe.Pointer(block))
	C.tarnel_parse(text, d.key, (*C.uint8_t)(unsafe.Pointer(block)))
	checksumOK := C.tarnel_crc16((*C.uint8_t)(unsafe.Pointer(block)), C.TARNEL_BLOCK_SIZE) ==
		C.TARNEL_CRC16_GOOD
	// The uid is secret, and so, until accepted, are the counter and the
	// session use: compared in constant time, with arithmetic.
	uidOK := subtle.ConstantTimeCompare(block[:uidSize], d.uid[:]) == 1
	counter := (uint32(block[6]) | uint32(block[7])<<8) & 0x7FFF
	seen := counter<<8 | uint32(block[11])
	newer := (d.last - seen) >> 31
	C.explicit_bzero(unsafe.Pointer(block), C.TARNEL_BLOCK_SIZE)
	switch {
	case !checksumOK:
		return "rejected: checksum"
	case !uidOK:
		return "rejected: uid"
	case newer == 0:
		return "rejected: replayed"
	}
	d.last = seen
	return "accepted"
}

func main() {
	d := newDevice("ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b",
		[uidSize]byte{0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42}, 41<<8)
	defer d.wipe()
	for _, otp := range []string{
		"ccccccbcgujhjcrugtigeldcjtvthtuddvuneficbrbd", // a public id, then the token
		"jcrugtigeldcjtvthtuddvuneficbrbd",             // the same token again
		"j?rugtigeld!jtvthtuddvuneficbrbd",             // reads as the same bytes
		"JCRUGTIGELDCJTVTHTUDDVUNEFICBRBD",             // another spelling of it
		"jcrugtigeldcjtvthtuddvuneficbrb",              // one character short
		"vcrugtigeldcjtvthtuddvuneficbrbd",             // one character changed
	} {
		fmt.Printf("%s: %s\n", otp, d.validate(otp))
	}
}
