#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages for another architecture, as a distribution's
# cross build does (dpkg-buildpackage -a ARCH, with that architecture's
# dpkg-buildflags), its unit tests included, and checks that they ran
# and that the packages are the target's. The target's build dependencies
# are installed beside the host's (dpkg --add-architecture), the host's
# valgrind among them kept. The target's programs must run here: i386 on
# an x86-64 kernel does natively, arm64 under qemu-user.
#
# A target's library must be the same version as the host's (Multi-Arch:
# same), so installing it may upgrade the host's: libc6 and libc6-dbg,
# whose symbols valgrind reads at every start, replaced under programs
# that are running. --install-only installs them and stops, for a caller
# that does so before it runs anything else; the build then finds them.
#
# Run as root on a Debian machine.
# Usage: debian_cross_test.sh [--install-only] [ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."
install_only=false
if [ "${1-}" = --install-only ]; then
  install_only=true
  shift
fi
arch=${1:-i386}
work=$PWD/build/debian-$arch
rm -rf "$work"
mkdir -p "$work/src"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -a -t "$work/src"

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  dpkg --add-architecture "$arch"
fi
# Two of these may run side by side (i386 and arm64): each waits for the
# other's installs (a lock of this script's own, and dpkg's for any other
# apt-get) rather than failing on apt's locks.
exec 9>/var/lock/tarnel-debian-cross.lock
flock 9
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "crossbuild-essential-$arch" >/dev/null
(cd "$work/src" && "${apt[@]}" build-dep -y -qq -a "$arch" ./ >/dev/null)
flock -u 9
command -v valgrind >/dev/null || { echo "the cross build dependencies removed valgrind"; exit 1; }
if $install_only; then
  echo "debian $arch: build dependencies installed"
  exit 0
fi

# The target's programs run here (natively, or under the qemu-user that
# debian/rules finds), as Debian's convention lets a cross build say.
(cd "$work/src" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }crossbuildcanrunhostbinaries" \
  dpkg-buildpackage -a "$arch" -us -uc -b >"$work/build.log" 2>&1) ||
  { tail -n 80 "$work/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed' "$work/build.log" ||
  { echo "$arch: no test ran in the package build"; exit 1; }
! grep -E 'jobserver unavailable|cross-building and running tests' "$work/build.log" ||
  { echo "$arch: the build warned as above"; exit 1; }
grep -q -- '-fstack-protector-strong' "$work/build.log" ||
  { echo "$arch: the build did not take dpkg-buildflags' flags"; exit 1; }

version=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -S Version)
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
deb=$work/libtarnel0_${version}_${arch}.deb
dpkg-deb -x "$deb" "$work/unpacked"
file -L "$work/unpacked/usr/lib/$multiarch/libtarnel.so.0"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "$deb: not $arch"; exit 1; }
echo "debian $arch: packages built and tested"
