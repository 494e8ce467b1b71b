#!/usr/bin/env python3
"""Scaling of the parallel search: time to reach a fixed depth on the bench positions, and
nodes per second, at several thread counts. A benchmark, not a test.

  tools/smp_bench.py [--engine build/tarvelo] [--depth 14] [--threads 1,2,4,8] [--hash 64]
                     [--multiprocessing false] [--multipv K]

"--multipv K" searches K lines in every search (the time of several lines at one thread:
"--threads 1 --multipv 4").

With "--multiprocessing false" (one thread, on the root Position itself) the node count
must equal the one-thread figure of the default run: the parallel search costs one thread
nothing but a copy of the root.

Each position is searched after "ucinewgame" with "go depth N"; the figures are taken from
the final "info depth" line (its time and node count). With "--interleave" one engine per
thread count is started at once and the positions go round them in turn (the idle engines
sleep), so that a machine whose speed drifts over minutes weighs on every thread count alike. Speedups are against the first thread
count given; "busy" is the processor time used divided by the search time, the number of
threads at work on average.

An engine built with -DTARVELO_SMP_STATS=ON also reports, summed over the positions, what
became of the split offers (made, or refused: the node was stopping, no thread was idle after
all, no split point was free, no idle thread had a free slot), the slots handed out per split,
and per thread the share of the search time spent searching and waiting for work, how much
of the searching time the threads actually ran on a processor (the rest they were asleep in a
lock or preempted), and the mean delay from a split handing the thread a slot to the thread starting on it. A sampler
thread of that build adds how much of the waiting passed while some split point still held
moves that no thread had taken (work that only a thread joining a split after it was made
could have done).
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    with open(os.path.join(ROOT, "src", "frontend", "bench_positions.h")) as f:
        return re.findall(r'^\s*"([^"]+)",', f.read(), re.MULTILINE)


class Engine:
    """One engine process set up for a thread count; searches positions one at a time."""

    def __init__(self, engine, threads, hash_mb, multiprocessing, multipv=1):
        self.p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.threads = threads
        self.stats = {}
        self.ms = self.nodes = 0
        self.send("uci")
        self.send(f"setoption name Hash value {hash_mb}")
        self.send(f"setoption name NumCPUs value {threads}")
        self.send(f"setoption name MultiProcessing value {multiprocessing}")
        if multipv > 1:
            self.send(f"setoption name MultiPV value {multipv}")
        self.send("isready")
        self.wait_for("readyok")

    def add_stats(self, words):
        # "info string smpstats k v k v ..." and "info string smpthread T k v ...": summed.
        if words[2] == "smpthread":
            prefix, words = f"t{words[3]}_", words[4:]
        else:
            prefix, words = "", words[3:]
        for k, v in zip(words[0::2], words[1::2]):
            key = prefix + k
            self.stats[key] = max(self.stats.get(key, 0), int(v)) if k.endswith("_max_us") \
                else self.stats.get(key, 0) + int(v)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait_for(self, prefix):
        last_info = None
        for line in self.p.stdout:
            if line.startswith("info depth") and " nodes " in line:
                last_info = line
            if line.startswith("info string smp"):
                self.add_stats(line.split())
            if line.startswith(prefix):
                return last_info
        sys.exit("engine ended unexpectedly")

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send(f"position fen {fen}")
        self.send(f"go depth {depth}")
        info = self.wait_for("bestmove")
        self.ms += int(re.search(r" time (\d+)", info).group(1))
        self.nodes += int(re.search(r" nodes (\d+)", info).group(1))

    def finish(self):
        """Ends the process; returns its processor time in seconds."""
        self.send("quit")
        _, _, usage = os.wait4(self.p.pid, 0)
        return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tarvelo"))
    parser.add_argument("--depth", type=int, default=14)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--hash", type=int, default=64)
    parser.add_argument("--multiprocessing", default="true", choices=["true", "false"])
    parser.add_argument("--multipv", type=int, default=1, help="lines of every search (MultiPV)")
    parser.add_argument("--interleave", action="store_true",
                        help="one engine per thread count, all started at once, taking the positions in turn")
    args = parser.parse_args()
    positions = bench_positions()
    print(f"{len(positions)} positions, depth {args.depth}, hash {args.hash} MB, "
          f"multiprocessing {args.multiprocessing}, multipv {args.multipv}")
    print(f"{'threads':>7} {'time_ms':>9} {'nodes':>12} {'nps':>10} {'speedup':>8} {'nps_ratio':>9} {'busy':>5}")
    counts = [int(t) for t in args.threads.split(",")]
    results = []  # (threads, ms, nodes, processor seconds, stats)
    if args.interleave:
        engines = [Engine(args.engine, t, args.hash, args.multiprocessing, args.multipv) for t in counts]
        for fen in positions:
            for e in engines:
                e.search(fen, args.depth)
        for e in engines:
            results.append((e.threads, e.ms, e.nodes, e.finish(), e.stats))
    else:
        for t in counts:
            e = Engine(args.engine, t, args.hash, args.multiprocessing, args.multipv)
            for fen in positions:
                e.search(fen, args.depth)
            results.append((t, e.ms, e.nodes, e.finish(), e.stats))
            print_row(results)
    if args.interleave:
        for i in range(len(results)):
            print_row(results[:i + 1])
    all_stats = []
    for threads, _, nodes, _, stats in results:
        if stats:
            stats["nodes"] = nodes
            all_stats.append((threads, stats))
    if all_stats:
        print_stats(all_stats)


def print_row(results):
    """Prints the last of the results against the first."""
    base_ms, base_nodes = results[0][1], results[0][2]
    base_nps = base_nodes * 1000 // max(base_ms, 1)
    threads, ms, nodes, cpu_seconds, _ = results[-1]
    nps = nodes * 1000 // max(ms, 1)
    busy = cpu_seconds * 1000 / max(ms, 1)  # threads at work on average
    print(f"{threads:>7} {ms:>9} {nodes:>12} {nps:>10} {base_ms / max(ms, 1):>8.2f} {nps / max(base_nps, 1):>9.2f}"
          f" {busy:>5.2f}", flush=True)


def print_stats(all_stats):
    print("\nsplit offers (all positions): made / refused because stopping, no idle thread, no split point,"
          " no free slot; slots per split; splits that found only the offering thread")
    print(f"{'threads':>7} {'offers':>8} {'made':>8} {'stop':>6} {'no_idle':>8} {'no_sp':>6} {'no_slot':>7}"
          f" {'slots/split':>11} {'lone':>6}")
    for threads, s in all_stats:
        print(f"{threads:>7} {s.get('offers', 0):>8} {s.get('splits', 0):>8} {s.get('refused_stop', 0):>6}"
              f" {s.get('refused_no_idle', 0):>8} {s.get('refused_no_split_point', 0):>6}"
              f" {s.get('refused_no_slot', 0):>7} {s.get('helpers', 0) / max(s.get('splits', 0), 1):>11.2f}"
              f" {s.get('lone', 0):>6}")
    print("\nper thread: % of its time searching / waiting for work; jobs from other threads' splits;"
          " mean and worst delay from a slot handed out to its search starting (us);"
          " nodes per second of searching (all threads' nodes over their summed search time), the share"
          " of that search time the threads ran on a processor, and the nodes per processor-second")
    for threads, s in all_stats:
        cells = []
        searching_us = sum(s.get(f"t{t}_search_us", 0) for t in range(threads))
        searching_cpu_us = sum(s.get(f"t{t}_search_cpu_us", 0) for t in range(threads))
        for t in range(threads):
            search, wait = s.get(f"t{t}_search_us", 0), s.get(f"t{t}_wait_us", 0)
            total = max(search + wait, 1)
            jobs = s.get(f"t{t}_jobs", 0)
            cells.append(f"t{t} {100 * search / total:.0f}/{100 * wait / total:.0f}% {jobs} jobs"
                         f" {s.get(f't{t}_latency_us', 0) / max(jobs, 1):.0f}/{s.get(f't{t}_latency_max_us', 0)}us")
        print(f"{threads:>2} threads: " + "; ".join(cells) + f"; {s['nodes'] * 1e6 / max(searching_us, 1):.0f} nps,"
              f" on a processor {100 * searching_cpu_us / max(searching_us, 1):.1f}%,"
              f" {s['nodes'] * 1e6 / max(searching_cpu_us, 1):.0f} per processor-second")
    print("\nsampled every 250 us: share of thread time waiting; of that waiting, the share while some"
          " split point still held moves nobody had taken; share of the samples with such a split point")
    for threads, s in all_stats:
        samples = max(s.get("samples", 0), 1)
        waiting = s.get("sampled_waiting", 0)
        print(f"{threads:>2} threads: {s.get('samples', 0)} samples, waiting {100 * waiting / (samples * threads):.1f}%,"
              f" of it with moves left {100 * s.get('sampled_waiting_open', 0) / max(waiting, 1):.1f}%,"
              f" samples with moves left {100 * s.get('sampled_open', 0) / samples:.1f}%")


if __name__ == "__main__":
    main()
