// Helpers shared by the attack maps, the piece evaluation and the pawn endings: the king
// attacks and the x-ray rule.
#pragma once

#include "board/geometry.h"
#include "board/packed_score.h"
#include "board/side.h"

namespace tarvelo {

// Adds the king attacks of both colours, and the mutual check of two adjacent kings, to the
// attack fields.
inline void add_king_attacks(const Position* pos, PlyState* st) {
  const int white_king = pos->white_king_square;
  const int black_king = pos->black_king_square;
  st->white_attacks |= king_attacks[white_king];
  st->black_attacks |= king_attacks[black_king];
  if (king_attacks[white_king] & bit(black_king)) {
    st->white_king_checkers |= bit(black_king);
    st->black_king_checkers |= bit(white_king);
  }
}

// Slider kinds of the x-ray rule.
enum XrayKind : int { XRAY_BISHOP = 0, XRAY_ROOK = 1, XRAY_QUEEN_DIAGONAL = 2, XRAY_QUEEN_LINE = 3 };

// Bonus of a slider whose line to the enemy king is shut by exactly one piece, indexed by the
// code of that piece seen from the slider's side (a White slider reads the code as it is, a
// Black slider reads it with bit 3 flipped, so "own" and "enemy" pieces swap places).
inline constexpr PackedScore XRAY_BONUS[4][16] = {
    // bishop
    {0, pack_score(3, 5), pack_score(3, 5), pack_score(3, 5), 0, 0, pack_score(3, 5), 0,  //
     0, pack_score(2, 5), pack_score(2, 5), 0, 0, 0, pack_score(15, 25), pack_score(10, 20)},
    // rook
    {0, 0, pack_score(3, 5), pack_score(3, 5), pack_score(3, 5), pack_score(3, 5), 0, 0,  //
     0, pack_score(2, 5), pack_score(2, 5), 0, pack_score(2, 5), pack_score(2, 5), 0,
     pack_score(10, 20)},
    // queen on a diagonal
    {0, pack_score(1, 2), pack_score(2, 4), pack_score(2, 4), 0, 0, pack_score(2, 4), 0,  //
     0, 0, pack_score(2, 5), 0, 0, 0, pack_score(2, 5), 0},
    // queen on a rank or file
    {0, 0, pack_score(2, 4), pack_score(2, 4), pack_score(2, 4), pack_score(2, 4), 0, 0,  //
     0, 0, pack_score(2, 5), 0, pack_score(2, 5), pack_score(2, 5), 0, 0},
};

// Where a slider of colour Us on `sq` sees the enemy king through its line (the king square
// `king`, whose own attacks along the same kind of line are `king_line_attacks`), the squares
// both see form the x-ray set: the single piece in between, or the empty squares between them
// when the slider gives check. Records the set and its source; returns the bonus (0 when the
// set is empty).
template <Color Us>
inline PackedScore apply_xray(Position* pos, PlyState* st, int sq, Bitboard slider_line_attacks,
                              Bitboard king_line_attacks, XrayKind kind) {
  Bitboard x = slider_line_attacks & king_line_attacks;
  if (!x) return 0;
  int low = lsb(x);
  xray_blockers_of<Us>(st) |= x;
  xray_source_of<Us>(pos)[low] = static_cast<uint8_t>(sq);
  return XRAY_BONUS[kind][pos->board[low] ^ Side<Us>::base];
}

}  // namespace tarvelo
