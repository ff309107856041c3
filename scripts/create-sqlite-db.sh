#!/usr/bin/env bash
# Creates an empty SQLite database with the program's tables, unless the file
# already exists (an existing database is never touched).
#
#   create-sqlite-db.sh [file]   default: $TARSK_DATA_DIR/SQL7Test.sqlite
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

data_dir=${TARSK_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tarsk}
file=${1:-$data_dir/SQL7Test.sqlite}

if [ -e "$file" ]; then
  echo "$file exists; left as it is"
  exit 0
fi
command -v sqlite3 >/dev/null || { echo "sqlite3 not found (run scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$(dirname "$file")"
tmp="$file.new.$$"
trap 'rm -f "$tmp"' EXIT
sqlite3 -bail "$tmp" <"$root/schema/sqlite.sql" >/dev/null
mv "$tmp" "$file"
echo "created $file"
