// evalbench: the cost of one full static evaluation. Each position is evaluated many times
// with its eval-cache slot emptied before every call and no lazy window, so every call runs
// the whole evaluation (the pawn table answers after the first call, as it mostly does in a
// search).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "commands.h"
#include "eval/evaluate.h"
#include "frontend/fen.h"

namespace tarvelo {

namespace {

// Times three groups of positions separately and prints an average for each. tool_evalbench reads
// the optional pass count and hands each group to time_group, which sets up all its positions
// before starting the clock and then sweeps them in order, pass after pass. One checksum
// accumulates through the three calls and is printed last.
const char* const MIDDLEGAMES[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/pp1q1ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 b - - 3 10",
    "r1b2rk1/ppq2ppp/2n1p3/3pP1N1/3P2Q1/2PB4/P4PPP/R1B2RK1 w - - 0 14",
    "r2q1rk1/pp2bppp/2n1b3/3pN3/3P4/2NB4/PP3PPP/R2QR1K1 b - - 1 13",
    "rnb1k2r/ppp2ppp/5n2/3q4/1b6/2N5/PPPB1PPP/R2QKBNR w KQkq - 0 7",
};

const char* const ENDGAMES[] = {
    "8/5k2/8/3r4/8/2R5/4KP2/8 w - - 0 1",
    "8/5kp1/4b3/8/8/2B5/5PP1/6K1 w - - 0 1",
    "8/5pk1/6p1/1n6/3R4/6P1/5PK1/8 w - - 0 1",
    "8/6k1/6p1/8/8/6P1/5PK1/4Q3 w - - 0 1",
    "8/1P3k2/8/8/8/8/r4PK1/1R6 b - - 0 1",
    "8/8/8/3k4/8/5K2/8/5BN1 w - - 0 1",
    "2r3k1/5ppp/p3p3/1p6/3n4/1P2B1P1/P4P1P/2R3K1 w - - 0 25",
    "8/3k4/1p1p1p2/pPpPpPp1/P1P1P1P1/8/3K4/4B3 w - - 0 40",
};

const char* const PAWN_ENDINGS[] = {
    "8/pp3k2/2p5/3P4/1P3K2/P7/8/8 w - - 0 1",
    "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",
    "7k/8/7p/P7/8/2K5/8/8 b - - 0 1",
};

// Returns nanoseconds per evaluation; `checksum` keeps the work observable.
template <size_t N>
double time_group(const char* const (&fens)[N], long passes, int64_t* checksum) {
  // One array per value of N, not per call: the middlegame and endgame groups both hold 8 FENs, so
  // the second call sets up its positions over those of the first. The group of 3 has its own
  // array.
  static Position positions[N];
  for (size_t i = 0; i < N; ++i) {
    // A stack survives from an earlier call with the same N, so it is allocated only once.
    if (!positions[i].state_stack) position_allocate_stack(&positions[i]);
    setup_from_fen(&positions[i], fens[i]);
  }
  const auto start = std::chrono::steady_clock::now();
  for (long pass = 0; pass < passes; ++pass) {
    for (Position& pos : positions) {
      // The mask takes the low bits of the key as slot number, which needs a power-of-two cache
      // size. Emptying one slot keeps the extra work inside the timed loop small.
      eval_cache[pos.state->key & (EVAL_CACHE_SIZE - 1)] = 0;
      evaluate(&pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
      *checksum += pos.state->static_eval;
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The default 200000 passes over 8 positions divide by 1600000 evaluations.
  return std::chrono::duration<double, std::nano>(elapsed).count() / (double(passes) * N);
}

}  // namespace

int tool_evalbench(int argc, char** argv) {
  long passes = 200000;
  if (argc > 1) return TOOL_USAGE;
  if (argc == 1) {
    char* end = nullptr;
    passes = std::strtol(argv[0], &end, 10);
    // An empty argument passes the first test but parses as 0, so the second rejects it.
    if (*end != '\0' || passes <= 0) return TOOL_USAGE;
  }
  int64_t checksum = 0;
  const double middlegame = time_group(MIDDLEGAMES, passes, &checksum);
  const double endgame = time_group(ENDGAMES, passes, &checksum);
  const double pawn_ending = time_group(PAWN_ENDINGS, passes, &checksum);
  std::printf("middlegame: %zu positions, %.1f ns per full evaluation\n", std::size(MIDDLEGAMES), middlegame);
  std::printf("endgame: %zu positions, %.1f ns per full evaluation\n", std::size(ENDGAMES), endgame);
  std::printf("pawn ending: %zu positions, %.1f ns per evaluation\n", std::size(PAWN_ENDINGS), pawn_ending);
  std::printf("passes=%ld checksum=%lld\n", passes, static_cast<long long>(checksum));
  return 0;
}

}  // namespace tarvelo
