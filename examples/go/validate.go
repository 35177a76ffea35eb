// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT

// Validating one-time tokens through cgo, as examples/c/validate.c does:
// exactly a device's public id and then a token that tarnel_verify accepts
// against that device's record (its key, its uid, the last counter and
// session use accepted). The device records are held in memory, each
// counter stored by a compare-and-swap of the value it was verified
// against, so that one token sent twice at once passes once (a service
// with a database uses its conditional UPDATE, as the C example does). The
// client learns the verdict alone; the reason goes to the service's log.
// No secret is compared here: tarnel_verify folds the checks in constant
// flow, and this program branches on its result.
//
// What Go keeps of the key is beyond the library's reach: a string cannot
// be wiped, and the garbage collector may move and copy what Go memory
// holds. Here the key and the uid live in C memory, which Go never moves,
// and are wiped when a record is dropped; the key's text, like any string
// the program held, stays until its memory is reused.
//
// Run with: CGO_LDFLAGS_ALLOW='-Wl,-z,now' go run validate.go (pkg-config
// finds the library, and links the program with -z now, a flag that cgo
// takes from pkg-config only where it is allowed by name).
package main

// #cgo pkg-config: tarnel
// #define _DEFAULT_SOURCE
// #include <stdlib.h>
// #include <string.h>
// #include <tarnel.h>
import "C"

import (
	"fmt"
	"strings"
	"sync"
	"sync/atomic"
	"unsafe"
)

// This service's public ids: 12 ModHex characters (6 bytes).
const (
	idLength   = 12
	textLength = idLength + C.TARNEL_TOKEN_LENGTH
)

// Why a text was rejected, for the service's own log.
const (
	accepted = iota
	malformed
	unknownID
	checksum
	wrongUID
	replayed
)

var reasons = []string{"accepted", "malformed", "unknown id", "checksum", "uid", "replayed"}

// What the service stores for a device: the key and the uid as bytes, in
// C memory, and the last counter and session use accepted, as
// counter<<8 | sessionUse.
type device struct {
	key  *C.uint8_t
	uid  *C.uint8_t
	last uint32
}

type service struct {
	devices map[string]*device
}

// Stores a device, its key given as text: every character tested and the
// results folded, one branch; decoded into C memory. False if refused.
func (s *service) store(id, keyText string, uid [C.TARNEL_UID_SIZE]byte, last uint32) bool {
	bad := uint32(0)
	if len(keyText) != 2*C.TARNEL_KEY_SIZE {
		bad = 1
	}
	for i := 0; i < len(keyText) && i < 2*C.TARNEL_KEY_SIZE; i++ {
		c := uint32(keyText[i])
		digit := (c - '0') & 0xFF
		letter := ((c | 0x20) - 'a') & 0xFF
		// 1 where the value is at most the bound, by the borrow of the
		// difference.
		isDigit := ((digit - 10) >> 31) & 1
		isLetter := ((letter - 6) >> 31) & 1
		bad |= 1 ^ (isDigit | isLetter)
	}
	if bad != 0 {
		return false
	}
	d := &device{key: (*C.uint8_t)(C.malloc(C.TARNEL_KEY_SIZE)),
		uid: (*C.uint8_t)(C.malloc(C.TARNEL_UID_SIZE)), last: last}
	C.memcpy(unsafe.Pointer(d.uid), unsafe.Pointer(&uid[0]), C.TARNEL_UID_SIZE)
	text := C.CString(keyText)
	C.tarnel_hex_decode(d.key, text, C.TARNEL_KEY_SIZE)
	C.explicit_bzero(unsafe.Pointer(text), C.size_t(len(keyText)))
	C.free(unsafe.Pointer(text))
	if old, ok := s.devices[id]; ok {
		old.wipe()
	}
	s.devices[id] = d
	return true
}

func (d *device) wipe() {
	C.explicit_bzero(unsafe.Pointer(d.key), C.TARNEL_KEY_SIZE)
	C.explicit_bzero(unsafe.Pointer(d.uid), C.TARNEL_UID_SIZE)
	C.free(unsafe.Pointer(d.key))
	C.free(unsafe.Pointer(d.uid))
}

// tarnel_verify's verdicts as this service's reasons.
var verdicts = map[C.int]int{
	C.TARNEL_ACCEPTED:     accepted,
	C.TARNEL_MALFORMED:    malformed,
	C.TARNEL_BAD_CHECKSUM: checksum,
	C.TARNEL_WRONG_UID:    wrongUID,
	C.TARNEL_REPLAYED:     replayed,
}

// The reason for text, as the client sent it: accepted or why not.
func (s *service) validate(text string) int {
	// The text is public: these tests may branch. The id is this
	// service's to check; the token's form is tarnel_verify's.
	if len(text) != textLength {
		return malformed
	}
	for i := 0; i < idLength; i++ {
		if !strings.ContainsRune("cbdefghijklnrtuv", rune(text[i])) {
			return malformed
		}
	}
	d, ok := s.devices[text[:idLength]]
	if !ok {
		return unknownID
	}
	last := atomic.LoadUint32(&d.last)
	token := C.CString(text[idLength:])
	defer C.free(unsafe.Pointer(token))
	var seen C.uint32_t
	if reason := verdicts[C.tarnel_verify(token, d.key, d.uid, C.uint32_t(last), &seen)]; reason != accepted {
		return reason
	}
	// The compare and the store in one step: the counter changes only
	// from the value verified against, so that of two validations of this
	// token at once, one stores it and the other finds it changed.
	if !atomic.CompareAndSwapUint32(&d.last, last, uint32(seen)) {
		return replayed
	}
	return accepted
}

const sampleKey = "ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b"
const sampleToken = "jcrugtigeldcjtvthtuddvuneficbrbd"

var sampleUID = [C.TARNEL_UID_SIZE]byte{0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42}

func main() {
	s := &service{devices: map[string]*device{}}
	defer func() {
		for _, d := range s.devices {
			d.wipe()
		}
	}()
	// The sample device, whose last token had counter 41 (the sample token
	// has 42, session use 2), another, one with the sample key but another
	// uid; a key's text a digit short is refused.
	if !s.store("ccccccbcgujh", sampleKey, sampleUID, 41<<8) ||
		!s.store("cccccclvkfhu", "00112233445566778899aabbccddeeff", [C.TARNEL_UID_SIZE]byte{}, 0) ||
		!s.store("ccccccdddddd", sampleKey, [C.TARNEL_UID_SIZE]byte{}, 0) ||
		s.store("cccccccccccb", sampleKey[:31], sampleUID, 0) {
		fmt.Println("could not store the devices, or stored a short key")
		return
	}
	cases := []struct{ label, text string }{
		{"the device's id and its token", "ccccccbcgujh" + sampleToken},
		{"the same text again", "ccccccbcgujh" + sampleToken},
		{"another device's id", "cccccclvkfhu" + sampleToken},
		{"the id of a device with the same key", "ccccccdddddd" + sampleToken},
		{"an unknown id", "cccccccccccc" + sampleToken},
		{"a 13-character id", "cccccccbcgujh" + sampleToken},
		{"the token alone", sampleToken},
		{"an upper-case id", "CCCCCCBCGUJH" + sampleToken},
		{"the token in upper case", "ccccccbcgujh" + strings.ToUpper(sampleToken)},
		{"characters outside ModHex", "!! ;DROP----" + sampleToken},
		{"100,000 x", strings.Repeat("x", 100000)},
		{"a NUL in the id", "ccccccbcguj\x00" + sampleToken},
		{"a NUL and more after the token", "ccccccbcgujh" + sampleToken + "\x00xyz"},
		{"one character of the token changed", "ccccccbcgujhv" + sampleToken[1:]},
	}
	for _, c := range cases {
		// The client is told the verdict; the log keeps the reason.
		if reason := s.validate(c.text); reason == accepted {
			fmt.Printf("%s: accepted\n", c.label)
		} else {
			fmt.Printf("%s: rejected (log: %s)\n", c.label, reasons[reason])
		}
	}

	// The sample device as it was, then its token twice at once.
	s.store("ccccccbcgujh", sampleKey, sampleUID, 41<<8)
	var ready, done sync.WaitGroup
	start := make(chan struct{})
	results := make([]int, 2)
	for i := range results {
		ready.Add(1)
		done.Add(1)
		go func(i int) {
			defer done.Done()
			ready.Done()
			<-start
			results[i] = s.validate("ccccccbcgujh" + sampleToken)
		}(i)
	}
	ready.Wait()
	close(start)
	done.Wait()
	count := 0
	for _, r := range results {
		if r == accepted {
			count++
		}
	}
	fmt.Printf("two validations of one token at once: %d accepted\n", count)
}
