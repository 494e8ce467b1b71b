// The bench: a fixed-depth search of every bench position, one thread, 16 MB of hash and a
// fresh game before each position. The node total is the engine's signature: it changes only
// when the search or the evaluation does. Run by "tarvelo bench" and "tarvelo-tool bench".
#pragma once

namespace tarvelo {

constexpr int DEFAULT_BENCH_DEPTH = 11;

// The optional depth argument of "bench" (argv[0..argc)): a whole number of plies from 1 to
// 125, DEFAULT_BENCH_DEPTH without it. False when the arguments are anything else.
bool parse_bench_depth(int argc, char** argv, int* depth);

// Searches every position to `depth` plies and prints one line per position, then the lines
// "nodes=", "time_ms=" and "nps=". Returns the exit status (0).
int run_bench(int depth);

}  // namespace tarvelo
