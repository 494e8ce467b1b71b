// tarvelo-tool search: one zero-window node of a chosen kind on a fresh table, with its value
// and node count. Same build and same input give the same numbers, so the figure can be
// checked against after a change.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "commands.h"
#include "eval/evaluate.h"
#include "eval/gain.h"
#include "frontend/settings.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/tt.h"

namespace tarvelo {

namespace {

enum class NodeKind { SHALLOW, CUT, ALL };

constexpr long MAX_DEPTH = 120;  // half-plies; the stored depths are bytes

bool parse_int(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return end != text && *end == 0 && *value >= low && *value <= high;
}

bool parse_kind(const char* text, NodeKind* kind) {
  if (std::strcmp(text, "shallow") == 0) *kind = NodeKind::SHALLOW;
  else if (std::strcmp(text, "cut") == 0) *kind = NodeKind::CUT;
  else if (std::strcmp(text, "all") == 0) *kind = NodeKind::ALL;
  else return false;
  return true;
}

// The node kind, in its in-check form when the side to move is in check.
template <Color Us>
int run_node(Position* pos, NodeKind kind, int beta, int depth) {
  const bool check = in_check<Us>(pos);
  switch (kind) {
    case NodeKind::CUT:
      return check ? cut_search_check<Us>(pos, beta, depth) : cut_search<Us>(pos, beta, depth);
    case NodeKind::ALL:
      return check ? all_search_check<Us>(pos, beta, depth) : all_search<Us>(pos, beta, depth);
    case NodeKind::SHALLOW:
      break;
  }
  return check ? shallow_search_check<Us>(pos, beta, depth) : shallow_search<Us>(pos, beta, depth);
}

// What a search start does to the stack: the root moves to the second entry, below it an
// empty entry (no previous move), above it cleared entries (no killers).
void collapse_stack(Position* pos) {
  PlyState* stack = pos->state_stack;
  if (pos->state != stack + 1) stack[1] = *pos->state;
  stack[0] = PlyState{};
  for (int i = 2; i < CLEARED_PLY_STATES; ++i) stack[i] = PlyState{};
  pos->state = stack + 1;
  pos->height = 0;
}

}  // namespace

int tool_search(int argc, char** argv) {
  if (argc < 3 || argc > 4) return TOOL_USAGE;
  long depth = 0, beta = 0;
  NodeKind kind = NodeKind::SHALLOW;
  if (!parse_int(argv[1], 1, MAX_DEPTH, &depth) || !parse_int(argv[2], -32000, 32000, &beta))
    return TOOL_USAGE;
  if (argc == 4 && !parse_kind(argv[3], &kind)) return TOOL_USAGE;
  if (argc == 3 && depth >= 8) kind = NodeKind::CUT;

  const char* fen = nullptr;
  if (!tool_set_up_position(1, argv, true, &fen)) return TOOL_USAGE;
  Position* pos = &root_position;
  collapse_stack(pos);
  tt_clear();
  history_reset();
  eval_cache_clear();
  gain_table_clear();
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  pos->nodes.store(0, std::memory_order_relaxed);
  pos->stop_flag.store(0, std::memory_order_relaxed);

  const auto start = std::chrono::steady_clock::now();
  const int b = static_cast<int>(beta), d = static_cast<int>(depth);
  const int value = pos->side_to_move == WHITE ? run_node<WHITE>(pos, kind, b, d)
                                               : run_node<BLACK>(pos, kind, b, d);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  const uint64_t nodes = pos->nodes.load(std::memory_order_relaxed);
  const uint64_t nps = nodes * 1000000 / static_cast<uint64_t>(us > 0 ? us : 1);
  std::printf("value=%d\nnodes=%" PRIu64 "\ntime_ms=%" PRId64 "\nnps=%" PRIu64 "\n", value, nodes,
              us / 1000, nps);
  return 0;
}

}  // namespace tarvelo
