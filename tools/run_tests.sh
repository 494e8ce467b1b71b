#!/usr/bin/env bash
# Builds Tarvelo and runs every test twice: in a Release build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the parallel-search tests once more
# in a build with ThreadSanitizer (any report fails them).
#   tools/run_tests.sh            all three builds (build/, build-sanitize/, build-thread-sanitize/)
#   JOBS=4 tools/run_tests.sh     limit the parallel compile and test jobs
set -euo pipefail

cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

run_suite() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release build and tests (build/)"
run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests (build-sanitize/)"
run_suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_SANITIZE=address,undefined \
  -DTARVELO_NATIVE=OFF
echo "== ThreadSanitizer build and parallel-search tests (build-thread-sanitize/)"
cmake -S . -B build-thread-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_SANITIZE=thread \
  -DTARVELO_NATIVE=OFF >/dev/null
cmake --build build-thread-sanitize -j "$jobs" --target smp_tests
build-thread-sanitize/smp_tests
