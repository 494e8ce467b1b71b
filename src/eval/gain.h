// Learned positional gain of quiet moves, per thread, piece and from-to pair.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

extern int16_t gain_table[MAX_THREADS][16][4096];
// Clears the rows of the threads used so far (the others were never written).
void gain_table_clear();

// Learns from the move that led to the current position (Us is the side to move now, so the
// other side made it). The entry jumps up to any larger gain it sees and otherwise decays by
// one, so it tracks the best recent positional gain of that piece move. Captures teach nothing:
// their gain is material. The current and the previous PlyState must both be fully evaluated.
template <Color Us>
inline void gain_update(Position* pos, Move last_move) {
  const PlyState* st = pos->state;
  if (st->captured != EMPTY) return;
  const PlyState* prev = st - 1;
  PieceCode piece = pos->board[move_to(last_move)];
  int16_t& entry = gain_table[pos->thread_index][piece][last_move & 0xFFF];
  int gain = st->positional_score - prev->positional_score;
  if (Us == WHITE) gain = -gain;  // Black moved
  entry = static_cast<int16_t>(gain >= entry ? gain : entry - 1);
}
inline void gain_update_white(Position* pos, Move m) { gain_update<WHITE>(pos, m); }
inline void gain_update_black(Position* pos, Move m) { gain_update<BLACK>(pos, m); }

}  // namespace tarvelo
