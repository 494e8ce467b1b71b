#!/bin/sh
# Cross-checks tarvelo-tool's legal moves and perft counts against chess.js on positions from
# random games. Run by hand from the repository root after a build:
#   tests/movegen/compare_reference.sh [BUILD_DIR] [extra options of compare_reference.mjs]
# ARENA (default /work/shared/tools/arena) holds chess.js; OPENINGS_DIR the .epd files.
set -e
here=$(dirname "$0")
build=${1:-build}
[ $# -gt 0 ] && shift
arena=${ARENA:-/work/shared/tools/arena}
openings=${OPENINGS_DIR:-/work/shared/data/openings}
exec node "$here/compare_reference.mjs" --tool "$build/tarvelo-tool" --arena "$arena" \
  --openings "$openings"/*.epd "$@"
