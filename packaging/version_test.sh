#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: version_test.sh SOURCE_DIR VERSION RELEASE_DATE
# One version everywhere: VERSION (the project's, read from tarnel.h) and
# RELEASE_DATE (CMakeLists.txt's, for the manual pages) must be those of
# the newest entry of debian/changelog and of CHANGELOG.md.
set -euo pipefail
source=$1
version=$2
date=$3
failed=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: '$2', expected '$3'"
    failed=1
  else
    echo "ok   $1: $2"
  fi
}
changelog=$source/debian/changelog
debian_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
expect "debian/changelog version, less its revision" "${debian_version%-*}" "$version"
expect "debian/changelog date" "$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)" "$date"
expect "CHANGELOG.md newest entry" "$(grep -m1 '^## ' "$source/CHANGELOG.md")" "## $version ($date)"
exit "$failed"
