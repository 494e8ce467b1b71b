#!/usr/bin/env python3
"""What a loaded machine costs one search thread, without the parallel search: one one-thread
engine on the first processor of the affinity set searches a fixed position for a fixed time,
alone and then while one-thread engines on every other processor of the set search too, in
turn. A benchmark, not a test.

  tools/load_bench.py [--engine build/tarvelo] [--rounds 8] [--movetime 8000]

Prints the first engine's nodes per second of each pair and the median of the loaded-to-alone
ratios. The parallel search cannot run faster per thread than this ratio allows (its threads
load the machine the same way), so it separates what the machine's shared resources (power,
memory, a host's other guests) take from a busy thread from what the parallel search itself
costs. Run it on the processors smp_bench.py uses, e.g. `taskset -c 0-7`.
"""
import argparse
import os
import re
import statistics
import subprocess
import time

POSITION = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9"


class Engine:
    def __init__(self, engine, processor):
        self.p = subprocess.Popen(["taskset", "-c", str(processor), engine], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci", "setoption name Hash value 64", "setoption name NumCPUs value 1", "isready")
        for line in self.p.stdout:
            if line.startswith("readyok"):
                break

    def send(self, *lines):
        self.p.stdin.write("".join(line + "\n" for line in lines))
        self.p.stdin.flush()

    def go(self, ms):
        self.send("ucinewgame", f"position fen {POSITION}", f"go movetime {ms}")

    def nps(self):
        last = ""
        for line in self.p.stdout:
            if " nps " in line:
                last = line
            if line.startswith("bestmove"):
                return int(re.search(r" nps (\d+)", last).group(1))
        raise SystemExit("engine ended unexpectedly")

    def quit(self):
        self.send("quit")
        self.p.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), "build", "tarvelo"))
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--movetime", type=int, default=8000, help="milliseconds per search")
    args = parser.parse_args()
    processors = sorted(os.sched_getaffinity(0))
    if len(processors) < 2:
        raise SystemExit("needs at least two processors")
    measured = Engine(args.engine, processors[0])
    others = [Engine(args.engine, p) for p in processors[1:]]
    print(f"one engine on processor {processors[0]}, {len(others)} more on {processors[1:]}")
    ratios = []
    for _ in range(args.rounds):
        measured.go(args.movetime)
        alone = measured.nps()
        for e in others:
            e.go(args.movetime + 2000)  # still busy when the measured search ends
        time.sleep(0.5)
        measured.go(args.movetime)
        loaded = measured.nps()
        for e in others:
            e.nps()
        ratios.append(loaded / alone)
        print(f"alone {alone} nps, loaded {loaded} nps, ratio {ratios[-1]:.3f}", flush=True)
    for e in [measured] + others:
        e.quit()
    print(f"median ratio {statistics.median(ratios):.3f} over {len(ratios)} rounds")


if __name__ == "__main__":
    main()
