// Making and unmaking moves. Every incremental field (keys, material word, piece-square sum,
// castling rights, en-passant square, reversible-move counter) is brought up to date by make;
// unmake restores the board by hand and pops the PlyState.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// The piece a promotion of each kind produces: White codes at the kind, Black codes at 8 + kind.
// A bishop is entered as the light-square code; make turns it dark on a dark square.
inline constexpr PieceCode promotion_piece[16] = {
    0, 0, 0, 0, WHITE_KNIGHT, WHITE_LIGHT_BISHOP, WHITE_ROOK, WHITE_QUEEN,
    0, 0, 0, 0, BLACK_KNIGHT, BLACK_LIGHT_BISHOP, BLACK_ROOK, BLACK_QUEEN,
};

// The squares beside a double-pushed pawn, by its file: where an enemy pawn could take it en
// passant (fourth rank for a White push, fifth rank for a Black one).
inline constexpr Bitboard ep_neighbours_white[8] = {
    0x0000000002000000ULL, 0x0000000005000000ULL, 0x000000000A000000ULL, 0x0000000014000000ULL,
    0x0000000028000000ULL, 0x0000000050000000ULL, 0x00000000A0000000ULL, 0x0000000040000000ULL,
};
inline constexpr Bitboard ep_neighbours_black[8] = {
    0x0000000200000000ULL, 0x0000000500000000ULL, 0x0000000A00000000ULL, 0x0000001400000000ULL,
    0x0000002800000000ULL, 0x0000005000000000ULL, 0x000000A000000000ULL, 0x0000004000000000ULL,
};

// The moves are trusted: they come from a generator or passed move_is_pseudo_legal. Moves are
// passed without the generator mark (bit 15). The template colour is the side to move.
template <Color Us>
void make_move(Position* pos, Move m);
template <Color Us>
void unmake_move(Position* pos, Move m);
// Moves the castling rook for a king arriving on `king_to` (key and psq too / board only),
// from the start square the position's castling rules give it; make and unmake call them
// while the king is off the board, since in Chess960 the two may use each other's squares.
template <Color Us>
void castle_rook(Position* pos, int king_to);
template <Color Us>
void uncastle_rook(Position* pos, int king_to);
// Whether the move could be made in the current position; needs the attack fields of the
// current PlyState.
template <Color Us>
bool move_is_pseudo_legal(Position* pos, Move m);

void make_null_move(Position* pos);
void unmake_null_move(Position* pos);

inline void make_move_white(Position* pos, Move m) { make_move<WHITE>(pos, m); }
inline void make_move_black(Position* pos, Move m) { make_move<BLACK>(pos, m); }
inline void unmake_move_white(Position* pos, Move m) { unmake_move<WHITE>(pos, m); }
inline void unmake_move_black(Position* pos, Move m) { unmake_move<BLACK>(pos, m); }
inline void castle_rook_white(Position* pos, int to) { castle_rook<WHITE>(pos, to); }
inline void castle_rook_black(Position* pos, int to) { castle_rook<BLACK>(pos, to); }
inline void uncastle_rook_white(Position* pos, int to) { uncastle_rook<WHITE>(pos, to); }
inline void uncastle_rook_black(Position* pos, int to) { uncastle_rook<BLACK>(pos, to); }
inline bool move_is_pseudo_legal_white(Position* pos, Move m) {
  return move_is_pseudo_legal<WHITE>(pos, m);
}
inline bool move_is_pseudo_legal_black(Position* pos, Move m) {
  return move_is_pseudo_legal<BLACK>(pos, m);
}

}  // namespace tarvelo
