#!/usr/bin/env bash
# Soak test: plays Tarvelo against Debian's chess engines under the arena match runner
# (a Node.js program kept outside this repository) and counts the faults of every run:
# illegal move, null move, crash, time loss, and no "uciok" / "readyok" in time.
#
#   tools/soak.sh [options]            (every option also has an environment variable)
#
#   --engine PATH        engine under test               SOAK_ENGINE   (build/tarvelo)
#   --tc BASE+INC        time control in seconds         SOAK_TC       (1+0.01)
#   --threads N          the engine's NumCPUs            SOAK_THREADS  (1)
#   --hash MB            the engine's Hash               SOAK_HASH     (engine default)
#   --opponents LIST     comma-separated: stockfish, toga2, glaurung, ethereal, or a path
#                        to any UCI engine                SOAK_OPPONENTS (all four)
#   --games N            games per run (even)            SOAK_GAMES    (100)
#   --rounds N           times to go through the opponents; one run per opponent and round
#                                                        SOAK_ROUNDS   (1)
#   --concurrency N      games at once                   SOAK_CONCURRENCY (1)
#   --openings FILE      FEN/EPD file, one per line      SOAK_OPENINGS (initial position)
#   --random-openings    start at a random line (seeded) SOAK_RANDOM_OPENINGS=1
#   --seed N             first seed; run k uses N+k      SOAK_SEED     (from the clock)
#   --max-plies N        draw adjudicated after N plies  SOAK_MAX_PLIES (arena: 400)
#   --cpus LIST          taskset CPU list for everything SOAK_CPUS     (no pinning)
#   --out DIR            folder for pgn/json/log per run SOAK_OUT      (/tmp/tarvelo-soak/DATE)
#   --arena DIR          the arena folder                ARENA_DIR     (../shared/tools/arena)
#   --label TEXT         engine version in runs.tsv      SOAK_LABEL    (this tree's commit)
#
# Each run leaves runN-OPPONENT.{pgn,json,log.gz,out,load} in the output folder; the .load
# file samples, every 2 s, how many threads were runnable on the given CPUs, so that a time
# loss can be checked against the load it was played at. runs.tsv has one line per run.
# Only one side of a game thinks at a time: keep concurrency x threads within the CPU list.
# Exit status: 0 no fault of the engine under test, 1 at least one, 2 bad set-up.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"

engine="${SOAK_ENGINE:-$repo/build/tarvelo}"
tc="${SOAK_TC:-1+0.01}"
threads="${SOAK_THREADS:-1}"
hash="${SOAK_HASH:-}"
opponents="${SOAK_OPPONENTS:-stockfish,toga2,glaurung,ethereal}"
games="${SOAK_GAMES:-100}"
rounds="${SOAK_ROUNDS:-1}"
concurrency="${SOAK_CONCURRENCY:-1}"
openings="${SOAK_OPENINGS:-}"
random_openings="${SOAK_RANDOM_OPENINGS:-0}"
seed="${SOAK_SEED:-}"
max_plies="${SOAK_MAX_PLIES:-}"
cpus="${SOAK_CPUS:-}"
out="${SOAK_OUT:-/tmp/tarvelo-soak/$(date -u +%Y%m%d-%H%M%S)}"
arena_dir="${ARENA_DIR:-$repo/../shared/tools/arena}"
label="${SOAK_LABEL:-}"

die() {
  echo "soak: $*" >&2
  exit 2
}

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit "${1:-0}"
}

while [ $# -gt 0 ]; do
  case "$1" in
    --engine) engine="${2:?--engine needs a path}"; shift ;;
    --tc) tc="${2:?--tc needs BASE+INC}"; shift ;;
    --threads) threads="${2:?--threads needs a number}"; shift ;;
    --hash) hash="${2:?--hash needs MB}"; shift ;;
    --opponents) opponents="${2:?--opponents needs a list}"; shift ;;
    --games) games="${2:?--games needs a number}"; shift ;;
    --rounds) rounds="${2:?--rounds needs a number}"; shift ;;
    --concurrency) concurrency="${2:?--concurrency needs a number}"; shift ;;
    --openings) openings="${2:?--openings needs a file}"; shift ;;
    --random-openings) random_openings=1 ;;
    --seed) seed="${2:?--seed needs a number}"; shift ;;
    --max-plies) max_plies="${2:?--max-plies needs a number}"; shift ;;
    --cpus) cpus="${2:?--cpus needs a CPU list}"; shift ;;
    --out) out="${2:?--out needs a folder}"; shift ;;
    --arena) arena_dir="${2:?--arena needs a folder}"; shift ;;
    --label) label="${2:?--label needs a text}"; shift ;;
    -h | --help) usage 0 ;;
    *) echo "soak: unknown argument \"$1\"" >&2; usage 2 >&2 ;;
  esac
  shift
done

# The tools this script needs; it is a developer's tool, the project itself needs none of them.
[ -f "$arena_dir/arena.mjs" ] || die "no arena match runner at $arena_dir (set ARENA_DIR or --arena)"
command -v node >/dev/null || die "node (Node.js 18 or later) is not installed; arena needs it"
[ -x "$engine" ] || die "no engine at $engine (build it first, or give --engine)"
[ -z "$openings" ] || [ -f "$openings" ] || die "no openings file $openings"
for n in "$threads" "$games" "$rounds" "$concurrency" ${seed:+"$seed"} ${max_plies:+"$max_plies"} ${hash:+"$hash"}; do
  [[ "$n" =~ ^[0-9]+$ ]] || die "\"$n\" is not a number"
done
pin=()
if [ -n "$cpus" ]; then
  command -v taskset >/dev/null || die "taskset is not installed (util-linux)"
  pin=(taskset -c "$cpus")
  # Count the CPUs of a list such as 8-10,13.
  ncpus=0
  IFS=, read -ra parts <<<"$cpus"
  for p in "${parts[@]}"; do
    if [[ "$p" =~ ^([0-9]+)-([0-9]+)$ ]]; then
      ncpus=$((ncpus + BASH_REMATCH[2] - BASH_REMATCH[1] + 1))
    elif [[ "$p" =~ ^[0-9]+$ ]]; then
      ncpus=$((ncpus + 1))
    else
      die "bad CPU list \"$cpus\""
    fi
  done
  if [ $((concurrency * threads)) -gt "$ncpus" ]; then
    echo "soak: warning: $concurrency games x $threads threads is more than the $ncpus CPUs" \
      "of $cpus; time losses will be the machine's" >&2
  fi
fi

# The opponent's command line and options, as arena --engine fields.
opponent_fields() {
  case "$1" in
    stockfish) echo "cmd=/usr/games/stockfish option.Threads=1" ;;
    toga2) echo "cmd=/usr/games/toga2" ;;
    glaurung) echo "cmd=/usr/games/glaurung option.Threads=1" ;;
    ethereal | ethereal-chess) echo "cmd=/usr/games/ethereal-chess option.Threads=1" ;;
    */*) echo "cmd=$1" ;;
    *) return 1 ;;
  esac
}
IFS=, read -ra opponent_list <<<"$opponents"
for o in "${opponent_list[@]}"; do
  fields="$(opponent_fields "$o")" || die "unknown opponent \"$o\" (stockfish, toga2, glaurung, ethereal or a path)"
  cmd="${fields%% *}"
  [ -x "${cmd#cmd=}" ] || die "opponent $o: no program ${cmd#cmd=}"
done

mkdir -p "$out"
commit="$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)"
git -C "$repo" diff --quiet HEAD 2>/dev/null || commit="$commit+dirty"
commit="${label:-$commit}"
echo "soak: engine $engine ($commit), tc $tc, NumCPUs $threads, concurrency $concurrency," \
  "cpus ${cpus:-any}, openings ${openings:-initial position}, output $out"

# Samples the runnable threads on the CPUs of the list (all CPUs without one) every 2 s.
sample_load() {
  local list
  list=" $(if [ -n "$cpus" ]; then
    IFS=, read -ra parts <<<"$cpus"
    for p in "${parts[@]}"; do
      if [[ "$p" == *-* ]]; then seq "${p%-*}" "${p#*-}"; else echo "$p"; fi
    done | tr '\n' ' '
  fi)"
  while sleep 2; do
    ps -eLo psr=,stat=,comm= | awk -v list="$list" \
      '$2 ~ /^R/ && $3 != "ps" && (list == " " || index(list, " " $1 " ")) { n++ } END { print n + 0 }'
  done
}

# Prints "games W D L | 6 fault counts of the engine | 6 of the opponent | game ends" from a json.
read_json() {
  node -e '
    const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const keys = ["illegalMove", "nullMove", "crash", "timeForfeit", "uciTimeout", "readyTimeout"];
    const s = d.summary;
    const ends = {};
    for (const g of d.games) ends[g.reason.replace(/^(White|Black) /, "")] = (ends[g.reason.replace(/^(White|Black) /, "")] || 0) + 1;
    console.log([s.games, s.wins, s.draws, s.losses,
      ...keys.map((k) => d.engines[0].faults[k]), ...keys.map((k) => d.engines[1].faults[k]),
      Object.entries(ends).map(([k, v]) => `${k}: ${v}`).join("; ")].join("\t"));
  ' "$1"
}

# Prints the games that ended in a fault, and arena's own messages (a crash between games).
fault_games() {
  node -e '
    const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    for (const g of d.games) {
      if (!["time forfeit", "rules infraction", "abandoned"].includes(g.termination)) continue;
      console.log(`  game ${g.game} (${g.white} vs ${g.black}, ply ${g.plies}): ${g.reason}`);
    }
  ' "$1"
  grep '^arena:' "$2" | sed 's/^/  /' || true
}

labels=(illegal null crash time uci-timeout ready-timeout)
total=(0 0 0 0 0 0)
total_games=0
[ -f "$out/runs.tsv" ] || printf '%s\n' "run	commit	opponent	tc	threads	concurrency	cpus	openings	seed	games	wins	draws	losses	illegal	null	crash	time	uci-timeout	ready-timeout	opp-faults	load-mean	load-max	ends" >"$out/runs.tsv"
run=$(($(wc -l <"$out/runs.tsv")))
status=0

for ((r = 0; r < rounds; r++)); do
  for o in "${opponent_list[@]}"; do
    base="$out/run$run-$(basename "$o")"
    read -ra ofields <<<"$(opponent_fields "$o")"
    args=(--engine "cmd=$engine" name=Tarvelo "option.NumCPUs=$threads")
    [ -z "$hash" ] || args+=("option.Hash=$hash")
    args+=(--engine "${ofields[@]}" --tc "$tc" --games "$games" --concurrency "$concurrency")
    [ -z "$openings" ] || args+=(--openings "$openings")
    run_seed=""
    if [ "$random_openings" = 1 ]; then
      run_seed=$(( ${seed:-$(( $(date +%s%N) % 1000000000 ))} + run ))
      args+=(--random-openings --seed "$run_seed")
    fi
    [ -z "$max_plies" ] || args+=(--max-plies "$max_plies")
    args+=(--pgn "$base.pgn" --json "$base.json" --log "$base.log")

    sample_load >"$base.load" &
    sampler=$!
    rc=0
    "${pin[@]}" node "$arena_dir/arena.mjs" "${args[@]}" >"$base.out" 2>&1 || rc=$?
    kill "$sampler" 2>/dev/null || true
    wait "$sampler" 2>/dev/null || true
    gzip -f "$base.log"
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; then
      tail -n 5 "$base.out" >&2
      die "run $run: arena ended with status $rc (see $base.out)"
    fi

    IFS=$'\t' read -r g w d l f0 f1 f2 f3 f4 f5 o0 o1 o2 o3 o4 o5 ends < <(read_json "$base.json")
    faults=("$f0" "$f1" "$f2" "$f3" "$f4" "$f5")
    load="$(awk '{ s += $1; if ($1 > m) m = $1 } END { if (NR) printf "%.2f\t%d", s / NR, m; else printf "-\t-" }' "$base.load")"
    printf '%s\n' "$run	$commit	$o	$tc	$threads	$concurrency	${cpus:-any}	$(basename "${openings:-startpos}")	${run_seed:--}	$g	$w	$d	$l	$f0	$f1	$f2	$f3	$f4	$f5	$((o0 + o1 + o2 + o3 + o4 + o5))	$load	$ends" >>"$out/runs.tsv"

    line="run $run vs $o: $g games (+$w =$d -$l), faults:"
    for i in "${!labels[@]}"; do
      line+=" ${labels[i]} ${faults[i]},"
      total[i]=$((total[i] + faults[i]))
      [ "${faults[i]}" -eq 0 ] || status=1
    done
    echo "${line%,}; opponent faults $((o0 + o1 + o2 + o3 + o4 + o5)); runnable threads mean/max ${load/$'\t'//}"
    fault_games "$base.json" "$base.out"
    total_games=$((total_games + g))
    run=$((run + 1))
  done
done

line="total: $total_games games, faults:"
for i in "${!labels[@]}"; do line+=" ${labels[i]} ${total[i]},"; done
echo "${line%,}"
exit "$status"
