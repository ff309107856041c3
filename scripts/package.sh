#!/usr/bin/env bash
# Builds the Debian package: the program and the sample-data tool in the
# release build (build/release, shared with make run), then CPack. Prints
# the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-release.sh
build=build/release
rm -f "$build"/tarsk_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tarsk_*.deb
