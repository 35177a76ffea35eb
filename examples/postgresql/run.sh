#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds validate.c, starts a PostgreSQL server of its own in a scratch
# folder (Debian's postgresql: initdb and pg_ctl from
# /usr/lib/postgresql/*/bin), listening on a Unix socket there and on no
# network address, runs the program against it, and stops and removes
# the server. The program's output goes to standard output, for
# comparison with expected.txt. PostgreSQL does not run as root: as root,
# the server runs as the postgres user (or nobody).
# Usage: run.sh   (pkg-config must find tarnel and libpq)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] ||
  { echo "postgresql/run.sh needs PostgreSQL's server (Debian: postgresql)" >&2; exit 1; }
work=$(mktemp -d)
as=()
if [ "$(id -u)" -eq 0 ]; then
  owner=$(id -u postgres >/dev/null 2>&1 && echo postgres || echo nobody)
  chown "$owner" "$work"
  as=(setpriv --reuid="$owner" --regid="$(id -g "$owner")" --init-groups)
fi
chmod 755 "$work"
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT

# shellcheck disable=SC2046  # pkg-config's flags are words
cc -std=c11 -O2 -Wall -Wextra -Werror -o "$work/validate" "$here/validate.c" \
  $(pkg-config --cflags --libs tarnel libpq)
"${as[@]}" "$bin/initdb" -D "$work/data" -U tarnel -A trust --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
"${as[@]}" "$bin/pg_ctl" -D "$work/data" -w -l "$work/server.log" \
  -o "-k $work -c listen_addresses= -c fsync=off" start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }
"$work/validate" "host=$work user=tarnel dbname=postgres"
