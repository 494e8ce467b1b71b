// Test helper for the node searches: the root of a search, as the root search prepares it.
//
//   PositionPtr pos = search_root("8/8/... w - - 0 1", "e1d1 e8d8");  // FEN, then moves
//
// search_position (search_setup.h) with fresh tables, and the root evaluated in full with no
// last move: the moves played by the set-up are not evaluated, so without this the root's
// static evaluation, checkers and material flags would be stale.
#pragma once

#include <string>

#include "eval/evaluate.h"
#include "support/search_setup.h"

namespace tarvelo::testing {

inline PositionPtr search_root(const std::string& fen, const char* moves = "") {
  PositionPtr pos = search_position(fen, moves);
  reset_search_tables();
  evaluate(pos.get(), NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  return pos;
}

}  // namespace tarvelo::testing
