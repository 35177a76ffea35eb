#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: fetch_sysroot.sh DEB_ARCH DIR
# Fetches the target's builds of what the library and its tests link
# (libbearssl-dev, libgtest-dev, nettle-dev, libnettle8) for the Debian
# architecture DEB_ARCH and unpacks them into DIR, for a cross build. It
# keeps an apt state of its own beside DIR, so that the host's dpkg
# architectures, package lists and installed packages stay as they are,
# and a target archive that lags the host's cannot get in the way.
set -euo pipefail
arch=$1
root=$(realpath -m "$2")
packages=(libbearssl-dev libgtest-dev nettle-dev libnettle8)
state=$root.apt
rm -rf "$root" "$state"
mkdir -p "$root" "$state/lists/partial" "$state/archives/partial"
: >"$state/status"
opts=(-o "APT::Architecture=$arch" -o "APT::Architectures::=$arch" -o "Dir::State=$state"
  -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=$state/status" -o "Dir::Cache=$state"
  -o "Dir::Cache::archives=$state/archives" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${opts[@]}" -qq update || {
  echo "fetch_sysroot: cannot read the $arch package lists of this machine's apt sources" >&2
  exit 1
}
(cd "$state/archives" && apt-get "${opts[@]}" -qq download "${packages[@]}") || {
  echo "fetch_sysroot: cannot download ${packages[*]} for $arch from this machine's apt sources" >&2
  exit 1
}
for deb in "$state"/archives/*.deb; do
  dpkg-deb -x "$deb" "$root"
done
echo "fetch_sysroot: $arch: $(cd "$state/archives" && ls -- *.deb | tr '\n' ' ')into $root"
