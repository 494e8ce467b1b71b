// Where the pieces of each castling right start and what castling asks of the board. A game
// fixes them when its position is set up: the standard game has its kings on e1/e8 and its
// rooks in the corners; a Chess960 game may start them on other squares of the back ranks.
// Whatever the start squares, the king ends on g1/c1 (g8/c8) and the rook on f1/d1 (f8/d8),
// so a castling move is still written inside the engine as the king's move to that square.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tarvelo {

// Rights are indexed by their bit: 0 WHITE_OO, 1 WHITE_OOO, 2 BLACK_OO, 3 BLACK_OOO.
inline constexpr uint8_t CASTLE_KING_TO[4] = {G1, C1, G8, C8};
inline constexpr uint8_t CASTLE_ROOK_TO[4] = {F1, D1, F8, D8};

// The index of the right whose king ends on `king_to`, or -1.
constexpr int castling_index_of(int king_to) {
  for (int i = 0; i < 4; ++i)
    if (CASTLE_KING_TO[i] == king_to) return i;
  return -1;
}

struct CastlingRules {
  uint8_t kept_rights[64];     // rights that survive a move starting or ending on a square
  uint8_t king_from[4];        // the king's start square, by right
  uint8_t rook_from[4];        // the castling rook's start square, by right
  Bitboard must_be_empty[4];   // squares either piece passes or lands on, but for the two
  Bitboard king_path[4];       // squares the king stands on, passes or lands on
};

// Fills the rules for kings starting on white_king / black_king and the castling rooks of the
// four rights on rooks[] (by right index). A right that a position does not hold may be given
// any square of its side; the standard squares are the natural choice.
void set_castling_rules(CastlingRules* rules, int white_king, int black_king, const int rooks[4]);
// Kings on e1/e8, rooks on h1, a1, h8, a8.
void set_standard_castling_rules(CastlingRules* rules);

// Whether the right of `index` is held and its castling is open: both pieces' paths free and
// no square of the king's path attacked. The rook left behind may still uncover an attack on
// the king's destination along the back rank; the usual test after the move finds that.
inline bool castling_open(const CastlingRules& rules, uint8_t rights, int index,
                          Bitboard occupied, Bitboard enemy_attacks) {
  return ((rights >> index) & 1) != 0 && (occupied & rules.must_be_empty[index]) == 0 &&
         (enemy_attacks & rules.king_path[index]) == 0;
}

}  // namespace tarvelo
