// Limits of the next search beyond its depth and clock, set by "go" and read by the driver
// and the poll: a node budget, a mate to find, the root moves to search, and whether a
// finished search holds its answer.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "movegen/move_list.h"

namespace tarvelo {

struct SearchLimits {
  uint64_t nodes = 0;  // stop once the nodes of all threads reach it; 0: no budget
  int mate = 0;        // stop once a mate in at most this many moves is proven; 0: none
  // "infinite": a search that finishes by itself still answers only after "stop".
  bool infinite = false;
  // The root searches only these moves (legal and distinct); 0: every legal move.
  int move_count = 0;
  Move moves[MOVE_LIST_SIZE] = {};
};

extern SearchLimits search_limits;

}  // namespace tarvelo
