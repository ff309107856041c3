#!/usr/bin/env bash
# Renders the program's icon (desktop/icons/tarsk.svg) into the PNG sizes
# that the program and the package ship. Run it after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" desktop/icons/tarsk.svg -o "desktop/icons/tarsk-$size.png"
done
