// History of quiet moves that caused cut-offs, one slice per search thread, and the killers.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

constexpr uint16_t HISTORY_INITIAL = 2048;
constexpr int HISTORY_MAX = 0xFF00;

// [thread][piece code of the mover][to square]
extern uint16_t history_table[MAX_THREADS][16][64];
// Every used thread's slice back to its initial values (see thread_rows_used).
void history_reset();
// Threads first..end-1 only: the slices of threads about to be used for the first time.
void history_reset_rows(int first, int end);

inline uint16_t& history_entry(const Position* pos, Move m) {
  return history_table[pos->thread_index][pos->board[move_from(m)]][move_to(m)];
}

// A quiet move that failed high (or ended best at a PV node): raise its history toward the
// maximum by depth/256 of the distance. Call before the move is made (reads the mover).
inline void history_raise(const Position* pos, Move m, int depth) {
  uint16_t& h = history_entry(pos, m);
  h = static_cast<uint16_t>(h + (((HISTORY_MAX - h) * depth) >> 8));
}
// A quiet move searched without failing high: lower its history by depth/256.
inline void history_penalty(const Position* pos, Move m, int depth) {
  uint16_t& h = history_entry(pos, m);
  h = static_cast<uint16_t>(h - ((h * depth) >> 8));
}
// The reward of the node searches: history raised and the move made killer 1 of the node.
inline void history_reward(Position* pos, Move m, int depth) {
  history_raise(pos, m, depth);
  PlyState* s = pos->state;
  if (m != s->killer1) {
    s->killer2 = s->killer1;
    s->killer1 = m;
  }
}

}  // namespace tarvelo
