#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and either replays each target's corpus (tests/fuzz/corpus/<target>)
# once, or, with "run", fuzzes each target for FUZZ_SECONDS (default 60) and
# prints "figure fuzz.<name>.execs <n>" for target fuzz_<name>. New inputs a
# run finds go to build/fuzz/found/<target>; a crash, leak or hang leaves its
# input in build/fuzz/artifacts and fails the script.
#   bash scripts/fuzz.sh [replay|run] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-replay}
shift || true
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARSK_FUZZ=ON -DTARSK_QT=OFF -DTARSK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarsk_fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd tests/fuzz/corpus && ls -d fuzz_* ))
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"

for t in "${targets[@]}"; do
  exe="$build/tests/fuzz/$t"
  corpus=tests/fuzz/corpus/$t
  case "$mode" in
    replay)
      "$exe" -runs=0 -timeout=10 -artifact_prefix="$build/artifacts/$t-" "$corpus" 2>"$build/$t.log" ||
        { cat "$build/$t.log"; echo "fuzz replay of $t failed" >&2; exit 1; }
      echo "fuzz $t: replayed $(ls "$corpus" | wc -l) inputs" ;;
    run)
      found="$build/found/$t"
      mkdir -p "$found"
      "$exe" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$found" "$corpus" 2>"$build/$t.log" ||
        { tail -60 "$build/$t.log"; echo "fuzzing $t failed" >&2; exit 1; }
      echo "figure fuzz.${t#fuzz_}.execs $(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")" ;;
    *) echo "usage: $0 [replay|run] [target...]" >&2; exit 2 ;;
  esac
done
