#!/usr/bin/env bash
# Runs fuzz targets of a TARVELO_FUZZ build, each for a bounded time, starting from the seed
# corpus in tests/fuzz/corpus/<target> (never written to) and from the inputs found by earlier
# runs in BUILD_DIR/fuzz-corpus/<target>, with the words of tests/fuzz/<target>.dict if any.
# A failed check or a sanitizer report stops the target, leaves the input as
# BUILD_DIR/fuzz-artifacts/<target>/crash-* (or timeout-*, oom-*) and fails the run.
#   tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS [TARGET ...]   (targets: fen commands moves)
#   e.g. tests/fuzz/run_fuzz.sh build-fuzz 20
# FUZZ_TIMEOUT (seconds, default 30) is the time after which one input counts as a hang. A
# position with seven queens can take a two-ply search 600,000 quiescence nodes (0.3 s in a
# Release build, 20 s here); a checked build (TARVELO_CHECKED) wants about 120.
set -euo pipefail

cd "$(dirname "$0")/../.."
build="$1"
seconds="$2"
shift 2
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(fen commands moves)

status=0
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$build/fuzz-$t.log"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  echo "-- fuzz_$t for ${seconds} s (log: $log)"
  # -rss_limit_mb: as libFuzzer's default.
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-30}" -rss_limit_mb=2048 "${dict[@]}" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|REDUCE|NEW)' "$log" | tail -1 || true
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    echo "fuzz_$t FAILED; the end of its log:"
    tail -40 "$log"
    status=1
  fi
done
exit "$status"
