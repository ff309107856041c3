#!/usr/bin/env bash
# Builds the tests that run program code on several threads (the runtime
# lock, the window model across threads, two browses, two stations, a
# thread's end) once more with ThreadSanitizer, in build/tsan, and runs them
# on both backends. The PostgreSQL server is the caller's:
# TARSK_TEST_POSTGRES_URL must be set (scripts/run-tests.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tsan
# executable (folder under tests/) and the cases of it that start threads
runs=(
  "runtime/core/runtime_core_tests ThreadCopies.*"
  "runtime/ui/runtime_ui_tests *"
  "runtime/ui/headless/runtime_ui_headless_tests *"
  "runtime/data/runtime_data_conformance_tests *ThreadEnd*"
  "app/app_tests *ApplicationTest.*"
)
targets=()
for r in "${runs[@]}"; do
  exe=${r%% *}
  targets+=("$(basename "$exe")")
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSK_TSAN=ON -DTARSK_QT=OFF \
  -DTARSK_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

: "${TARSK_TEST_POSTGRES_URL:?the tests need a PostgreSQL server}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
for r in "${runs[@]}"; do
  exe=${r%% *}
  filter=${r#* }
  echo "tsan: $(basename "$exe") --gtest_filter=$filter"
  "$build/tests/$exe" --gtest_filter="$filter" --gtest_brief=1
done
