// Colour traits: every routine that depends on the side to move is written once as a
// template over `Color Us` and reads its colour-specific codes, directions and fields here.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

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
  static constexpr uint8_t OO = C == WHITE ? WHITE_OO : BLACK_OO;
  static constexpr uint8_t OOO = C == WHITE ? WHITE_OOO : BLACK_OOO;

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
inline int king_square_of(const Position* pos) {
  return C == WHITE ? pos->white_king_square : pos->black_king_square;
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

}  // namespace tarvelo
