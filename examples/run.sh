#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds and runs each example against an installed libtarnel: the C
# program through pkg-config, the CMake project (shared and static), the
# Python caller (ctypes) and the Go caller (cgo). Each must print
# expected.txt: the sample token accepted behind its device's id, then
# rejected as a replay, every hostile text rejected, and of two
# validations of one token at once, one accepted. The C program, built at
# -O2 by GCC and by clang, checks itself that nothing of the key or the
# block is left in the stack, and its validation function must branch
# once, and only once, on the block's checks.
# Usage: run.sh [PREFIX]   (PREFIX: where cmake --install put the tree;
#                           none: the system's, as the packages install it)
set -euo pipefail
examples=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
  prefix=$(cd "$1" && pwd)
  libdir=$(dirname "$(find "$prefix" -name tarnel.pc -path '*/pkgconfig/*' | head -n 1)")/..
  export PKG_CONFIG_PATH="$libdir/pkgconfig" CMAKE_PREFIX_PATH="$prefix"
  export LD_LIBRARY_PATH="$libdir"
fi
for tool in cc pkg-config cmake python3 go; do
  command -v "$tool" >/dev/null || {
    echo "run.sh needs $tool (Debian: build-essential pkgconf cmake python3 golang-go libsqlite3-dev)"
    exit 1
  }
done
pkg-config --exists sqlite3 || { echo "run.sh needs SQLite's headers (Debian: libsqlite3-dev)"; exit 1; }

failed=0
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>"$work/err" && cmp -s "$work/out" "$examples/expected.txt"; then
    echo "$name: as expected"
  else
    echo "$name: not as expected"
    diff "$examples/expected.txt" "$work/out" || true
    cat "$work/err"
    failed=1
  fi
}

# The validation function's machine code: from the checksum's call to the
# branch after the wipe, no other call and exactly one conditional branch
# (x86-64, where objdump reads it; the block's checks are folded into one
# value, and no compiler may branch on a part of it).
one_branch() {
  local listing
  listing=$(objdump -d --no-show-raw-insn "$1")
  awk '
    /^[0-9a-f]+ <validate>:$/ { on = 1; next }
    on && NF == 0 { exit }
    !on { next }
    /call.*<tarnel_crc16/ { from = 1; next }
    from && /call.*<explicit_bzero/ { wiped = 1; next }
    from && /call/ { print "a call before the branch: " $0; bad = 1; exit }
    from && $2 ~ /^j/ && $2 != "jmp" {
      if (!wiped) { print "a branch before the wipe: " $0; bad = 1 }
      branches++
      exit
    }
    END { if (!bad && branches != 1) print "no branch on the verdict"; exit (bad || branches != 1) }' \
    <<<"$listing"
}
# The package links a program with -z now (tarnel.pc's Libs, the CMake
# targets' link options): bound lazily, a first call would run the dynamic
# linker's resolver, which saves the caller's registers on the stack, a
# key's bytes among them where the caller had just copied it.
binds_now() {
  readelf -d "$1" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' && return
  echo "$2: not linked with -z now"
  failed=1
}
for compiler in gcc clang; do
  command -v "$compiler" >/dev/null || continue
  # shellcheck disable=SC2046  # pkg-config's flags are words
  "$compiler" -std=c11 -O2 -Wall -Wextra -Werror -pthread -o "$work/validate-$compiler" \
    "$examples/c/validate.c" $(pkg-config --cflags --libs tarnel sqlite3)
  check "C, pkg-config, $compiler -O2" "$work/validate-$compiler"
  binds_now "$work/validate-$compiler" "C, pkg-config, $compiler -O2"
  if [ "$(uname -m)" = x86_64 ] && command -v objdump >/dev/null; then
    if out=$(one_branch "$work/validate-$compiler"); then
      echo "C, $compiler -O2: one branch on the verdict"
    else
      echo "C, $compiler -O2: $out"
      failed=1
    fi
  fi
done

# The stack check's control: the same program with its wipes made no-ops
# (explicit_bzero wrapped by the linker), which must leave the key in the
# stack and say so, on every CPU, whatever its registers.
if command -v gcc >/dev/null; then
  printf '%s\n' '#include <stddef.h>' \
    'void __wrap_explicit_bzero(void *p, size_t n) { (void)p; (void)n; }' >"$work/no_wipe.c"
  # shellcheck disable=SC2046  # pkg-config's flags are words
  gcc -std=c11 -O2 -pthread -Wl,--wrap=explicit_bzero -o "$work/validate-no-wipe" \
    "$examples/c/validate.c" "$work/no_wipe.c" $(pkg-config --cflags --libs tarnel sqlite3)
  if "$work/validate-no-wipe" >/dev/null 2>"$work/err" || ! grep -q 'the key outlived the validation' "$work/err"; then
    echo "C, wipes left out: the stack check did not find the key"
    cat "$work/err"
    failed=1
  else
    echo "C, wipes left out: the stack check finds the key (control)"
  fi
fi

cmake -S "$examples/cmake" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >/dev/null
cmake --build "$work/cmake" >/dev/null
check "CMake, tarnel::tarnel" "$work/cmake/validate_shared"
check "CMake, tarnel::tarnel_static" "$work/cmake/validate_static"
binds_now "$work/cmake/validate_shared" "CMake, tarnel::tarnel"
binds_now "$work/cmake/validate_static" "CMake, tarnel::tarnel_static"
if readelf -d "$work/cmake/validate_static" | grep -q 'libtarnel'; then
  echo "CMake, tarnel::tarnel_static: linked to the shared library"
  failed=1
fi

check "Python, ctypes" python3 "$examples/python/validate.py"

# cgo takes from pkg-config only the linker flags that it knows, and Go
# 1.19 does not know -z now: it is allowed by name.
GOCACHE="$work/go-cache" GOPATH="$work/go" GOFLAGS=-buildvcs=false CGO_LDFLAGS_ALLOW='-Wl,-z,now' \
  go build -o "$work/validate-go" "$examples/go/validate.go"
check "Go, cgo" "$work/validate-go"
binds_now "$work/validate-go" "Go, cgo"
exit "$failed"
