// Helpers for the evaluation-driver tests: positions placed straight from a FEN (no set-up
// validation) and evaluated with a fresh eval cache.
#pragma once

#include <string>

#include "board/side.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

// The position of the FEN on the first stack entry, as after a set-up (MATERIAL_UNUSUAL set
// when a count exceeds the material table's range), not yet evaluated.
inline void set_up(Position* pos, const std::string& fen) {
  place_fen(pos, fen);
  if (!material_counts_fit(pos)) pos->state->material |= MATERIAL_UNUSUAL;
}

// The evaluation of the set-up: no lazy exit, no last move, and a cache that cannot answer.
inline int fresh_static_eval(Position* pos) {
  eval_cache_clear();
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  return pos->state->static_eval;
}

inline int white_view(const Position* pos) {
  return pos->side_to_move == WHITE ? pos->state->static_eval : -pos->state->static_eval;
}

inline int table_value(const Position* pos) {
  return material_table[material_index(pos->state->material)].value;
}

// Moves the current PlyState up one entry so that the first entry stands as the ply before
// it, with the given evaluation results.
inline PlyState* add_previous_ply(Position* pos, int positional_score, int lazy_count) {
  pos->state_stack[1] = pos->state_stack[0];
  PlyState* prev = pos->state_stack;
  *prev = PlyState{};
  prev->positional_score = positional_score;
  prev->lazy_count = static_cast<uint8_t>(lazy_count);
  pos->state = pos->state_stack + 1;
  return prev;
}

}  // namespace tarvelo::test
