#!/usr/bin/env bash
# Photographs the running program for the README: a fresh database in a
# folder of its own with 1,000 sample parents, the frame with its parent
# browse and a parent form open on the child tab, on Qt's offscreen
# platform (no display needed). Writes docs/program.png.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarsk_snapshot tarsk_sample_data

data=$(mktemp -d /tmp/tarsk-snapshot.XXXXXX)
trap 'rm -rf "$data"' EXIT
export TARSK_DATA_DIR=$data
unset TARSK_DATABASE_URL
"$build/app/tarsk_sample_data" 1000 >/dev/null
mkdir -p docs
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/examples/tarsk_snapshot" docs/program.png
echo "docs/program.png"
