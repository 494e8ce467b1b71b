#!/usr/bin/env bash
# Builds Tarvelo and runs every test twice: in a Release build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the parallel-search tests once more
# in a build with ThreadSanitizer (any report fails them); then fixed-depth searches and the
# bench in a checked build that tests the whole position after every make and unmake; a
# search in the instrumented build of the parallel-search benchmark; the Windows build under
# Wine (its tests, and the session tests against tarvelo.exe) and the 64-bit ARM build under
# qemu (the bench signature and searches); the release downloads (tools/release.sh, checked
# by tools/check_release.sh, and built once more from another folder to the same bytes); the
# two WebAssembly builds under Node (the bench signature, the fixed session, searches that
# serve their input) and the demo page in headless Chromium against both; last, each fuzz
# target for a bounded time from its corpus (a clang build with libFuzzer).
#   tools/run_tests.sh                  all ten builds (build/, build-sanitize/,
#                                       build-thread-sanitize/, build-checked/, build-stats/,
#                                       build-windows/, build-arm/, build-wasm/,
#                                       build-wasm-threads/, build-fuzz/) and the
#                                       release's (build-release/, dist/)
#   JOBS=4 tools/run_tests.sh           limit the parallel compile and test jobs
#   FUZZ_SECONDS=60 tools/run_tests.sh  seconds per fuzz target (default 20; 0 skips them)
set -euo pipefail

cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

# Every build is configured with each option it depends on, whatever its folder's cache holds
# from an earlier configuration (the README's build command leaves TARVELO_TESTS=OFF in
# build/); a suite that runs no test fails (ctest --no-tests=error).
configure() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DTARVELO_TESTS=ON -DTARVELO_CHECKED=OFF -DTARVELO_FUZZ=OFF -DTARVELO_SMP_STATS=OFF \
    -DTARVELO_SANITIZE= "$@" >/dev/null
}
run_ctest() {
  ctest --no-tests=error --output-on-failure -j "$jobs" --test-dir "$@"
}
run_suite() {
  local dir="$1"
  configure "$@"
  cmake --build "$dir" -j "$jobs"
  run_ctest "$dir"
}

echo "== Release build and tests (build/)"
run_suite build -DCMAKE_BUILD_TYPE=Release -DTARVELO_NATIVE=ON
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests (build-sanitize/)"
run_suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_SANITIZE=address,undefined \
  -DTARVELO_NATIVE=OFF
echo "== ThreadSanitizer build and parallel-search tests (build-thread-sanitize/)"
configure build-thread-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_SANITIZE=thread \
  -DTARVELO_NATIVE=OFF
cmake --build build-thread-sanitize -j "$jobs" --target smp_tests
run_ctest build-thread-sanitize -L '^smp$'

echo "== Checked build: fixed-depth searches and the bench, the position checked after every move (build-checked/)"
configure build-checked -DCMAKE_BUILD_TYPE=Release -DTARVELO_NATIVE=OFF -DTARVELO_TESTS=OFF \
  -DTARVELO_CHECKED=ON
cmake --build build-checked -j "$jobs"

# engine_search ENGINE THREADS DEPTH FEN [OPTION_LINE]: one "go depth" through ENGINE (after
# OPTION_LINE, a setoption command, when given); fails unless the engine answers with a
# bestmove and ends cleanly (a failed check of the checked build aborts it with a report).
# The engine's output is left in search_output.
search_output=""
engine_search() {
  local engine="$1" threads="$2" depth="$3" fen="$4" option="${5:-}" line="" answered=0 status=0
  search_output=""
  coproc ENGINE { "$engine" 2>&1; }
  local engine_in="${ENGINE[1]}" engine_out="${ENGINE[0]}" engine_pid="$ENGINE_PID"
  [ -n "$option" ] && printf '%s\n' "$option" >&"$engine_in"
  printf 'setoption name Hash value 16\nsetoption name NumCPUs value %s\nposition fen %s\ngo depth %s\n' \
    "$threads" "$fen" "$depth" >&"$engine_in"
  while IFS= read -r -t 300 line <&"$engine_out"; do
    search_output+="$line"$'\n'
    if [[ "$line" == bestmove* ]]; then
      answered=1
      break
    fi
  done
  { echo quit >&"$engine_in"; } 2>/dev/null || true
  wait "$engine_pid" || status=$?
  if [ "$answered" -ne 1 ] || [ "$status" -ne 0 ]; then
    echo "search failed ($engine, NumCPUs $threads, go depth $depth, $fen; exit status $status):"
    echo "$search_output" | grep -v '^info currmove' | tail -n 20
    return 1
  fi
  echo "ok: $engine, NumCPUs $threads, go depth $depth, $fen${option:+ ($option)}"
}

checked_positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1"
)
for fen in "${checked_positions[@]}"; do
  engine_search build-checked/tarvelo 1 12 "$fen"
  engine_search build-checked/tarvelo 4 12 "$fen"
done
# More threads than the default's cap of 8, where the split limits grow.
engine_search build-checked/tarvelo 16 12 "${checked_positions[1]}"
# Chess960: castling rooks off the corners, a king beside its destination, one side's rights.
chess960_positions=(
  "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"
  "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1"
  "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9"
)
for fen in "${chess960_positions[@]}"; do
  engine_search build-checked/tarvelo 1 12 "$fen" "setoption name UCI_Chess960 value true"
  engine_search build-checked/tarvelo 4 12 "$fen" "setoption name UCI_Chess960 value true"
done
build-checked/tarvelo-tool bench 10 | tail -n 3

# The benchmark's instrumented build (tools/smp_bench.py reads its figures) is compiled only
# here, so that a change of the split code cannot break it unnoticed.
echo "== Instrumented parallel-search build: one search prints its split figures (build-stats/)"
configure build-stats -DCMAKE_BUILD_TYPE=Release -DTARVELO_NATIVE=OFF -DTARVELO_TESTS=OFF \
  -DTARVELO_SMP_STATS=ON
cmake --build build-stats -j "$jobs" --target tarvelo
engine_search build-stats/tarvelo 2 12 "${checked_positions[1]}"
for figures in "info string smpstats offers" "info string smpstats samples" "info string smpthread 1 "; do
  if ! grep -q "^$figures" <<<"$search_output"; then
    echo "the instrumented build printed no \"$figures\" line"
    exit 1
  fi
done
# Each search's figures are its own, for threads above 8 as well: after a 12-thread search, a
# search too shallow to split gives every thread the same time searching and waiting as
# thread 0 (the time since the reset of the figures), not what is left of the last search.
coproc STATS { build-stats/tarvelo 2>&1; }
printf 'setoption name Hash value 16\nsetoption name NumCPUs value 12\nposition fen %s\ngo depth 12\n' \
  "${checked_positions[1]}" >&"${STATS[1]}"
stats_pid="$STATS_PID" searches=0 second_search=""
while [ "$searches" -lt 2 ] && IFS= read -r -t 300 line <&"${STATS[0]}"; do
  [ "$searches" -eq 1 ] && second_search+="$line"$'\n'
  if [[ "$line" == bestmove* ]]; then
    searches=$((searches + 1))
    [ "$searches" -eq 1 ] && echo 'go depth 1' >&"${STATS[1]}"
  fi
done
echo quit >&"${STATS[1]}"
wait "$stats_pid" || true
if ! awk '$3 == "smpthread" { total[$4] = $6 + $10; n++ }
          END { if (n != 12) { print "smpthread lines: " n; exit 1 }
                for (t in total) if (total[t] - total[0] > 20000 || total[0] - total[t] > 20000) {
                  print "thread " t ": " total[t] " us searching and waiting, thread 0: " total[0]; exit 1 } }' \
    <<<"$second_search"; then
  echo "the instrumented build kept figures of the last search (12 threads):"
  grep smpthread <<<"$second_search"
  exit 1
fi
echo "ok: build-stats/tarvelo, every thread's figures reset at 12 threads"

# The Windows build, cross-compiled with mingw-w64 and run under Wine: its own test programs
# (the session tests start tarvelo.exe through Windows pipes), the bench signature, then the
# Linux session tests and a few searches against tarvelo.exe through the pipes that Wine
# maps from Linux, as every match manager on Linux gives them.
echo "== Windows build under Wine (build-windows/)"
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine="$PWD/tools/wine.sh"
configure build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTARVELO_NATIVE=OFF
# The prefix is made first, and one wineserver serves every Wine start of the step.
"$wine" --prepare
trap 'wineserver -k 2>/dev/null || true' EXIT
cmake --build build-windows -j "$jobs"
run_ctest build-windows
# The banner test is left to the Windows test programs: it compares the engine's default
# NumCPUs with the test program's own processor count, which Linux takes from the affinity
# mask and Windows from the whole machine.
# A filter that matches nothing would pass: the count of passed tests must not be 0.
TARVELO_ENGINE="$PWD/build-windows/tarvelo-emulated" build/frontend_tests \
  --gtest_filter='UciSession.*:UciLoop.*:SearchProtocol.*:MoveText.Chess960BestmoveOfTheEngine:-UciLoop.BannerThenUciReplyLineForLine' |
  tee build-windows/linux-session-tests.log
if ! grep -q '^\[  PASSED  \] [1-9]' build-windows/linux-session-tests.log; then
  echo "the Linux session tests against tarvelo.exe ran no test"
  exit 1
fi
# The timing test as well: the .exe's waits must give the processor up, as on Linux.
TARVELO_ENGINE="$PWD/build-windows/tarvelo-emulated" build/smp_tests --gtest_filter='PinnedEngineOnItsOwn.*'
engine_search build-windows/tarvelo-emulated 1 12 "${checked_positions[1]}"
engine_search build-windows/tarvelo-emulated 4 12 "${checked_positions[2]}"
engine_search build-windows/tarvelo-emulated 1 10 "${chess960_positions[0]}" "setoption name UCI_Chess960 value true"
wineserver -k 2>/dev/null || true
trap - EXIT

echo "== 64-bit ARM Linux build under qemu: the bench signature and searches (build-arm/)"
configure build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTARVELO_NATIVE=OFF -DTARVELO_TESTS=OFF
cmake --build build-arm -j "$jobs"
tools/check_bench.sh qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm/tarvelo-tool
engine_search build-arm/tarvelo-emulated 1 10 "${checked_positions[1]}"
engine_search build-arm/tarvelo-emulated 2 10 "${chess960_positions[1]}" "setoption name UCI_Chess960 value true"

# The downloads of a release: tools/release.sh builds them (baseline builds of its own, in
# build-release/) into dist/, tools/check_release.sh checks what they hold (lintian on the
# packages included) and runs their engines, and a second run from a copy of the sources in
# another folder must give the same bytes.
echo "== Release downloads: tools/release.sh, their contents and engines, a second run elsewhere (dist/)"
release_version="$(sed -n 's/^set(TARVELO_VERSION "\([^"]*\)".*/\1/p' CMakeLists.txt)"
release_epoch="$(git log -1 --format=%ct)"
SOURCE_DATE_EPOCH="$release_epoch" JOBS="$jobs" tools/release.sh "$release_version" >/dev/null
tools/check_release.sh "$release_version"
release_copy="$(mktemp -d)"
mkdir "$release_copy/elsewhere"
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$release_copy/elsewhere"
(cd "$release_copy/elsewhere" && SOURCE_DATE_EPOCH="$release_epoch" JOBS="$jobs" tools/release.sh "$release_version" >/dev/null)
if ! cmp -s dist/SHA256SUMS "$release_copy/elsewhere/dist/SHA256SUMS"; then
  echo "tools/release.sh is not reproducible: a copy of the sources in another folder gave"
  diff dist/SHA256SUMS "$release_copy/elsewhere/dist/SHA256SUMS" || true
  rm -rf "$release_copy"
  exit 1
fi
rm -rf "$release_copy"
echo "ok: the downloads are the same bytes from another folder"

echo "== WebAssembly builds under Node and in headless Chromium (build-wasm/, build-wasm-threads/, web/)"
JOBS="$jobs" tools/build_web.sh
(cd web && npm ci --no-audit --no-fund --loglevel=error)
node --test web/test/engine.test.mjs
node --test web/test/browser.test.mjs

fuzz_seconds="${FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== Fuzz targets, ${fuzz_seconds} s each (build-fuzz/)"
  configure build-fuzz -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELO_FUZZ=ON -DTARVELO_TESTS=OFF -DTARVELO_NATIVE=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_fen fuzz_commands fuzz_moves
  tests/fuzz/run_fuzz.sh build-fuzz "$fuzz_seconds"
fi
