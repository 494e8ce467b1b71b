// Boards for the piece-evaluation tests, built straight from a FEN placement field so that
// these tests need nothing but the geometry tables.
#pragma once

#include <cctype>
#include <memory>
#include <random>

#include "board/geometry.h"
#include "board/position.h"

namespace tarvelo::testing_support {

inline PieceCode piece_from_letter(char c) {
  switch (c) {
    case 'P': return WHITE_PAWN;
    case 'N': return WHITE_KNIGHT;
    case 'K': return WHITE_KING;
    case 'R': return WHITE_ROOK;
    case 'Q': return WHITE_QUEEN;
    case 'p': return BLACK_PAWN;
    case 'n': return BLACK_KNIGHT;
    case 'k': return BLACK_KING;
    case 'r': return BLACK_ROOK;
    case 'q': return BLACK_QUEEN;
    default: return EMPTY;  // bishops depend on the square
  }
}

struct TestBoard {
  std::unique_ptr<Position> pos = std::make_unique<Position>();

  // `placement` is the first FEN field; the position gets White to move.
  explicit TestBoard(const char* placement) {
    position_allocate_stack(pos.get());
    int rank = 7, file = 0;
    for (const char* c = placement; *c; ++c) {
      if (*c == '/') {
        --rank;
        file = 0;
      } else if (std::isdigit(static_cast<unsigned char>(*c))) {
        file += *c - '0';
      } else {
        put(*c, make_square(file++, rank));
      }
    }
    pos->side_to_move = 1;
  }
  ~TestBoard() { delete[] pos->state_stack; }
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  void put(char letter, int sq) {
    PieceCode p = piece_from_letter(letter);
    if (letter == 'B' || letter == 'b') {
      p = is_dark_square(sq) ? WHITE_DARK_BISHOP : WHITE_LIGHT_BISHOP;
      if (letter == 'b') p += 8;
    }
    pos->board[sq] = p;
    pos->bitboards[p] |= bit(sq);
    pos->bitboards[p & 8] |= bit(sq);
    occupancy_add(pos.get(), sq);
    if (p == WHITE_KING) pos->white_king_square = static_cast<uint8_t>(sq);
    if (p == BLACK_KING) pos->black_king_square = static_cast<uint8_t>(sq);
  }

  Position* operator->() const { return pos.get(); }
  Position* get() const { return pos.get(); }
};

inline Bitboard squares(std::initializer_list<int> list) {
  Bitboard b = 0;
  for (int sq : list) b |= bit(sq);
  return b;
}

// Fills an empty board with two kings anywhere and up to `max_pieces` other pieces (pawns off
// the first and last ranks). Not necessarily a legal chess position.
inline void random_placement(TestBoard& board, std::mt19937& rng, int max_pieces = 24) {
  static constexpr char LETTERS[] = "PNBRQpnbrq";
  std::uniform_int_distribution<int> square(0, 63);
  const int white_king = square(rng);
  int black_king;
  do black_king = square(rng);
  while (black_king == white_king);
  board.put('K', white_king);
  board.put('k', black_king);
  const int count = std::uniform_int_distribution<int>(0, max_pieces)(rng);
  for (int i = 0; i < count; ++i) {
    const char letter = LETTERS[std::uniform_int_distribution<int>(0, 9)(rng)];
    const int sq = square(rng);
    if (board->board[sq] != EMPTY) continue;
    if ((letter == 'P' || letter == 'p') && (rank_of(sq) == 0 || rank_of(sq) == 7)) continue;
    board.put(letter, sq);
  }
}

}  // namespace tarvelo::testing_support
