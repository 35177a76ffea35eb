#!/usr/bin/env bash
# Builds the .deb from the Release build (cmake --workflow --preset release
# first), checks its dependencies and contents, and runs the tool from the
# unpacked package without installing it.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/inspect-token_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb: Depends: $depends"
case "$depends" in
  *libc6*) ;;
  *) echo "no libc6 dependency found by shlibdeps"; exit 1 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
for file in usr/bin/inspect-token usr/lib/libtarnel.so.0 usr/share/man/man1/inspect-token.1; do
  [ -e "$scratch/$file" ] || { echo "not in the package: $file"; exit 1; }
done
out=$("$scratch/usr/bin/inspect-token" ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b jcrugtigeldcjtvthtuddvuneficbrbd)
[ "${out##*$'\n'}" = "  crc check: ok" ] || { echo "$out"; exit 1; }
echo "package contents run"
