#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages from the project's files (unit tests included)
# and checks them: lintian without an error, a warning or any other tag,
# hardening-check on the tool and the library, a second build with
# DEB_BUILD_OPTIONS=noopt and its tests, the packages' autopkgtests
# on this machine (installed, run, then purged), and reprotest's two
# builds under its variations, which must be bit for bit the same.
#
# Run as root on a Debian machine; it installs and removes the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work=$top/build/debian
rm -rf "$work"
mkdir -p "$work/src"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -a -t "$work/src"

# A clean copy of the tree, for autopkgtest and reprotest.
cp -a "$work/src" "$work/pristine"

(cd "$work/src" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
  { tail -n 60 "$work/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed' "$work/build.log"

# The same build with DEB_BUILD_OPTIONS=noopt (-O0 in the flags): the
# library's promises, the residue test's among them, hold there too.
mkdir -p "$work/noopt"
cp -a "$work/pristine" "$work/noopt/src"
(cd "$work/noopt/src" && DEB_BUILD_OPTIONS=noopt dpkg-buildpackage -us -uc -b >"$work/noopt/build.log" 2>&1) ||
  { tail -n 60 "$work/noopt/build.log"; exit 1; }
grep -q -- '-O0' "$work/noopt/build.log" || { echo "noopt: no -O0 in the build's flags"; exit 1; }
echo "noopt: $(grep -E '^[0-9]+% tests passed' "$work/noopt/build.log")"

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(dpkg-parsechangelog -S Version)
debs=()
for pkg in libtarnel0 libtarnel-dev inspect-token; do
  deb=$work/${pkg}_${version}_${arch}.deb
  debs+=("$deb")
  echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
done
# libtarnel0 and libtarnel-dev both carry BearSSL's code.
for pkg in libtarnel0 libtarnel-dev; do
  built_using=$(dpkg-deb -f "$work/${pkg}_${version}_${arch}.deb" Built-Using)
  [[ $built_using == bearssl\ \(=\ * ]] || { echo "$pkg: Built-Using '$built_using'"; exit 1; }
done

lintian --pedantic -I -E --fail-on error,warning,info,pedantic "$work/inspect-token_${version}_${arch}.changes"
echo "lintian: no tag"

root=$work/unpacked
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$root"
done
hardening-check "$root/usr/bin/inspect-token" "$root/usr/lib/$multiarch/libtarnel.so.0"

# debian/tests: the installed tool on the README sample, and a consumer of
# libtarnel-dev through pkg-config and find_package.
start=$SECONDS
status=0
autopkgtest --no-built-binaries "$work/pristine" "${debs[@]}" -- null >"$work/autopkgtest.log" 2>&1 ||
  status=$?
apt-get purge -y -qq libtarnel0 libtarnel-dev inspect-token >/dev/null 2>&1 || true
sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log" | grep -E 'PASS|FAIL|SKIP' || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/autopkgtest.log"
  exit 1
fi
echo "autopkgtest: passed in $((SECONDS - start)) s; packages purged again"

# reprotest with its default variations (build path, umask, time, locale,
# file order, environment, home, time zone, kernel, ASLR, CPU count, PATH,
# host and domain names), less user_group: that one runs the build as
# another user through 'sudo -h localhost', which Debian 12's sudo refuses
# ("a remote host may only be specified when listing privileges"). The
# builds skip the unit tests (nocheck), which the build above ran; they
# leave the packages as they are.
start=$SECONDS
store=$work/reprotest
status=0
(cd "$work/pristine" && reprotest --store-dir "$store" --vary=-user_group --min-cpus=4 \
  -c 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage --no-sign -b' . '../*.deb' -- null) \
  >"$work/reprotest.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/reprotest.log"
  # What diffoscope found, if the builds differ.
  find "$store" -name 'diffoscope*' -type f -exec cat {} + 2>/dev/null | head -n 200 || true
  exit 1
fi
grep -E '^Reproduction successful|No differences' "$work/reprotest.log"
echo "reprotest: two builds the same in $((SECONDS - start)) s"
