// Test helpers for the node searches: a Position set up as a search would find it, and the
// tables a search learns into put back to their start.
//
//   PositionPtr pos = search_position("8/8/... w - - 0 1", "e2e4 e7e5");  // FEN, then moves
//   reset_search_tables();                           // before each search that is compared
//   TransEntry* e = find_entry(key);                 // the table entry of a key, or nullptr
//   int d = deepest_bound(key);                      // deepest bound stored for it, 0 if none
#pragma once

#include <algorithm>
#include <string>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/gain.h"
#include "frontend/notation.h"
#include "search/history.h"
#include "search/tt.h"
#include "support/fen_position.h"

namespace tarvelo::testing {

// The position after the FEN and the moves, evaluated. The current PlyState is never the
// first of the stack (the nodes read the one below it for the previous move), and the entries
// above it are cleared (no killers), as at the start of a search.
inline PositionPtr search_position(const std::string& fen, const char* moves = "") {
  PositionPtr pos = position_from_fen(fen);
  apply_move_list(pos.get(), moves);
  if (pos->state == pos->state_stack) {
    pos->state_stack[1] = pos->state_stack[0];
    pos->state_stack[0] = PlyState{};
    pos->state = pos->state_stack + 1;
  }
  for (PlyState* s = pos->state + 1; s < pos->state + CLEARED_PLY_STATES; ++s) *s = PlyState{};
  pos->nodes.store(0, std::memory_order_relaxed);
  return pos;
}

// Transposition table, history, evaluation cache and gain table as after start-up, so that
// the same search gives the same result and node count.
inline void reset_search_tables() {
  tt_clear();
  history_reset();
  eval_cache_clear();
  gain_table_clear();
}

inline TransEntry* find_entry(uint64_t key) {
  for (TransEntry* e : tt_entries_of(key)) return e;
  return nullptr;
}

// A key may have several entries (a store that may not update an entry in place takes
// another): the greatest lower or upper depth among them.
inline int deepest_bound(uint64_t key) {
  int depth = 0;
  for (const TransEntry* e : tt_entries_of(key))
    depth = std::max({depth, int{e->lower_depth}, int{e->upper_depth}});
  return depth;
}

}  // namespace tarvelo::testing
