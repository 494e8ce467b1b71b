// Pawn-evaluation helpers seen from one colour: "ahead" is toward the colour's promotion
// rank. The general colour-relative masks (front spans, pawn attacks, ranks) are in
// board/side.h.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "board/geometry.h"
#include "board/side.h"
#include "board/types.h"

namespace tarvelo {

// Squares where a passed pawn of colour C on sq counts as supported by its own king.
template <Color C>
inline Bitboard passer_support(int sq) {
  return C == WHITE ? shelter_zone_black[sq] : shelter_zone_white[sq];
}
// Defending-king squares outside the square of a C pawn on sq.
template <Color C>
inline Bitboard outside_pawn_square(int sq, bool defender_to_move) {
  if (C == WHITE) return defender_to_move ? pawn_square_white_far[sq] : pawn_square_white[sq];
  return defender_to_move ? pawn_square_black_far[sq] : pawn_square_black[sq];
}

// Rank index of the most advanced pawn of colour C, 0 when C has none.
template <Color C>
inline int furthest_pawn_rank(const Position* pos) {
  const Bitboard pawns = piece_set<C>(pos, WHITE_PAWN);
  return pawns ? Side<C>::relative_rank(farthest_from_own_side<C>(pawns)) : 0;
}

// Distance of a king on k from a C pawn on p: ranks count half when the king stands ahead
// of the pawn (by square number in the pawn's direction).
template <Color C>
inline int king_pawn_distance(int p, int k) {
  const int files = std::abs(file_of(p) - file_of(k)), ranks = std::abs(rank_of(p) - rank_of(k));
  const bool ahead = C == WHITE ? k > p : k < p;
  return std::max(6 * files, (ahead ? 3 : 6) * ranks);
}

}  // namespace tarvelo
