#!/usr/bin/env bash
# Builds Tarvelo and runs every test twice: in a Release build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the parallel-search tests once more
# in a build with ThreadSanitizer (any report fails them); then fixed-depth searches and the
# bench in a checked build that tests the whole position after every make and unmake; last,
# each fuzz target for a bounded time from its corpus (a clang build with libFuzzer).
#   tools/run_tests.sh                  all five builds (build/, build-sanitize/,
#                                       build-thread-sanitize/, build-checked/, build-fuzz/)
#   JOBS=4 tools/run_tests.sh           limit the parallel compile and test jobs
#   FUZZ_SECONDS=60 tools/run_tests.sh  seconds per fuzz target (default 20; 0 skips them)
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
ctest --test-dir build-thread-sanitize --output-on-failure -j "$jobs" -L '^smp$'

echo "== Checked build: fixed-depth searches and the bench, the position checked after every move (build-checked/)"
cmake -S . -B build-checked -DCMAKE_BUILD_TYPE=Release -DTARVELO_NATIVE=OFF -DTARVELO_TESTS=OFF \
  -DTARVELO_CHECKED=ON >/dev/null
cmake --build build-checked -j "$jobs"

# checked_search THREADS DEPTH FEN: one "go depth" through the engine; fails unless the engine
# answers with a bestmove and ends cleanly (a failed check aborts it with a report).
checked_search() {
  local threads="$1" depth="$2" fen="$3" output="" line="" answered=0 status=0
  coproc ENGINE { build-checked/tarvelo 2>&1; }
  local engine_in="${ENGINE[1]}" engine_out="${ENGINE[0]}" engine_pid="$ENGINE_PID"
  printf 'setoption name Hash value 16\nsetoption name NumCPUs value %s\nposition fen %s\ngo depth %s\n' \
    "$threads" "$fen" "$depth" >&"$engine_in"
  while IFS= read -r -t 300 line <&"$engine_out"; do
    output+="$line"$'\n'
    if [[ "$line" == bestmove* ]]; then
      answered=1
      break
    fi
  done
  { echo quit >&"$engine_in"; } 2>/dev/null || true
  wait "$engine_pid" || status=$?
  if [ "$answered" -ne 1 ] || [ "$status" -ne 0 ]; then
    echo "checked search failed (NumCPUs $threads, go depth $depth, $fen; exit status $status):"
    echo "$output" | grep -v '^info currmove' | tail -n 20
    return 1
  fi
  echo "ok: NumCPUs $threads, go depth $depth, $fen"
}

checked_positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1"
)
for fen in "${checked_positions[@]}"; do
  checked_search 1 12 "$fen"
  checked_search 4 12 "$fen"
done
build-checked/tarvelo-tool bench 10 | tail -n 3

fuzz_seconds="${FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== Fuzz targets, ${fuzz_seconds} s each (build-fuzz/)"
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELO_FUZZ=ON -DTARVELO_TESTS=OFF -DTARVELO_NATIVE=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_fen fuzz_commands fuzz_moves
  tests/fuzz/run_fuzz.sh build-fuzz "$fuzz_seconds"
fi
