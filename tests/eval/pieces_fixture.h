// Boards for the piece-evaluation and attack-map tests: a FEN placement field placed by hand
// with White to move, and random placements.
#pragma once

#include <initializer_list>
#include <random>
#include <string>

#include "board/geometry.h"
#include "board/position.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

struct TestBoard : OwnedPosition {
  // `placement` is the first FEN field.
  explicit TestBoard(const std::string& placement) { place_fen(get(), placement + " w - - 0 1"); }
  void put(char letter, int sq) { put_piece(get(), letter, sq); }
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

}  // namespace tarvelo::test
