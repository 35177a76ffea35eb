#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages twice from the project's files, in two
# folders and under two umasks, and checks them: byte-identical builds,
# lintian without an error or a warning, hardening-check on the tool and
# the library, the unpacked tool on a good and a bad token, and a C program
# built against the unpacked libtarnel-dev through pkg-config and through
# CMake's find_package.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work=$top/build/debian
rm -rf "$work"
mkdir -p "$work"

build() {  # folder, umask
  local dir=$work/$1/inspect-token
  mkdir -p "$dir"
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -a -t "$dir"
  (cd "$dir" && umask "$2" && dpkg-buildpackage -us -uc -b >"$work/$1.log" 2>&1) ||
    { tail -n 40 "$work/$1.log"; exit 1; }
}
build first 0022
build second 0002

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(dpkg-parsechangelog -S Version)
for pkg in libtarnel0 libtarnel-dev inspect-token; do
  deb=${pkg}_${version}_${arch}.deb
  cmp "$work/first/$deb" "$work/second/$deb" || { echo "$deb differs between builds"; exit 1; }
  echo "$deb: reproducible; Depends: $(dpkg-deb -f "$work/first/$deb" Depends)"
done

lintian --pedantic -I -E --fail-on error,warning "$work/first/inspect-token_${version}_${arch}.changes"
echo "lintian: no error, no warning"

root=$work/unpacked
for pkg in libtarnel0 libtarnel-dev inspect-token; do
  dpkg-deb -x "$work/first/${pkg}_${version}_${arch}.deb" "$root"
done
hardening-check "$root/usr/bin/inspect-token" "$root/usr/lib/$multiarch/libtarnel.so.0"

libdir=$root/usr/lib/$multiarch
key=ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b
out=$(LD_LIBRARY_PATH=$libdir "$root/usr/bin/inspect-token" $key jcrugtigeldcjtvthtuddvuneficbrbd)
[ "${out##*$'\n'}" = "  crc check: ok" ] || { echo "$out"; exit 1; }
status=0
LD_LIBRARY_PATH=$libdir "$root/usr/bin/inspect-token" $key ccrugtigeldcjtvthtuddvuneficbrbd >/dev/null ||
  status=$?
[ "$status" -eq 1 ] || { echo "ill-formed token: exit $status"; exit 1; }
echo "packaged tool: ok on a good token, exit 1 on a bad one"

# A consumer of libtarnel-dev, built both ways against the unpacked tree.
consumer=$work/consumer
mkdir -p "$consumer"
cat >"$consumer/main.c" <<'C'
#include <stdio.h>
#include <tarnel.h>

int main(void) {
  const uint8_t data[] = "123456789";
  return tarnel_crc16(data, 9) == 0x6F91 ? 0 : 1;
}
C
cat >"$consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(consumer C)
find_package(tarnel CONFIG REQUIRED)
add_executable(consumer main.c)
target_link_libraries(consumer PRIVATE tarnel::tarnel)
CMAKE
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig
# shellcheck disable=SC2046
cc -o "$consumer/by-pkg-config" "$consumer/main.c" $(pkg-config --cflags --libs tarnel)
LD_LIBRARY_PATH=$libdir "$consumer/by-pkg-config"
cmake -S "$consumer" -B "$consumer/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$consumer/build" >/dev/null
LD_LIBRARY_PATH=$libdir "$consumer/build/consumer"
echo "libtarnel-dev: a consumer builds and runs through pkg-config and find_package"
