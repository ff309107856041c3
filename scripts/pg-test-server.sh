#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: its own data folder, listening
# on a Unix socket in that folder only (no TCP at all).
#
#   pg-test-server.sh start <dir>   prints the URL to put in TARSK_DATABASE_URL
#   pg-test-server.sh stop  <dir>
set -euo pipefail

cmd=${1:?start or stop}
dir=$(realpath -m "${2:?data folder}")
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/pg_ctl" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

# The server refuses to run as root; run it as the "postgres" system user then.
run_as=()
if [ "$(id -u)" -eq 0 ]; then run_as=(runuser -u postgres --); fi

case "$cmd" in
  start)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
    if [ ! -f "$dir/pgdata/PG_VERSION" ]; then
      "${run_as[@]}" "$bindir/initdb" -D "$dir/pgdata" -U tarsk --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1
    fi
    "${run_as[@]}" "$bindir/pg_ctl" -D "$dir/pgdata" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
    "${run_as[@]}" "$bindir/psql" -h "$dir" -U tarsk -d postgres -qAt \
      -c "SELECT 1 FROM pg_database WHERE datname='sql7test'" | grep -q 1 ||
      "${run_as[@]}" "$bindir/psql" -h "$dir" -U tarsk -d postgres -q -c "CREATE DATABASE sql7test"
    echo "postgresql://tarsk@/sql7test?host=$dir"
    ;;
  stop)
    if [ -f "$dir/pgdata/postmaster.pid" ]; then
      "${run_as[@]}" "$bindir/pg_ctl" -D "$dir/pgdata" -m fast -w stop >/dev/null
    fi
    ;;
  *) echo "usage: $0 start|stop <dir>" >&2; exit 2 ;;
esac
