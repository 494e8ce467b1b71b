// Colour-generic helpers shared by the attack maps and the piece evaluation.
#pragma once

#include "board/geometry.h"
#include "board/packed_score.h"
#include "board/side.h"

namespace tarvelo {

// Squares attacked by the pawns in `pawns` of colour C.
template <Color C>
inline Bitboard pawn_attack_set(Bitboard pawns) {
  constexpr Bitboard NOT_A = ~file_mask[0];
  constexpr Bitboard NOT_H = ~file_mask[7];
  if constexpr (C == WHITE) return ((pawns & NOT_A) << 7) | ((pawns & NOT_H) << 9);
  else return ((pawns & NOT_A) >> 9) | ((pawns & NOT_H) >> 7);
}

// Ranks ahead of / behind rank `r`, as seen by colour C.
template <Color C>
inline Bitboard ranks_ahead(int r) {
  return C == WHITE ? ranks_above[r] : ranks_below[r];
}
template <Color C>
inline Bitboard ranks_behind(int r) {
  return C == WHITE ? ranks_below[r] : ranks_above[r];
}
// The squares of sq's file ahead of sq, as seen by colour C.
template <Color C>
inline Bitboard front_span(int sq) {
  return C == WHITE ? front_span_white[sq] : front_span_black[sq];
}
// Rank with index `relative_rank` counted from C's first rank.
template <Color C>
constexpr Bitboard relative_rank_mask(int relative_rank) {
  return rank_mask[C == WHITE ? relative_rank : 7 - relative_rank];
}
// The square of b nearest to C's first rank (the lowest for White, the highest for Black).
template <Color C>
inline int nearest_to_own_side(Bitboard b) {
  return C == WHITE ? lsb(b) : msb(b);
}
// The square of b farthest from C's first rank.
template <Color C>
inline int farthest_from_own_side(Bitboard b) {
  return C == WHITE ? msb(b) : lsb(b);
}

template <Color C>
inline Bitboard bishops_of(const Position* pos) {
  return piece_set<C>(pos, WHITE_LIGHT_BISHOP) | piece_set<C>(pos, WHITE_DARK_BISHOP);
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
