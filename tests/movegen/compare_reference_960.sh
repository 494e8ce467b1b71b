#!/bin/sh
# Cross-checks tarvelo-tool's legal moves in Chess960 against an independent generator: the
# chess library bundled with the fastchess sources (app/third_party/chess.hpp under
# FASTCHESS_SRC, default /work/shared/tools/fastchess, unpacked or as the source tarball
# there). Random games from Chess960 start
# positions (all 960 by default), every position of every game compared. Run by hand from the
# repository root after a build:
#   tests/movegen/compare_reference_960.sh [BUILD_DIR [GAMES_PER_START [PLIES [SEED]]]]
# Exit status 0 when every list agrees; otherwise the first differing position is shown.
set -e
here=$(dirname "$0")
build=${1:-build}
games=${2:-1}
plies=${3:-200}
seed=${4:-1}
src=${FASTCHESS_SRC:-/work/shared/tools/fastchess}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
header_dir="$src/app/third_party"
if [ ! -f "$header_dir/chess.hpp" ]; then
  tarball=$(ls "$src"/*.tar.gz 2>/dev/null | head -n 1)
  [ -n "$tarball" ] || { echo "no chess.hpp under $src (set FASTCHESS_SRC)"; exit 2; }
  tar -xzf "$tarball" -C "$work" --wildcards '*/app/third_party/chess.hpp'
  header_dir=$(dirname "$(find "$work" -name chess.hpp | head -n 1)")
fi

${CXX:-g++} -std=c++17 -O2 -I"$header_dir" -o "$work/reference" "$here/reference/chess960_reference.cpp"
python3 tools/chess960_positions.py > "$work/starts.txt"
"$work/reference" "$work/starts.txt" "$work/positions.txt" "$work/expected.txt" "$games" "$plies" "$seed"
"$build/tarvelo-tool" --chess960 legal --stdin < "$work/positions.txt" > "$work/got.txt"

if cmp -s "$work/expected.txt" "$work/got.txt"; then
  echo "all $(wc -l < "$work/positions.txt") positions agree"
  exit 0
fi
line=$(cmp "$work/expected.txt" "$work/got.txt" | sed -n 's/.* line \([0-9]*\).*/\1/p')
[ -n "$line" ] || line=$(wc -l < "$work/got.txt")
echo "first difference at position $line:"
sed -n "${line}p" "$work/positions.txt"
echo "reference: $(sed -n "${line}p" "$work/expected.txt")"
echo "tarvelo:   $(sed -n "${line}p" "$work/got.txt")"
exit 1
