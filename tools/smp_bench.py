#!/usr/bin/env python3
"""Scaling of the parallel search: time to reach a fixed depth on the bench positions, and
nodes per second, at several thread counts. A benchmark, not a test.

  tools/smp_bench.py [--engine build/tarvelo] [--depth 14] [--threads 1,2,4,8] [--hash 64]
                     [--multiprocessing false]

With "--multiprocessing false" (one thread, on the root Position itself) the node count
must equal the one-thread figure of the default run: the parallel search costs one thread
nothing but a copy of the root.

Each position is searched after "ucinewgame" with "go depth N"; the figures are taken from
the final "info depth" line (its time and node count). Speedups are against the first thread
count given; "busy" is the processor time used divided by the search time, the number of
threads at work on average.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    with open(os.path.join(ROOT, "tools", "tool", "bench_positions.h")) as f:
        return re.findall(r'^\s*"([^"]+)",', f.read(), re.MULTILINE)


def run(engine, threads, depth, hash_mb, multiprocessing, positions):
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()

    def wait_for(prefix):
        last_info = None
        for line in p.stdout:
            if line.startswith("info depth") and " nodes " in line:
                last_info = line
            if line.startswith(prefix):
                return last_info
        sys.exit("engine ended unexpectedly")

    send("uci")
    send(f"setoption name Hash value {hash_mb}")
    send(f"setoption name NumCPUs value {threads}")
    send(f"setoption name MultiProcessing value {multiprocessing}")
    send("isready")
    wait_for("readyok")
    total_ms = total_nodes = 0
    for fen in positions:
        send("ucinewgame")
        send(f"position fen {fen}")
        send(f"go depth {depth}")
        info = wait_for("bestmove")
        total_ms += int(re.search(r" time (\d+)", info).group(1))
        total_nodes += int(re.search(r" nodes (\d+)", info).group(1))
    send("quit")
    _, _, usage = os.wait4(p.pid, 0)
    return total_ms, total_nodes, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tarvelo"))
    parser.add_argument("--depth", type=int, default=14)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--hash", type=int, default=64)
    parser.add_argument("--multiprocessing", default="true", choices=["true", "false"])
    args = parser.parse_args()
    positions = bench_positions()
    print(f"{len(positions)} positions, depth {args.depth}, hash {args.hash} MB, "
          f"multiprocessing {args.multiprocessing}")
    print(f"{'threads':>7} {'time_ms':>9} {'nodes':>12} {'nps':>10} {'speedup':>8} {'nps_ratio':>9} {'busy':>5}")
    base = None
    for threads in [int(t) for t in args.threads.split(",")]:
        ms, nodes, cpu_seconds = run(args.engine, threads, args.depth, args.hash, args.multiprocessing, positions)
        nps = nodes * 1000 // max(ms, 1)
        if base is None:
            base = (ms, nps)
        busy = cpu_seconds * 1000 / max(ms, 1)  # threads at work on average
        print(f"{threads:>7} {ms:>9} {nodes:>12} {nps:>10} {base[0] / max(ms, 1):>8.2f} {nps / max(base[1], 1):>9.2f}"
              f" {busy:>5.2f}", flush=True)


if __name__ == "__main__":
    main()
