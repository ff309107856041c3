#!/usr/bin/env bash
# Builds the program and the sample-data tool optimised, in build/release,
# the one release build that running the program and packaging it share.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarsk tarsk_sample_data
