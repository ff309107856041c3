#!/usr/bin/env bash
# Builds the application and starts it on its embedded SQLite database,
# kept in ./data (created on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarsk

export TARSK_DATA_DIR=${TARSK_DATA_DIR:-$PWD/data}
mkdir -p "$TARSK_DATA_DIR"
exec "$build/app/tarsk" "$@"
