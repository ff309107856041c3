#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them with CTest, against SQLite and against a throw-away PostgreSQL
# server that this script starts and stops. Then replays the fuzz targets'
# corpus (scripts/fuzz.sh) and runs the threaded tests once more under
# ThreadSanitizer (scripts/tsan-tests.sh) against the same server, and
# builds and checks the Debian package (scripts/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSK_SANITIZE=ON -DTARSK_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

pgdir=$(mktemp -d /tmp/tarsk-pg.XXXXXX)
stop_server() { bash scripts/pg-test-server.sh stop "$pgdir" || true; rm -rf "$pgdir"; }
trap stop_server EXIT
TARSK_TEST_POSTGRES_URL=$(bash scripts/pg-test-server.sh start "$pgdir")
export TARSK_TEST_POSTGRES_URL
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
bash scripts/fuzz.sh replay
bash scripts/tsan-tests.sh
bash scripts/check-package.sh
