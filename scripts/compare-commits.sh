#!/usr/bin/env bash
# Measures this tree's view or browse benchmark against another commit's, on
# SQLite over the same tables: builds that commit's benchmark in a worktree
# under build/, runs the two in turn ROUNDS times (default 3), and prints for
# each operation and size the two share the median of the rounds' ratios
# (this tree over that commit, so above 1 is slower now) as
#
#   figure <view|browse>.<op>.ratio_to_commit.sqlite.<rows> <ratio>
#
#   scripts/compare-commits.sh <commit> [view|browse] [rows,rows,...]
#       view: default 1000,100000; browse: default 1000,2000 (sizes under
#       100,000 leave its queries out)
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse --short "${1:?the commit to compare with}")
which=${2:-view}
case "$which" in
  view) sizes=${3:-1000,100000}; extra=(); ops='first_page|last_page|page_down|locate' ;;
  browse) sizes=${3:-1000,2000}; extra=(--qt-model-max-rows=2000); ops='open|end|page_down|row_down|thumb_top|locate' ;;
  *) echo "compare-commits.sh: view or browse, not $which" >&2; exit 2 ;;
esac
rounds=${ROUNDS:-3}
bash scripts/install-deps.sh

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
configure() {
  cmake -S "$1" -B "$1/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSK_BENCH=ON -DTARSK_TESTS=OFF \
    -DTARSK_QT=OFF "${launcher[@]}" >/dev/null
  cmake --build "$1/build/bench" -j 2 --target "${which}_bench" >/dev/null
}

# Inside the build folder, so that a compiler cache sees the same relative paths.
other=$PWD/build/compare-$commit
cleanup() { git worktree remove --force "$other" >/dev/null 2>&1 || rm -rf "$other"; }
trap cleanup EXIT
cleanup
git worktree add --detach "$other" "$commit" >/dev/null
configure "$PWD"
configure "$other"

data=$PWD/build/bench/data
mkdir -p "$data"
run() {  # <tree>: "op rows micros" lines of the plain SQLite table
  env -u TARSK_DATABASE_URL TARSK_POSTGRES_SCHEMA="$PWD/schema/postgresql.sql" \
    "$1/build/bench/bench/${which}_bench" "$data" "$sizes" "${extra[@]}" 2>/dev/null |
    awk -v pattern="^$which\\.($ops)\\.sqlite\\.[0-9]+\$" \
      '$1 == "figure" && $2 ~ pattern { split($2, p, "."); print p[2], p[4], $3 }'
}

results=$(mktemp)
for ((r = 1; r <= rounds; r++)); do
  run "$PWD" | sed "s/^/now $r /" >>"$results"
  run "$other" | sed "s/^/then $r /" >>"$results"
done
# Each round's ratio, then the median of the rounds for each operation and size.
awk '{ key = $3 " " $4 " " $2; if ($1 == "now") now[key] = $5; else then[key] = $5 }
     END { for (k in now) if (k in then) { split(k, p, " "); print p[1], p[2], now[k] / then[k] } }' "$results" |
  sort -k1,1 -k2,2n -k3,3g |
  awk -v which="$which" '{ key = $1 "." $2; v[key, ++n[key]] = $3 }
       END { for (k in n) { m = n[k]; split(k, p, ".");
             med = (m % 2) ? v[k, (m + 1) / 2] : (v[k, m / 2] + v[k, m / 2 + 1]) / 2;
             printf "figure %s.%s.ratio_to_commit.sqlite.%s %.2f\n", which, p[1], p[2], med } }' | sort
rm -f "$results"
