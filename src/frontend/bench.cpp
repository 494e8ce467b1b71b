/*
 * Checks the optional depth argument and runs the fixed-depth searches, adding up nodes and time.
 * Positions pass through the same command handler as a "position" command, and each result is read
 * from the search's globals before the next search replaces it.
 */
#include "frontend/bench.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/bench_positions.h"
#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "search/driver.h"
#include "search/tt.h"

namespace tarvelo {

namespace {

constexpr int BENCH_HASH_MB = 16;
constexpr int MAX_BENCH_DEPTH = 125;

}  // namespace

bool parse_bench_depth(int argc, char** argv, int* depth) {
  *depth = DEFAULT_BENCH_DEPTH;
  if (argc > 1) return false;
  if (argc == 1) {
    char* end = nullptr;
    long value = std::strtol(argv[0], &end, 10);
    // Rejects text without digits, trailing characters as in "11x", and values out of range; an
    // overflowing number comes back from strtol as a limit value and fails the range test.
    if (end == argv[0] || *end != 0 || value < 1 || value > MAX_BENCH_DEPTH) return false;
    *depth = static_cast<int>(value);
  }
  return true;
}

int run_bench(int depth) {
  smp_enabled = false;
  tt_allocate(BENCH_HASH_MB);

  uint64_t total_nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  int index = 0;
  for (const char* fen : BENCH_POSITIONS) {
    // Starting afresh keeps one position's search from influencing the node count of the next.
    new_game(&root_position);
    handle_position_command(&root_position, (std::string("fen ") + fen).c_str());
    search_fixed_depth(&root_position, depth);
    uint64_t nodes = search_node_count();
    total_nodes += nodes;
    char best[8];
    std::printf("%2d %-6s %7d %12" PRIu64 "  %s\n", ++index, move_to_text(root_best_move, best), root_score,
                nodes, fen);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const uint64_t ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  std::printf("nodes=%" PRIu64 "\n", total_nodes);
  std::printf("time_ms=%" PRIu64 "\n", ms);
  // A run shorter than a millisecond would otherwise divide by zero.
  std::printf("nps=%" PRIu64 "\n", ms == 0 ? 0 : total_nodes * 1000 / ms);
  return 0;
}

}  // namespace tarvelo
