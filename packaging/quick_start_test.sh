#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs the README's Quick start, its two commands as they stand there, in a
# fresh Debian 12 minbase tree (debootstrap, from Debian's mirror) holding
# a copy of the project's files, as a user with sudo (as a developer runs
# them; root's own run is this machine's), and checks that the second ran
# every test that the machine's own default build registers, skipping
# none that the machine, as root, does not skip (the same CPU: only its
# own skips are allowed).
# Usage: quick_start_test.sh HOST_TEST_LOG  (ctest's output of the default
# preset on this machine). Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
host_log=$(realpath "$1")
work=$(mktemp -d)
root=$work/root
cleanup() {
  for mount in proc dev/pts dev; do
    mountpoint -q "$root/$mount" && umount "$root/$mount"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The indented block under "## Quick start".
commands=$(awk '/^## Quick start/ { on = 1; next } on && /^    / { sub(/^    /, ""); print; found = 1; next }
  found { exit }' README.md)
[ "$(wc -l <<<"$commands")" -eq 2 ] || { echo "README: no Quick start of two commands"; exit 1; }

debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
# The developer: a user of their own, sudo without a password (what the
# README asks for), the clone in their home.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
{ in_root apt-get update && in_root apt-get install -y --no-install-recommends sudo &&
  in_root useradd --create-home developer; } >"$work/setup.log" 2>&1 ||
  { tail -n 20 "$work/setup.log"; exit 1; }
echo 'developer ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/developer"
mkdir "$root/home/developer/src"
git ls-files -z | xargs -0 cp --parents -a -t "$root/home/developer/src"
in_root chown -R developer: /home/developer/src

status=0
in_root runuser -u developer -- /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/developer \
  bash -euo pipefail -c "cd ~/src && $(head -n 1 <<<"$commands") && $(tail -n 1 <<<"$commands")" \
  >"$work/quick_start.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/quick_start.log"
  echo "Quick start: failed in a fresh Debian 12 tree"
  exit 1
fi

# Test names, from ctest's lines "N/M Test #K: name ....", and those skipped.
names() { sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$1" | sort; }
skipped() { grep -- '\*\*\*Skipped' "$1" | sed 's/^.*Test *#[0-9]*: \([^ ]*\) .*/\1/' | sort; }
missing=$(comm -23 <(names "$host_log") <(names "$work/quick_start.log"))
extra_skips=$(comm -13 <(skipped "$host_log") <(skipped "$work/quick_start.log"))
if [ -n "$missing" ] || [ -n "$extra_skips" ]; then
  [ -z "$missing" ] || printf 'not run in the fresh tree:\n%s\n' "$missing"
  [ -z "$extra_skips" ] || printf 'skipped in the fresh tree only:\n%s\n' "$extra_skips"
  exit 1
fi
echo "Quick start in a fresh Debian 12 tree, as a user with sudo:" \
  "$(names "$work/quick_start.log" | wc -l) tests run," \
  "$(skipped "$work/quick_start.log" | wc -l) skipped as on this machine"
