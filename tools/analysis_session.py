#!/usr/bin/env python3
"""An analysis session as a GUI runs one: several lines ("MultiPV"), "go infinite", and "stop"
after a while, over many positions in one engine process. A check, not a benchmark.

  tools/analysis_session.py [--engine build/tarvelo] [--tool build/tarvelo-tool]
                            [--positions FILE] [--count 50] [--lines 3] [--think 1.0]
                            [--threads 1]

Positions are the first COUNT lines (FEN or EPD) of FILE. For each: "position fen", "go
infinite", a pause of THINK seconds, "stop". Faults counted: a "bestmove" before "stop"
(infinite analysis never answers by itself), no "bestmove" within 5 s of "stop", a move
that is not legal (checked with `tarvelo-tool legal`), a block of lines without LINES lines
numbered 1..LINES (fewer only when the position has fewer legal moves), a move twice in a
block, scores out of order in a completed block, "bestmove" other than the last line 1, and
the engine ending early. Prints one line per fault and a summary; exit status 1 on any fault.
"""
import argparse
import re
import select
import subprocess
import sys
import time

LINE = re.compile(r"info depth (\d+) seldepth \d+ multipv (\d+) time \d+ nodes \d+ nps \d+ hashfull \d+ "
                  r"score (cp|mate) (-?\d+)( lowerbound| upperbound)? pv (\S+)")


def value(kind, number):
    if kind == "cp":
        return number
    return 100000 - number if number > 0 else -100000 - number


class Engine:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = ""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())

    def lines(self, timeout):
        """The lines that arrive within `timeout` seconds (at least what is already there)."""
        end = time.monotonic() + timeout
        out = []
        fd = self.proc.stdout.fileno()
        while True:
            left = end - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                return out, True
            chunk = self.proc.stdout.read(65536)
            if not chunk:
                return out, False
            self.buffer += chunk.decode()
            *done, self.buffer = self.buffer.split("\n")
            out.extend(done)
            if any(l.startswith("bestmove") for l in done) or left <= 0:
                return out, True

    def until(self, prefix, timeout):
        end = time.monotonic() + timeout
        got = []
        while time.monotonic() < end:
            more, alive = self.lines(end - time.monotonic())
            got.extend(more)
            if any(l.startswith(prefix) for l in more):
                return got, True
            if not alive:
                return got, False
        return got, False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/tarvelo")
    ap.add_argument("--tool", default="build/tarvelo-tool")
    ap.add_argument("--positions", default="../shared/data/openings/UHO_4060_v3.epd")
    ap.add_argument("--count", type=int, default=50)
    ap.add_argument("--lines", type=int, default=3)
    ap.add_argument("--think", type=float, default=1.0)
    ap.add_argument("--threads", type=int, default=1)
    args = ap.parse_args()

    fens = []
    with open(args.positions) as f:
        for raw in f:
            fields = raw.split()
            if len(fields) >= 4 and not raw.startswith("#"):
                fens.append(" ".join(fields[:4] + (fields[4:6] if len(fields) >= 6 and fields[4].isdigit() else ["0", "1"])))
            if len(fens) == args.count:
                break

    engine = Engine(args.engine)
    engine.send("uci")
    engine.send(f"setoption name NumCPUs value {args.threads}")
    engine.send(f"setoption name MultiPV value {args.lines}")
    engine.send("isready")
    _, ok = engine.until("readyok", 10)
    if not ok:
        print("fault: no readyok")
        return 1

    faults = 0
    depths = []

    def fault(index, text):
        nonlocal faults
        faults += 1
        print(f"fault at position {index + 1} ({fens[index]}): {text}")

    for index, fen in enumerate(fens):
        legal = subprocess.run([args.tool, "legal", fen], capture_output=True, text=True).stdout.split()
        expected = min(args.lines, len(legal))
        engine.send(f"position fen {fen}")
        engine.send("go infinite")
        early, alive = engine.lines(args.think)
        if not alive:
            fault(index, "the engine ended")
            break
        if any(l.startswith("bestmove") for l in early):
            fault(index, "bestmove before stop")
        engine.send("stop")
        rest, ok = engine.until("bestmove", 5)
        if not ok and not any(l.startswith("bestmove") for l in early):
            fault(index, "no bestmove within 5 s of stop")
            break
        output = early + rest
        blocks = []
        for text in output:
            m = LINE.match(text)
            if not m:
                continue
            number = int(m.group(2))
            if number == 1:
                blocks.append([])
            if not blocks:
                fault(index, "a line before line 1: " + text)
                continue
            blocks[-1].append((number, value(m.group(3), int(m.group(4))), m.group(6), m.group(5), text))
        best = [l for l in output if l.startswith("bestmove")]
        if not blocks or not best:
            fault(index, "no lines or no bestmove")
            continue
        move = best[-1].split()[1]
        if move not in legal:
            fault(index, "illegal bestmove " + best[-1])
        for b, block in enumerate(blocks):
            numbers = [l[0] for l in block]
            if numbers != list(range(1, expected + 1)):
                fault(index, f"block {b + 1} numbered {numbers}, {expected} lines expected")
            firsts = [l[2] for l in block]
            if len(set(firsts)) != len(firsts):
                fault(index, f"block {b + 1} repeats a move: {firsts}")
            if any(l[3] for l in block):
                fault(index, f"block {b + 1} has a bound: {block}")
            # The last block may mix the iteration in progress with the last completed one.
            if b < len(blocks) - 1 and any(block[i][1] > block[i - 1][1] for i in range(1, len(block))):
                fault(index, f"block {b + 1} out of order: {[l[1] for l in block]}")
        if blocks[-1][0][2] != move:
            fault(index, f"bestmove {move} is not line 1 ({blocks[-1][0][2]})")
        depths.append(int(LINE.match(blocks[-1][0][4]).group(1)))

    engine.send("quit")
    try:
        status = engine.proc.wait(10)
    except subprocess.TimeoutExpired:
        engine.proc.kill()
        status = None
    if status != 0:
        faults += 1
        print(f"fault: exit status {status}")
    print(f"positions {len(depths)} of {len(fens)}, lines {args.lines}, think {args.think} s, "
          f"threads {args.threads}: faults {faults}; final depth min {min(depths, default=0)} "
          f"median {sorted(depths)[len(depths) // 2] if depths else 0} max {max(depths, default=0)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
