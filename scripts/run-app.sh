#!/usr/bin/env bash
# Builds the application and starts it on its embedded SQLite database,
# kept in ./data (created on the first run). With ROWS=n set, an empty
# database is first filled with n sample parents and three children each.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-release.sh
build=build/release

export TARSK_DATA_DIR=${TARSK_DATA_DIR:-$PWD/data}
mkdir -p "$TARSK_DATA_DIR"
if [ -n "${ROWS:-}" ]; then "$build/app/tarsk_sample_data" "$ROWS"; fi
exec "$build/app/tarsk" "$@"
