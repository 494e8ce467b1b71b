// tarvelo-tool perft: legal leaf nodes below a position, divided by root move.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/make_move.h"
#include "commands.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"

namespace tarvelo {

namespace {

// Counts leaves separately below each legal root move, then prints the total and the speed.
// tool_perft checks the depth before setting up the position, and divide makes, counts and unmakes
// each move in turn.
constexpr long MAX_PERFT_DEPTH = 30;

template <Color Us>
uint64_t divide(Position* pos, int depth) {
  Move moves[MOVE_LIST_SIZE];
  const int count = generate_legal_moves(pos, moves);
  uint64_t total = 0;
  char buffer[8];
  for (int i = 0; i < count; ++i) {
    make_move<Us>(pos, moves[i]);
    // The root move has used one ply. Both calls around this take the mover's colour, Us, although
    // the side to move has changed in between.
    const uint64_t nodes = perft(pos, depth - 1);
    unmake_move<Us>(pos, moves[i]);
    std::printf("%s: %" PRIu64 "\n", move_to_text(moves[i], buffer), nodes);
    total += nodes;
  }
  return total;
}

}  // namespace

int tool_perft(int argc, char** argv) {
  char* end = nullptr;
  const long depth = argc >= 1 ? std::strtol(argv[0], &end, 10) : -1;
  // The argc test comes first because end is still null when no depth was given.
  if (argc < 1 || end == argv[0] || *end != 0 || depth < 1 || depth > MAX_PERFT_DEPTH)
    return TOOL_USAGE;
  const char* fen = nullptr;
  if (!tool_set_up_position(argc - 1, argv + 1, false, &fen)) return TOOL_USAGE;
  Position* pos = &root_position;
  const auto start = std::chrono::steady_clock::now();
  const int d = static_cast<int>(depth);
  const uint64_t nodes = pos->side_to_move ? divide<WHITE>(pos, d) : divide<BLACK>(pos, d);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  // Times under a microsecond count as 1 to avoid dividing by zero; 5000 nodes in 250 us give
  // 20000000.
  const uint64_t nps = nodes * 1000000 / static_cast<uint64_t>(us > 0 ? us : 1);
  std::printf("\nnodes=%" PRIu64 "\ntime_ms=%" PRId64 "\nnps=%" PRIu64 "\n", nodes, us / 1000, nps);
  return 0;
}

}  // namespace tarvelo
