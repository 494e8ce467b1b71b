// Pawn-structure masks seen from one colour: "ahead" is toward the colour's promotion rank,
// "nearest" is the square closest to the colour's own first rank.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "board/geometry.h"
#include "board/side.h"
#include "board/types.h"

namespace tarvelo {

template <Color C>
inline Bitboard front_span(int sq) {
  return C == WHITE ? front_span_white[sq] : front_span_black[sq];
}
template <Color C>
inline Bitboard passed_mask(int sq) {
  return C == WHITE ? passed_mask_white[sq] : passed_mask_black[sq];
}
template <Color C>
inline Bitboard adjacent_behind(int sq) {
  return C == WHITE ? adjacent_behind_white[sq] : adjacent_behind_black[sq];
}
// Squares a pawn of colour C on sq attacks.
template <Color C>
inline Bitboard pawn_attacks(int sq) {
  return C == WHITE ? pawn_attacks_white[sq] : pawn_attacks_black[sq];
}
// The given rank and every rank ahead of it.
template <Color C>
inline Bitboard ranks_from(int rank) {
  return C == WHITE ? not_ranks_below[rank] : not_ranks_above[rank];
}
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

// All squares attacked by the pawns of colour C.
template <Color C>
inline Bitboard pawn_attack_set(Bitboard pawns) {
  const Bitboard west = pawns & ~file_mask[0], east = pawns & ~file_mask[7];
  return C == WHITE ? (west << 7) | (east << 9) : (west >> 9) | (east >> 7);
}

// b must not be empty.
template <Color C>
inline int nearest_square(Bitboard b) {
  return C == WHITE ? lsb(b) : msb(b);
}
template <Color C>
inline int most_advanced_square(Bitboard b) {
  return C == WHITE ? msb(b) : lsb(b);
}

// Rank index of the most advanced pawn of colour C, 0 when C has none.
template <Color C>
inline int furthest_pawn_rank(const Position* pos) {
  const Bitboard pawns = piece_set<C>(pos, WHITE_PAWN);
  return pawns ? Side<C>::relative_rank(most_advanced_square<C>(pawns)) : 0;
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
