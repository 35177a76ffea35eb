#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds and runs each example against an installed libtarnel: the C
# program through pkg-config, the CMake project (shared and static), the
# Python caller (ctypes) and the Go caller (cgo). Each must print
# expected.txt: the sample token accepted, then rejected as a replay, and
# the malformed and altered ones rejected.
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
    echo "run.sh needs $tool (Debian: build-essential pkgconf cmake python3 golang-go)"
    exit 1
  }
done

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

# shellcheck disable=SC2046  # pkg-config's flags are words
cc -std=c11 -Wall -Wextra -Werror -o "$work/validate" "$examples/c/validate.c" \
  $(pkg-config --cflags --libs tarnel)
check "C, pkg-config" "$work/validate"

cmake -S "$examples/cmake" -B "$work/cmake" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >/dev/null
cmake --build "$work/cmake" >/dev/null
check "CMake, tarnel::tarnel" "$work/cmake/validate_shared"
check "CMake, tarnel::tarnel_static" "$work/cmake/validate_static"
if readelf -d "$work/cmake/validate_static" | grep -q 'libtarnel'; then
  echo "CMake, tarnel::tarnel_static: linked to the shared library"
  failed=1
fi

check "Python, ctypes" python3 "$examples/python/validate.py"

GOCACHE="$work/go-cache" GOPATH="$work/go" GOFLAGS=-buildvcs=false \
  check "Go, cgo" go run "$examples/go/validate.go"
exit "$failed"
