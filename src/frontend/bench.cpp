// bench: a fixed-depth search of every bench position, one thread, 16 MB of hash and a fresh
// game before each position. The node total is the engine's signature: it changes only when
// the search or the evaluation does.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_positions.h"
#include "commands.h"
#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "search/driver.h"
#include "search/tt.h"

namespace tarvelo {

namespace {

constexpr int DEFAULT_BENCH_DEPTH = 11;
constexpr int BENCH_HASH_MB = 16;

}  // namespace

int tool_bench(int argc, char** argv) {
  int depth = DEFAULT_BENCH_DEPTH;
  if (argc > 1) return TOOL_USAGE;
  if (argc == 1) {
    char* end = nullptr;
    long value = std::strtol(argv[0], &end, 10);
    if (*end != 0 || value < 1 || value > 125) return TOOL_USAGE;
    depth = static_cast<int>(value);
  }
  smp_enabled = false;
  tt_allocate(BENCH_HASH_MB);

  uint64_t total_nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  int index = 0;
  for (const char* fen : tarvelo_tool::BENCH_POSITIONS) {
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
  std::printf("nps=%" PRIu64 "\n", ms == 0 ? 0 : total_nodes * 1000 / ms);
  return 0;
}

}  // namespace tarvelo
