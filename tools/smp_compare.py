#!/usr/bin/env python3
"""Compares settings of the parallel search (thread counts, binaries) position by position.
A benchmark, not a test.

  tools/smp_compare.py run --config NAME=BINARY:THREADS [--config ...] [--sets bench,uho]
                           [--rounds 1] [--clock MS+INC] [--out smp_compare.jsonl]
  tools/smp_compare.py summary [--base NAME] FILE [FILE ...]

"run" starts one engine per --config (at least two) and hands every position of each set to
all of them in turn (the order of the engines rotates from one position to the next), so that
a machine whose speed drifts weighs on every setting alike; idle engines sleep. Each search
starts with "ucinewgame". The sets: "bench", the 33 bench positions at --bench-depth (17);
"uho", the first --uho-count (40) positions of UHO_4060_v3.epd at --uho-depth (15). With
--clock MS+INC every search is a game move instead ("go wtime MS btime MS winc INC binc
INC"), and the figure compared is the depth reached; with --stop-after MS every search is
"go infinite" stopped after MS milliseconds, and the figure is the time from "stop" to
"bestmove" (median and worst per setting). Every search appends one line (JSON) to
--out, so that rounds of separate runs (say, in separate quiet windows) add up.

"summary" reads such files and prints, per set (and mode) and for each setting against the
base (the first one named, or --base): the geometric mean over the positions of the time
ratio (each position's ratio is the geometric mean of its rounds) with a 95% interval over
the positions, the same with the interval over the rounds (each round's geometric mean over
its positions; an engine's speed varies from process to process, which the interval over the
positions does not see, so trust the one over the rounds and take many), the positions that got faster, the ratio of the total times, and the nodes per
second ratio; in the clocked mode the mean depth difference with its interval instead.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    with open(os.path.join(ROOT, "src", "frontend", "bench_positions.h")) as f:
        return re.findall(r'^\s*"([^"]+)",', f.read(), re.MULTILINE)


def uho_positions(path, count):
    fens = []
    with open(path) as f:
        for line in f:
            fields = line.split(";")[0].split()
            if len(fields) >= 4:
                fens.append(" ".join(fields[:6]) if len(fields) >= 6 else " ".join(fields[:4]) + " 0 1")
            if len(fens) == count:
                break
    return fens


def default_uho_file():
    for up in ("..", os.path.join("..", "..")):
        path = os.path.join(ROOT, up, "shared", "data", "openings", "UHO_4060_v3.epd")
        if os.path.exists(path):
            return os.path.normpath(path)
    return None


class Engine:
    def __init__(self, name, binary, threads, hash_mb):
        self.name, self.binary, self.threads = name, binary, threads
        self.p = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.send(f"setoption name Hash value {hash_mb}")
        self.send(f"setoption name Threads value {threads}")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait_for(self, prefix):
        last = None
        for line in self.p.stdout:
            if line.startswith("info depth") and " nodes " in line:
                last = line
            if line.startswith(prefix):
                return last, line
        sys.exit(f"{self.name}: engine ended unexpectedly")

    def search(self, fen, go, stop_after_ms=None):
        self.send("ucinewgame")
        self.send(f"position fen {fen}")
        self.send("isready")
        self.wait_for("readyok")
        started = time.monotonic()
        self.send(go)
        if stop_after_ms is not None:
            time.sleep(stop_after_ms / 1000)
            started = time.monotonic()
            self.send("stop")
        info, best = self.wait_for("bestmove")
        wall_ms = (time.monotonic() - started) * 1000
        field = lambda word: int(re.search(rf" {word} (\d+)", info).group(1))
        return {"ms": field("time"), "wall_ms": round(wall_ms, 1), "nodes": field("nodes"),
                "depth": field("depth"), "move": best.split()[1]}

    def quit(self):
        self.send("quit")
        self.p.wait()


def run(args):
    configs = []
    for c in args.config:
        name, rest = c.split("=", 1)
        binary, threads = rest.rsplit(":", 1)
        configs.append((name, os.path.abspath(binary), int(threads)))
    if len(configs) < 2:
        sys.exit("run: give at least two --config NAME=BINARY:THREADS")
    sets = {}
    for s in args.sets.split(","):
        if s == "bench":
            sets[s] = (bench_positions(), args.bench_depth)
        elif s == "uho":
            path = args.uho_file or default_uho_file()
            if path is None:
                sys.exit("run: UHO_4060_v3.epd not found; give --uho-file")
            sets[s] = (uho_positions(path, args.uho_count), args.uho_depth)
        else:
            sys.exit(f"run: unknown set {s}")
    mode = f"clock {args.clock}" if args.clock else f"stop {args.stop_after}" if args.stop_after else "depth"
    if args.stop_after:
        go_of = lambda depth: "go infinite"
    elif args.clock:
        ms, inc = args.clock.split("+")
        go_of = lambda depth: f"go wtime {ms} btime {ms} winc {inc} binc {inc}"
    else:
        go_of = lambda depth: f"go depth {depth}"
    run_id = time.strftime("%Y%m%d-%H%M%S")
    turn = 0
    with open(args.out, "a") as out:
        for r in range(args.rounds):
            # Fresh processes every round: an engine's speed varies from one process to the
            # next (where its threads and its table land), which only new processes sample.
            engines = [Engine(n, b, t, args.hash) for n, b, t in configs]
            for set_name, (fens, depth) in sets.items():
                for i, fen in enumerate(fens):
                    order = engines[turn % len(engines):] + engines[:turn % len(engines)]
                    turn += 1
                    for e in order:
                        result = e.search(fen, go_of(depth), args.stop_after)
                        result.update({"run": run_id, "round": r, "set": set_name, "mode": mode,
                                       "depth_asked": depth, "position": i, "config": e.name,
                                       "binary": e.binary, "threads": e.threads})
                        out.write(json.dumps(result) + "\n")
                        out.flush()
                    print(f"round {r} {set_name} {i + 1}/{len(fens)}", file=sys.stderr, flush=True)
            for e in engines:
                e.quit()


# Two-sided 95% quantiles of Student's t by degrees of freedom (1.96 beyond the table).
T95 = {1: 12.71, 2: 4.30, 3: 3.18, 4: 2.78, 5: 2.57, 6: 2.45, 7: 2.36, 8: 2.31, 9: 2.26, 10: 2.23,
       12: 2.18, 15: 2.13, 20: 2.09, 25: 2.06, 30: 2.04, 40: 2.02, 60: 2.00, 120: 1.98}


def t95(df):
    keys = [k for k in sorted(T95) if k <= df]
    return T95[keys[-1]] if keys and df <= 120 else 1.96


def mean_interval(values):
    n = len(values)
    m = sum(values) / n
    if n < 2:
        return m, float("nan")
    sd = math.sqrt(sum((v - m) ** 2 for v in values) / (n - 1))
    return m, t95(n - 1) * sd / math.sqrt(n)


def summary(args):
    rows = []
    for path in args.files:
        with open(path) as f:
            rows += [json.loads(line) for line in f if line.strip()]
    if not rows:
        sys.exit("summary: no results")
    names = []
    for r in rows:
        if r["config"] not in names:
            names.append(r["config"])
    base = args.base or names[0]
    groups = sorted({(r["set"], r["mode"], r["depth_asked"]) for r in rows})
    for set_name, mode, depth in groups:
        sel = [r for r in rows if (r["set"], r["mode"], r["depth_asked"]) == (set_name, mode, depth)]
        # (run, round, position) -> config -> result
        by_key = {}
        for r in sel:
            by_key.setdefault((r["run"], r["round"], r["position"]), {})[r["config"]] = r
        rounds = len({(r["run"], r["round"]) for r in sel})
        what = f"depth {depth}" if mode == "depth" else mode
        print(f"{set_name} ({what}): {len({r['position'] for r in sel})} positions, {rounds} rounds")
        if mode.startswith("stop"):
            for name in names:
                waits = sorted(r["wall_ms"] for r in sel if r["config"] == name)
                if waits:
                    print(f"  {name}: stop answered in {waits[len(waits) // 2]:.1f} ms (median), worst"
                          f" {waits[-1]:.1f} ms, over {len(waits)} searches")
            continue
        for other in names:
            if other == base:
                continue
            per_position = {}
            per_round = {}
            totals = {base: [0, 0], other: [0, 0]}  # ms, nodes
            for (run_id, rnd, pos), results in by_key.items():
                if base not in results or other not in results:
                    continue
                a, b = results[base], results[other]
                if mode == "depth":
                    value = math.log(max(b["ms"], 1) / max(a["ms"], 1))
                else:
                    value = b["depth"] - a["depth"]
                per_position.setdefault(pos, []).append(value)
                per_round.setdefault((run_id, rnd), []).append(value)
                for name, res in ((base, a), (other, b)):
                    totals[name][0] += res["ms"]
                    totals[name][1] += res["nodes"]
            if not per_position:
                continue
            values = [sum(v) / len(v) for v in per_position.values()]
            m, half = mean_interval(values)
            round_values = [sum(v) / len(v) for v in per_round.values()]
            rm, rhalf = mean_interval(round_values)
            nps = lambda name: totals[name][1] / max(totals[name][0], 1)
            nps_ratio = nps(other) / max(nps(base), 1e-9)
            if mode == "depth":
                faster = sum(1 for v in values if v < 0)
                print(f"  {other} / {base}: time ratio {math.exp(m):.3f} (95% {math.exp(m - half):.3f}-"
                      f"{math.exp(m + half):.3f}), faster on {faster} of {len(values)}, total time ratio "
                      f"{totals[other][0] / max(totals[base][0], 1):.3f}, nps ratio {nps_ratio:.2f}"
                      f" ({totals[base][0] / 1000:.1f} s against {totals[other][0] / 1000:.1f} s)")
                print(f"      over the {len(round_values)} rounds: {math.exp(rm):.3f} (95% {math.exp(rm - rhalf):.3f}-"
                      f"{math.exp(rm + rhalf):.3f}), rounds " + " ".join(f"{math.exp(v):.2f}" for v in round_values))
            else:
                deeper = sum(1 for v in values if v > 0)
                print(f"  {other} - {base}: depth {m:+.2f} plies (95% {m - half:+.2f} to {m + half:+.2f}),"
                      f" deeper on {deeper} of {len(values)}, nps ratio {nps_ratio:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("--config", action="append", required=True, help="NAME=BINARY:THREADS")
    r.add_argument("--sets", default="bench,uho")
    r.add_argument("--rounds", type=int, default=1)
    r.add_argument("--bench-depth", type=int, default=17)
    r.add_argument("--uho-depth", type=int, default=15)
    r.add_argument("--uho-count", type=int, default=40)
    r.add_argument("--uho-file")
    r.add_argument("--hash", type=int, default=128)
    r.add_argument("--clock", help="MS+INC: search as a game move on that clock instead of to a depth")
    r.add_argument("--stop-after", type=int, help="MS: \"go infinite\", then \"stop\" after MS milliseconds")
    r.add_argument("--out", default="smp_compare.jsonl")
    s = sub.add_parser("summary")
    s.add_argument("--base")
    s.add_argument("files", nargs="+")
    args = parser.parse_args()
    run(args) if args.command == "run" else summary(args)


if __name__ == "__main__":
    main()
