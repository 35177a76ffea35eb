#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds and runs each example against an installed libtarnel: the C
# program through pkg-config, the CMake project (shared and static), the
# Python caller (ctypes), the Go caller (cgo), and the C program on a
# PostgreSQL server of its own (postgresql/run.sh). Each must print
# expected.txt: the sample token accepted behind its device's id, then
# rejected as a replay, every hostile text rejected, and of two
# validations of one token at once, one accepted. The C program, built at
# -O2 by GCC and by clang, checks itself that nothing of the key or the
# block is left in the stack; none of them folds a secret itself
# (tarnel_verify does, and the library's tests read its machine code).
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
    echo "run.sh needs $tool (Debian: build-essential pkgconf cmake python3 golang-go libsqlite3-dev libpq-dev postgresql)"
    exit 1
  }
done
pkg-config --exists sqlite3 || { echo "run.sh needs SQLite's headers (Debian: libsqlite3-dev)"; exit 1; }
pkg-config --exists libpq || { echo "run.sh needs libpq's headers (Debian: libpq-dev)"; exit 1; }

failed=0
# Runs a command and compares its output with expected.txt, or with the
# file that $expected names.
check() {
  local name=$1 want=${expected:-$examples/expected.txt}
  shift
  if "$@" >"$work/out" 2>"$work/err" && cmp -s "$work/out" "$want"; then
    echo "$name: as expected"
  else
    echo "$name: not as expected"
    diff "$want" "$work/out" || true
    cat "$work/err"
    failed=1
  fi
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
done

# The stack check's control: the same program with a copy of the key left
# in a frame below the validation, by a tarnel_verify wrapped by the
# linker, which the check must find and say so, on every CPU, whatever
# its registers hold. The copy lies 48 KiB down, below where the calls
# that the validation makes after it (SQLite's) reach.
if command -v gcc >/dev/null; then
  printf '%s\n' '#include <stdint.h>' \
    'int __real_tarnel_verify(const char *, const uint8_t *, const uint8_t *, uint32_t, uint32_t *);' \
    '__attribute__((noinline)) int __wrap_tarnel_verify(const char *token, const uint8_t *key,' \
    '    const uint8_t *uid, uint32_t last, uint32_t *seen) {' \
    '  volatile uint8_t deep[48 * 1024];' \
    '  for (int i = 0; i < 16; ++i) deep[i] = key[i];' \
    '  return __real_tarnel_verify(token, key, uid, last, seen) + deep[0] * 0;' \
    '}' >"$work/leave_key.c"
  # shellcheck disable=SC2046  # pkg-config's flags are words
  gcc -std=c11 -O2 -pthread -Wl,--wrap=tarnel_verify -o "$work/validate-leaves-key" \
    "$examples/c/validate.c" "$work/leave_key.c" $(pkg-config --cflags --libs tarnel sqlite3)
  if "$work/validate-leaves-key" >/dev/null 2>"$work/err" ||
    ! grep -q 'the key outlived the validation' "$work/err"; then
    echo "C, a copy of the key left: the stack check did not find it"
    cat "$work/err"
    failed=1
  else
    echo "C, a copy of the key left: the stack check finds it (control)"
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
# Test tokens: the README's fields make the README's sample token.
token=$(python3 "$examples/make_token.py" ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b c15a9e073d42 42 2 \
  --timestamp 0x091f4d --random 0xe67b 2>&1) || true
if [ "$token" = jcrugtigeldcjtvthtuddvuneficbrbd ]; then
  echo "make_token.py: the README's fields make its sample token"
else
  echo "make_token.py: made '$token', not the README's sample token"
  failed=1
fi

# A shared store: PostgreSQL, a server of the example's own, eight
# processes racing on one token at each isolation level.
expected=$examples/postgresql/expected.txt check "PostgreSQL, eight at once" \
  bash "$examples/postgresql/run.sh"
exit "$failed"
