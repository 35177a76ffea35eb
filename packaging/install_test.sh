#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: install_test.sh BUILD_DIR LIBDIR [EMULATOR...]
# Installs the build in BUILD_DIR into a scratch prefix, moves that tree to
# another folder, and checks the installed files and that the moved tool runs:
# exit 0 on a well-formed token, 1 on an ill-formed one, with the library
# from the moved tree, as the target's own loader finds it. A cross build
# gives its emulator (qemu-user and its options) to run the target's tool.
set -euo pipefail
build=$1
libdir=$2
shift 2
runner=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/moved"
root=$scratch/moved

for file in bin/inspect-token "$libdir/libtarnel.so.0" "$libdir/libtarnel.so" include/tarnel.h \
  "$libdir/pkgconfig/tarnel.pc" "$libdir/cmake/tarnel/tarnelConfig.cmake" \
  share/man/man1/inspect-token.1; do
  [ -e "$root/$file" ] || { echo "missing after install: $file"; exit 1; }
done

key=ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b
good=jcrugtigeldcjtvthtuddvuneficbrbd
bad=ccrugtigeldcjtvthtuddvuneficbrbd

out=$("${runner[@]}" "$root/bin/inspect-token" "$key" "$good") || { echo "well-formed token: exit $?"; exit 1; }
[ "${out##*$'\n'}" = "  crc check: ok" ] || { echo "well-formed token: $out"; exit 1; }

set +e
out=$("${runner[@]}" "$root/bin/inspect-token" "$key" "$bad")
status=$?
set -e
[ "$status" -eq 1 ] || { echo "ill-formed token: exit $status"; exit 1; }
[ "${out##*$'\n'}" = "  crc check: fail" ] || { echo "ill-formed token: $out"; exit 1; }

# The tool found the moved tree's library, not the build's. Under qemu the
# variable goes to the target's loader alone (-E), not to qemu's own.
if ((${#runner[@]})); then
  trace=$("${runner[@]}" -E LD_TRACE_LOADED_OBJECTS=1 "$root/bin/inspect-token")
else
  trace=$(LD_TRACE_LOADED_OBJECTS=1 "$root/bin/inspect-token")
fi
lib=$(sed -n 's/.*libtarnel.so.0 => \([^ ]*\).*/\1/p' <<<"$trace")
case "$lib" in
  "$root"/*) ;;
  *) echo "loaded libtarnel.so.0 from $lib, not from $root"; exit 1 ;;
esac
echo "installed, moved and ran from $root"
