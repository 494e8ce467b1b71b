#!/usr/bin/env bash
# One calibration match of the strength scale: Tarvelo with UCI_LimitStrength at rating ELO
# against an opponent, with fastchess, at 10+0.1, UHO openings in random order, games in
# pairs with colours swapped, one thread and 64 MB each, 4 games at a time.
#
#   tools/calibrate.sh ELO [GAMES] [OPPONENT]
#
# OPPONENT is `stockfish` (the default: Stockfish with its own UCI_LimitStrength at the same
# ELO), `stockfish:N` (at rating N) or `tarvelo:N` (this engine at rating N). GAMES defaults
# to 200 (rounded up to whole pairs). The summary is fastchess's own (W-D-L, score, Elo with
# its 95% error over the game pairs); the PGN and the log go to OUT.
#
# Environment: ENGINE (default build/tarvelo; copy the binary to a fixed path so that a
# rebuild cannot change a running match), STOCKFISH (/usr/games/stockfish), FASTCHESS
# (/work/tools/fastchess/fastchess), OPENINGS (shared/data/openings/UHO_4060_v3.epd beside the
# repository or one level up),
# TC (10+0.1; a faster one only to guide a search for budgets, never for the README's table),
# CONCURRENCY (4), OUT (calibration/ELO-vs-OPPONENT-TIME).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 3 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: tools/calibrate.sh ELO [GAMES] [stockfish|stockfish:N|tarvelo:N]" >&2
  exit 2
fi
elo=$1
games=${2:-200}
opponent=${3:-stockfish}
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${ENGINE:-$root/build/tarvelo}")
stockfish=${STOCKFISH:-/usr/games/stockfish}
fastchess=${FASTCHESS:-/work/tools/fastchess/fastchess}
book=data/openings/UHO_4060_v3.epd
if [[ -z ${OPENINGS:-} ]]; then
  for dir in "$root/../shared" "$root/../../shared"; do
    [[ -f $dir/$book ]] && OPENINGS=$dir/$book && break
  done
fi
openings=$(realpath "${OPENINGS:?set OPENINGS to the UHO_4060_v3 book}")
tc=${TC:-10+0.1}
concurrency=${CONCURRENCY:-4}

limited() { echo "option.UCI_LimitStrength=true option.UCI_Elo=$1"; }
case $opponent in
  stockfish) opp_elo=$elo opp_cmd=$stockfish opp_name=Stockfish ;;
  stockfish:*) opp_elo=${opponent#stockfish:} opp_cmd=$stockfish opp_name=Stockfish ;;
  tarvelo:*) opp_elo=${opponent#tarvelo:} opp_cmd=$engine opp_name=Tarvelo ;;
  *) echo "unknown opponent: $opponent" >&2; exit 2 ;;
esac
[[ $opp_elo =~ ^[0-9]+$ ]] || { echo "bad opponent rating: $opponent" >&2; exit 2; }

out=${OUT:-$root/calibration/$elo-vs-$opp_name$opp_elo-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
cd "$out"  # fastchess saves its state (config.json) in the working folder
rounds=$(((games + 1) / 2))

cmd=("$fastchess"
  -engine "cmd=$engine" "name=Tarvelo$elo" option.Threads=1 option.Hash=64 $(limited "$elo")
  -engine "cmd=$opp_cmd" "name=$opp_name$opp_elo" option.Threads=1 option.Hash=64 $(limited "$opp_elo")
  -each proto=uci "tc=$tc"
  -openings "file=$openings" format=epd order=random
  -repeat -rounds "$rounds" -concurrency "$concurrency"
  -pgnout "file=$out/games.pgn"
  -ratinginterval 20)
printf '%q ' "${cmd[@]}" >command.txt
echo >>command.txt
"${cmd[@]}" 2>&1 | tee fastchess.log
