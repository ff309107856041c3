#!/usr/bin/env bash
# Builds and runs a benchmark (optimised, no sanitizers) and prints its
# "figure" lines: medians in microseconds, and ratios measured side by side
# in the same run (".ratio_to_raw.", ".ratio_size.").
#
#   run-bench.sh view [rows,rows,...] [--benchmark_filter=...]
#                                       default 1000,100000,1000000
#   run-bench.sh browse [rows,rows,...] [--qt-model-max-rows=N] [--queries-only]
#                                       default 1000,100000,1000000,10000000
#                                       (queries by example at 100000 and 1000000)
#   run-bench.sh program [parents,parents,...]
#                                       default 1000,10000000
#   run-bench.sh live                   another station's change until a live
#                                       list shows it
# All run on SQLite, and on PostgreSQL too when TARSK_DATABASE_URL names a
# server; the view benchmark reads each once more through its ODBC driver. Their tables are kept in build/bench/data (and in databases
# tarsk_bench_<rows> on the server) so that later runs skip filling them.
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:?which benchmark: view, browse, program or live}
shift
bash scripts/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSK_BENCH=ON -DTARSK_TESTS=OFF -DTARSK_QT=OFF >/dev/null
case "$which" in
  view)
    cmake --build "$build" -j 2 --target view_bench
    TARSK_POSTGRES_SCHEMA=$PWD/schema/postgresql.sql "$build/bench/view_bench" "$build/data" "$@"
    ;;
  browse)
    cmake --build "$build" -j 2 --target browse_bench
    TARSK_POSTGRES_SCHEMA=$PWD/schema/postgresql.sql "$build/bench/browse_bench" "$build/data" "$@"
    ;;
  program)
    cmake --build "$build" -j 2 --target program_bench
    TARSK_POSTGRES_SCHEMA=$PWD/schema/postgresql.sql "$build/bench/program_bench" "$build/data" "$@"
    ;;
  live)
    cmake --build "$build" -j 2 --target live_bench
    TARSK_POSTGRES_SCHEMA=$PWD/schema/postgresql.sql "$build/bench/live_bench" "$build/data" "$@"
    ;;
  *) echo "unknown benchmark: $which" >&2; exit 2 ;;
esac
