#!/usr/bin/env bash
# Builds the Debian package: the program and the sample-data tool in the
# release build (build/release, shared with make run), then CPack. Prints
# the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarsk tarsk_sample_data
rm -f "$build"/tarsk_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tarsk_*.deb
