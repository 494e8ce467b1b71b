// Basic vocabulary of the engine: squares, bitboards, piece codes, moves.
#pragma once

#include <bit>
#include <cstdint>

namespace tarvelo {

using Bitboard = uint64_t;
using PieceCode = uint8_t;
using Move = uint16_t;       // to 0-5, from 6-11, kind 12-14, bit 15 a generator mark
using MoveEntry = uint32_t;  // Move in the low half, sort key in the high half

enum Color : int { BLACK = 0, WHITE = 1 };

// Piece codes. Bit 3 marks Black; bishops are split by the colour of their square.
// Codes 0 and 8 used as bitboard indexes mean "all White pieces" and "all Black pieces".
constexpr PieceCode EMPTY = 0;
constexpr PieceCode WHITE_PAWN = 1;
constexpr PieceCode WHITE_KNIGHT = 2;
constexpr PieceCode WHITE_KING = 3;
constexpr PieceCode WHITE_LIGHT_BISHOP = 4;
constexpr PieceCode WHITE_DARK_BISHOP = 5;
constexpr PieceCode WHITE_ROOK = 6;
constexpr PieceCode WHITE_QUEEN = 7;
constexpr PieceCode BLACK_PAWN = 9;
constexpr PieceCode BLACK_KNIGHT = 10;
constexpr PieceCode BLACK_KING = 11;
constexpr PieceCode BLACK_LIGHT_BISHOP = 12;
constexpr PieceCode BLACK_DARK_BISHOP = 13;
constexpr PieceCode BLACK_ROOK = 14;
constexpr PieceCode BLACK_QUEEN = 15;
constexpr int WHITE_PIECES = 0;  // bitboard index of all White pieces
constexpr int BLACK_PIECES = 8;  // bitboard index of all Black pieces

constexpr bool is_black_piece(PieceCode p) { return (p & 8) != 0; }
constexpr bool is_white_piece(PieceCode p) { return p != EMPTY && p < 8; }
constexpr PieceCode piece_kind(PieceCode p) { return p & 7; }  // the White code of the same kind

// Squares: a1 = 0 ... h8 = 63.
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
};

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int make_square(int file, int rank) { return rank * 8 + file; }

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
constexpr bool is_dark_square(int sq) { return (DARK_SQUARES >> sq) & 1; }

constexpr Bitboard bit(int sq) { return Bitboard{1} << sq; }
constexpr int lsb(Bitboard b) { return std::countr_zero(b); }
constexpr int msb(Bitboard b) { return 63 - std::countl_zero(b); }
constexpr int popcount(Bitboard b) { return std::popcount(b); }
// Returns the lowest square of b and removes it; b must not be empty.
inline int pop_lsb(Bitboard& b) {
  int sq = lsb(b);
  b &= b - 1;
  return sq;
}

// Move encoding.
constexpr int MOVE_NORMAL = 0;
constexpr int MOVE_CASTLE = 1;
constexpr int MOVE_EN_PASSANT = 3;
constexpr int MOVE_PROMO_KNIGHT = 4;
constexpr int MOVE_PROMO_BISHOP = 5;
constexpr int MOVE_PROMO_ROOK = 6;
constexpr int MOVE_PROMO_QUEEN = 7;
constexpr uint32_t MOVE_FLAG = 0x8000;  // generator mark inside move-list entries
constexpr uint32_t MOVE_MASK = 0x7FFF;  // the move proper, without the mark

constexpr int move_to(uint32_t m) { return m & 63; }
constexpr int move_from(uint32_t m) { return (m >> 6) & 63; }
constexpr int move_kind(uint32_t m) { return (m >> 12) & 7; }
constexpr bool is_promotion(uint32_t m) { return (m & 0x4000) != 0; }
constexpr Move make_move_code(int from, int to, int kind = MOVE_NORMAL) {
  return static_cast<Move>((kind << 12) | (from << 6) | to);
}

// Castling rights.
constexpr uint8_t WHITE_OO = 1;
constexpr uint8_t WHITE_OOO = 2;
constexpr uint8_t BLACK_OO = 4;
constexpr uint8_t BLACK_OOO = 8;

// Scores.
constexpr int MATE = 30000;

}  // namespace tarvelo
