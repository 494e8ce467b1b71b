// Colour traits: every routine that depends on the side to move is written once as a
// template over `Color Us` and reads its colour-specific codes, directions and fields here.
#pragma once

#include "board/geometry.h"
#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// Shifts a set by a signed number of squares (positive toward h8).
template <int D>
constexpr Bitboard shift_by(Bitboard b) {
  if constexpr (D >= 0) {
    return b << D;
  } else {
    return b >> -D;
  }
}

template <Color C>
struct Side {
  static constexpr Color them = C == WHITE ? BLACK : WHITE;
  static constexpr int base = C == WHITE ? 0 : 8;  // added to a White code gives this colour's code
  static constexpr int all = base;                 // bitboard index of all pieces of this colour
  static constexpr PieceCode PAWN = WHITE_PAWN + base;
  static constexpr PieceCode KNIGHT = WHITE_KNIGHT + base;
  static constexpr PieceCode KING = WHITE_KING + base;
  static constexpr PieceCode LIGHT_BISHOP = WHITE_LIGHT_BISHOP + base;
  static constexpr PieceCode DARK_BISHOP = WHITE_DARK_BISHOP + base;
  static constexpr PieceCode ROOK = WHITE_ROOK + base;
  static constexpr PieceCode QUEEN = WHITE_QUEEN + base;
  static constexpr int forward = C == WHITE ? 8 : -8;  // one rank ahead, in square numbers
  // The two pawn-capture steps, named by the file the capture heads for.
  static constexpr int toward_a = C == WHITE ? 7 : -9;
  static constexpr int toward_h = C == WHITE ? 9 : -7;
  static constexpr uint8_t OO = C == WHITE ? WHITE_OO : BLACK_OO;
  static constexpr uint8_t OOO = C == WHITE ? WHITE_OOO : BLACK_OOO;
  // Indexes of the two rights in the castling rules (board/castling.h).
  static constexpr int OO_INDEX = C == WHITE ? 0 : 2;
  static constexpr int OOO_INDEX = OO_INDEX + 1;

  // The square as seen from this side (White's squares unchanged, Black's flipped by rank).
  static constexpr int relative_square(int sq) { return C == WHITE ? sq : sq ^ 56; }
  static constexpr int relative_rank(int sq) { return rank_of(relative_square(sq)); }
  // The rank as seen from this side: rank 0 is this side's first rank.
  static constexpr int relative_rank_index(int rank) { return C == WHITE ? rank : 7 - rank; }
  // Moves every square of a set one rank ahead; squares leaving the board drop out.
  static constexpr Bitboard shift_forward(Bitboard b) { return C == WHITE ? b << 8 : b >> 8; }
};

template <Color C>
inline Bitboard pieces_of(const Position* pos) {
  return pos->bitboards[Side<C>::all];
}
template <Color C>
inline Bitboard piece_set(const Position* pos, PieceCode white_code) {
  return pos->bitboards[white_code + Side<C>::base];
}
template <Color C>
inline Bitboard bishops_of(const Position* pos) {
  return piece_set<C>(pos, WHITE_LIGHT_BISHOP) | piece_set<C>(pos, WHITE_DARK_BISHOP);
}
template <Color C>
inline Bitboard minor_pieces(const Position* pos) {
  return piece_set<C>(pos, WHITE_KNIGHT) | bishops_of<C>(pos);
}
template <Color C>
inline int king_square_of(const Position* pos) {
  return C == WHITE ? pos->white_king_square : pos->black_king_square;
}
template <Color C>
inline void set_king_square(Position* pos, int sq) {
  (C == WHITE ? pos->white_king_square : pos->black_king_square) = static_cast<uint8_t>(sq);
}

// Squares attacked by colour C.
template <Color C>
inline Bitboard& attacks_of(PlyState* s) {
  return C == WHITE ? s->white_attacks : s->black_attacks;
}
template <Color C>
inline Bitboard attacks_of(const PlyState* s) {
  return C == WHITE ? s->white_attacks : s->black_attacks;
}
// Enemy pieces attacking C's king (0 when C is not in check).
template <Color C>
inline Bitboard& king_checkers_of(PlyState* s) {
  return C == WHITE ? s->white_king_checkers : s->black_king_checkers;
}
template <Color C>
inline Bitboard king_checkers_of(const PlyState* s) {
  return C == WHITE ? s->white_king_checkers : s->black_king_checkers;
}
// Pieces standing alone between a slider of colour C and the enemy king.
template <Color C>
inline Bitboard& xray_blockers_of(PlyState* s) {
  return C == WHITE ? s->white_xray_blockers : s->black_xray_blockers;
}
template <Color C>
inline Bitboard xray_blockers_of(const PlyState* s) {
  return C == WHITE ? s->white_xray_blockers : s->black_xray_blockers;
}
template <Color C>
inline uint8_t* xray_source_of(Position* pos) {
  return C == WHITE ? pos->white_xray_source : pos->black_xray_source;
}
template <Color C>
inline const uint8_t* xray_source_of(const Position* pos) {
  return C == WHITE ? pos->white_xray_source : pos->black_xray_source;
}

// The geometry tables as seen from colour C: "ahead" is toward C's promotion rank, "nearest"
// is closest to C's own first rank.

// Squares a pawn of colour C on sq attacks.
template <Color C>
inline Bitboard pawn_attacks(int sq) {
  return C == WHITE ? pawn_attacks_white[sq] : pawn_attacks_black[sq];
}
// Squares from which a pawn of colour C attacks sq.
template <Color C>
inline Bitboard pawn_attackers_of(int sq) {
  return pawn_attacks<Side<C>::them>(sq);
}
// The squares the pawns of colour C in `pawns` attack toward the a-file, toward the h-file,
// and both together.
template <Color C>
inline Bitboard pawn_attacks_toward_a(Bitboard pawns) {
  return shift_by<Side<C>::toward_a>(pawns & ~file_mask[0]);
}
template <Color C>
inline Bitboard pawn_attacks_toward_h(Bitboard pawns) {
  return shift_by<Side<C>::toward_h>(pawns & ~file_mask[7]);
}
template <Color C>
inline Bitboard pawn_attack_set(Bitboard pawns) {
  return pawn_attacks_toward_a<C>(pawns) | pawn_attacks_toward_h<C>(pawns);
}

// The rank with index `relative_rank` counted from C's first rank.
template <Color C>
constexpr Bitboard relative_rank_mask(int relative_rank) {
  return rank_mask[Side<C>::relative_rank_index(relative_rank)];
}
// The ranks ahead of / behind rank `r`, and rank `r` with every rank ahead of it.
template <Color C>
inline Bitboard ranks_ahead(int r) {
  return C == WHITE ? ranks_above[r] : ranks_below[r];
}
template <Color C>
inline Bitboard ranks_behind(int r) {
  return C == WHITE ? ranks_below[r] : ranks_above[r];
}
template <Color C>
inline Bitboard ranks_from(int r) {
  return C == WHITE ? not_ranks_below[r] : not_ranks_above[r];
}

// The squares of sq's file ahead of sq.
template <Color C>
inline Bitboard front_span(int sq) {
  return C == WHITE ? front_span_white[sq] : front_span_black[sq];
}
// The squares ahead of sq on its own and the adjacent files.
template <Color C>
inline Bitboard passed_mask(int sq) {
  return C == WHITE ? passed_mask_white[sq] : passed_mask_black[sq];
}
// The squares of the adjacent files on sq's rank and behind it.
template <Color C>
inline Bitboard adjacent_behind(int sq) {
  return C == WHITE ? adjacent_behind_white[sq] : adjacent_behind_black[sq];
}

// The square of b nearest to C's first rank (the lowest for White, the highest for Black),
// and the one farthest from it. b must not be empty.
template <Color C>
inline int nearest_to_own_side(Bitboard b) {
  return C == WHITE ? lsb(b) : msb(b);
}
template <Color C>
inline int farthest_from_own_side(Bitboard b) {
  return C == WHITE ? msb(b) : lsb(b);
}

}  // namespace tarvelo
