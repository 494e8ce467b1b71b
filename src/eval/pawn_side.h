// Pawn-evaluation helpers seen from one colour: "ahead" is toward the colour's promotion
// rank. The general colour-relative masks (front spans, pawn attacks, ranks) are in
// board/side.h.
#pragma once

#include <algorithm>
#include <cstdint>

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
constexpr int compute_king_pawn_distance(int p, int k) {
  const int file_gap = file_of(p) - file_of(k), rank_gap = rank_of(p) - rank_of(k);
  const int files = file_gap < 0 ? -file_gap : file_gap;
  const int ranks = rank_gap < 0 ? -rank_gap : rank_gap;
  const bool ahead = C == WHITE ? k > p : k < p;
  return std::max(6 * files, (ahead ? 3 : 6) * ranks);
}

// The same distances as a table, by pawn colour, pawn square and king square.
inline constexpr auto KING_PAWN_DISTANCE = [] {
  struct {
    uint8_t at[2][64][64];
  } t{};
  for (int p = 0; p < 64; ++p) {
    for (int k = 0; k < 64; ++k) {
      t.at[WHITE][p][k] = static_cast<uint8_t>(compute_king_pawn_distance<WHITE>(p, k));
      t.at[BLACK][p][k] = static_cast<uint8_t>(compute_king_pawn_distance<BLACK>(p, k));
    }
  }
  return t;
}();

template <Color C>
inline int king_pawn_distance(int p, int k) {
  return KING_PAWN_DISTANCE.at[C][p][k];
}

}  // namespace tarvelo
