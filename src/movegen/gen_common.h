// Small building blocks shared by the generators of this folder.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/side.h"
#include "board/types.h"
#include "movegen/move_list.h"

namespace tarvelo {

// The ranks a pawn of the side to move starts from, double-steps to, promotes from and
// promotes on.
template <Color Us>
struct PawnRanks {
  static constexpr Bitboard second_rank = relative_rank_mask<Us>(1);
  static constexpr Bitboard third_rank = relative_rank_mask<Us>(2);
  static constexpr Bitboard seventh_rank = relative_rank_mask<Us>(6);
  static constexpr Bitboard last_rank = relative_rank_mask<Us>(7);
};

constexpr uint32_t entry_of(int from, int to, int kind = MOVE_NORMAL) {
  return static_cast<uint32_t>(kind << 12 | from << 6 | to);
}

// Every move of one piece to the squares of `to_set`, keyed by the row `keys` (a row of
// capture_order) at the piece standing on the destination.
inline MoveEntry* add_keyed_moves(const Position* pos, MoveEntry* list, int from, Bitboard to_set,
                                  const uint32_t* keys) {
  while (to_set) {
    int to = pop_lsb(to_set);
    *list++ = entry_of(from, to) | keys[pos->board[to]];
  }
  return list;
}

// The moves of the knights, bishops, rooks and queens of colour Us to `targets`, in that
// order, keyed by capture_order.
template <Color Us>
inline MoveEntry* add_keyed_piece_moves(const Position* pos, MoveEntry* list, Bitboard targets) {
  using S = Side<Us>;
  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    int from = pop_lsb(b);
    list = add_keyed_moves(pos, list, from, knight_attacks[from] & targets,
                           capture_order[S::KNIGHT]);
  }
  for (Bitboard b = bishops_of<Us>(pos); b;) {
    int from = pop_lsb(b);
    list = add_keyed_moves(pos, list, from, bishop_attacks(pos, from) & targets,
                           capture_order[S::LIGHT_BISHOP]);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_ROOK); b;) {
    int from = pop_lsb(b);
    list = add_keyed_moves(pos, list, from, rook_attacks(pos, from) & targets,
                           capture_order[S::ROOK]);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_QUEEN); b;) {
    int from = pop_lsb(b);
    list = add_keyed_moves(pos, list, from, queen_attacks(pos, from) & targets,
                           capture_order[S::QUEEN]);
  }
  return list;
}

}  // namespace tarvelo
