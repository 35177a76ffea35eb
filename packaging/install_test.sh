#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: install_test.sh SOURCE_DIR BUILD_DIR LIBDIR [EMULATOR...]
# Installs the build in BUILD_DIR into a scratch prefix, moves that tree to
# another folder, and checks the installed files, that pkg-config's paths
# lead into the moved tree, and that the moved tool runs: exit 0 on a
# well-formed token, 1 on an ill-formed one, with the library from the
# moved tree, as the target's own loader finds it. A cross build gives its
# emulator (qemu-user and its options) to run the target's tool. A native
# build also configures the tree again with an absolute library dir and
# checks the same of that install.
set -euo pipefail
source=$1
build=$2
libdir=$3
shift 3
runner=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/moved"
root=$scratch/moved

runtime=(bin/inspect-token "$libdir/libtarnel.so.0" share/man/man1/inspect-token.1)
development=("$libdir/libtarnel.so" "$libdir/libtarnel.a" include/tarnel.h "$libdir/pkgconfig/tarnel.pc"
  "$libdir/cmake/tarnel/tarnelConfig.cmake" share/man/man3/tarnel.3 share/man/man3/tarnel_parse.3
  share/man/man3/tarnel_verify.3)
for file in "${runtime[@]}" "${development[@]}"; do
  [ -e "$root/$file" ] || { echo "missing after install: $file"; exit 1; }
done

# Each component installs its own files and none of the other's.
for component in Runtime Development; do
  cmake --install "$build" --prefix "$scratch/$component" --component "$component" >/dev/null
  if [ "$component" = Runtime ]; then mine=("${runtime[@]}") theirs=("${development[@]}")
  else mine=("${development[@]}") theirs=("${runtime[@]}"); fi
  # (-L too: the development link leads to the runtime's library.)
  for file in "${mine[@]}"; do
    [ -e "$scratch/$component/$file" ] || [ -L "$scratch/$component/$file" ] ||
      { echo "$component lacks $file"; exit 1; }
  done
  for file in "${theirs[@]}"; do
    [ ! -e "$scratch/$component/$file" ] && [ ! -L "$scratch/$component/$file" ] ||
      { echo "$component installs $file"; exit 1; }
  done
done

. "$(dirname "$0")/../testing/sample.env"
key=$sample_key
good=$sample_token
bad=c${good:1}  # one character changed: fails its checksum

# The tree at $1 (its tool in $1/$2, its .pc in $1/$3): the tool's two
# exit statuses, the library it loads, and the .pc's paths.
check_tree() {
  local root=$1 tool=$1/$2 pcdir=$1/$3
  local out status
  # A tool built without a run path (as a distribution builds it) is given
  # the tree's library dir.
  if ! readelf -d "$tool" | grep -q -E '\((RUNPATH|RPATH)\)'; then
    export LD_LIBRARY_PATH=${pcdir%/pkgconfig}
  fi
  out=$("${runner[@]}" "$tool" "$key" "$good") || { echo "well-formed token: exit $?"; exit 1; }
  [ "${out##*$'\n'}" = "  crc check: ok" ] || { echo "well-formed token: $out"; exit 1; }

  set +e
  out=$("${runner[@]}" "$tool" "$key" "$bad")
  status=$?
  set -e
  [ "$status" -eq 1 ] || { echo "ill-formed token: exit $status"; exit 1; }
  [ "${out##*$'\n'}" = "  crc check: fail" ] || { echo "ill-formed token: $out"; exit 1; }

  # The tool found this tree's library, not the build's. Under qemu the
  # variable goes to the target's loader alone (-E), not to qemu's own.
  local trace lib
  if ((${#runner[@]})); then
    trace=$("${runner[@]}" -E LD_TRACE_LOADED_OBJECTS=1 "$tool")
  else
    trace=$(LD_TRACE_LOADED_OBJECTS=1 "$tool")
  fi
  lib=$(sed -n 's/.*libtarnel.so.0 => \([^ ]*\).*/\1/p' <<<"$trace")
  unset LD_LIBRARY_PATH
  case "$(realpath "$lib")" in
    "$(realpath "$root")"/*) ;;
    *) echo "loaded libtarnel.so.0 from $lib, not from $root"; exit 1 ;;
  esac

  # pkg-config leads to this tree's header and library, where the tree is
  # relocatable; a build for a fixed prefix (TARNEL_RELOCATABLE=OFF, as a
  # distribution's) names that prefix itself.
  local includedir libdir
  if ! grep -q '^prefix=${pcfiledir}/' "$pcdir/tarnel.pc"; then
    grep -q '^prefix=/' "$pcdir/tarnel.pc" || { echo "tarnel.pc: no prefix"; exit 1; }
    return
  fi
  includedir=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=includedir tarnel)
  libdir=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=libdir tarnel)
  [ -e "$includedir/tarnel.h" ] && [ -e "$libdir/libtarnel.so" ] ||
    { echo "tarnel.pc in $pcdir points to $includedir and $libdir"; exit 1; }
  case "$(realpath "$libdir")" in
    "$(realpath "$root")"/*) ;;
    *) echo "tarnel.pc's libdir $libdir is not in $root"; exit 1 ;;
  esac
}

check_tree "$root" bin/inspect-token "$libdir/pkgconfig"
echo "installed, moved and ran from $root; pkg-config finds it there"

if ((${#runner[@]} == 0)); then
  # An absolute library dir, installed under a DESTDIR. Its build is make's
  # own: a make that ran the tests (dpkg-buildpackage -jN) left its
  # jobserver in MAKEFLAGS, whose descriptors this process does not have.
  unset MAKEFLAGS MFLAGS MAKELEVEL
  abs=$scratch/absolute
  cmake -S "$source" -B "$abs/build" -DTARNEL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/opt/tarnel -DCMAKE_INSTALL_LIBDIR=/opt/tarnel/lib64 >/dev/null
  cmake --build "$abs/build" --target inspect-token tarnel_static >/dev/null
  DESTDIR=$abs/root cmake --install "$abs/build" >/dev/null
  check_tree "$abs/root/opt/tarnel" bin/inspect-token lib64/pkgconfig
  echo "with an absolute library dir: installed under DESTDIR, ran, and pkg-config finds it"
fi
