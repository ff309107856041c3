#!/usr/bin/env bash
# The long forms of the soak tests (the test command runs the short ones):
# many stations saving the same records at once, and cascades killed at a
# random moment, on SQLite and on a throw-away PostgreSQL server that this
# script starts and stops. Prints one "figure soak.<name>.<backend> <value>"
# line per measurement and the totals that must be 0.
#
#   STATIONS (8), ROUNDS (1000 each) and TRIALS (100 per backend) set the size.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSK_SANITIZE=ON -DTARSK_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target soak_tests tarsk_soak_station tarsk_test_station

pgdir=$(mktemp -d /tmp/tarsk-pg-soak.XXXXXX)
stop_server() { bash scripts/pg-test-server.sh stop "$pgdir" || true; rm -rf "$pgdir"; }
trap stop_server EXIT
TARSK_TEST_POSTGRES_URL=$(bash scripts/pg-test-server.sh start "$pgdir")
export TARSK_TEST_POSTGRES_URL
export TARSK_SOAK_STATIONS=${STATIONS:-8} TARSK_SOAK_ROUNDS=${ROUNDS:-1000} TARSK_SOAK_TRIALS=${TRIALS:-100}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

log=$(mktemp)
status=0
"$build/tests/soak/soak_tests" --gtest_filter='*ManyStations*:*KilledCascade*' | tee "$log" || status=$?
# The totals over both backends; a backend whose run did not finish counts as failed.
for name in lost_updates phantom_writes crashes half_done_cascades; do
  awk -v n="$name" '$1 == "figure" && index($2, "soak." n ".") == 1 { s += $3; c++ }
    END { printf "figure soak.%s %s\n", n, (c == 2 ? s : "missing") }' "$log"
done
rm -f "$log"
exit "$status"
