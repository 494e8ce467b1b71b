/*
 * Checks the piece-square table in two ways. The first test pins chosen entries to exact opening
 * and endgame numbers. The second walks all 64 squares and checks relations between rows: black
 * against white, a-side against h-side, light bishop against dark.
 */
#include <gtest/gtest.h>

#include "board/packed_score.h"
#include "board/types.h"
#include "eval/psq.h"

namespace tarvelo {
namespace {

// Values are signed from White's side, so a badly placed black knight counts as positive: 120 and
// 15 on A1.
struct PsqCase {
  PieceCode piece;
  int square;
  int opening, endgame;
};

TEST(PsqTable, KnownEntries) {
  const PsqCase cases[] = {
      {WHITE_KNIGHT, A1, -58, -22},       {WHITE_KNIGHT, E4, 20, 8},
      {WHITE_KNIGHT, A8, -120, -15},      {WHITE_KNIGHT, H8, -120, -15},
      {WHITE_KING, G1, 49, -50},          {WHITE_KING, E4, -10, 22},
      {WHITE_PAWN, E2, 2, -13},           {WHITE_PAWN, A7, -17, -2},
      {WHITE_PAWN, E1, 0, 0},             {WHITE_PAWN, D8, 0, 0},
      {WHITE_ROOK, D8, 8, -2},            {BLACK_KNIGHT, A1, 120, 15},
      // Bishops: distances from both long diagonals, and the back-rank penalty.
      {WHITE_LIGHT_BISHOP, D5, 15, 5},    {WHITE_DARK_BISHOP, C1, -11, -2},
      {WHITE_DARK_BISHOP, A1, -7, 0},
      // Queen: the centre term counts both file and rank.
      {WHITE_QUEEN, D1, -7, -7},          {WHITE_QUEEN, E5, 9, 5},
  };
  for (const PsqCase& c : cases) {
    PackedScore s = psq_table[c.piece][c.square];
    EXPECT_EQ(opening_of(s), c.opening) << "piece " << int(c.piece) << " square " << c.square;
    EXPECT_EQ(endgame_of(s), c.endgame) << "piece " << int(c.piece) << " square " << c.square;
  }
}

TEST(PsqTable, BlackIsNegatedMirrorAndSidesAreSymmetric) {
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(psq_table[EMPTY][sq], 0);
    EXPECT_EQ(psq_table[8][sq], 0);
    for (PieceCode c = WHITE_PAWN; c <= WHITE_QUEEN; ++c) {
      // XOR with 56 flips the rank and keeps the file: black on A1 is compared with white on A8,
      // where the knight entries are 120 and -120.
      PackedScore white = psq_table[c][sq ^ 56];
      EXPECT_EQ(opening_of(psq_table[c + 8][sq]), -opening_of(white)) << int(c) << " " << sq;
      EXPECT_EQ(endgame_of(psq_table[c + 8][sq]), -endgame_of(white)) << int(c) << " " << sq;
      EXPECT_EQ(psq_table[c][sq], psq_table[c][sq ^ 7]) << "a-side and h-side differ";
    }
    // Both bishop rows hold equal values even on squares of the wrong colour, so the A1 entry of
    // -7 and 0 serves the light bishop too.
    EXPECT_EQ(psq_table[WHITE_LIGHT_BISHOP][sq], psq_table[WHITE_DARK_BISHOP][sq]);
  }
}

}  // namespace
}  // namespace tarvelo
