/*
 * Checks the precomputed square tables, the sliding-attack lookups and the hash keys against
 * hand-written values and, for the sliders, against a slow ray walk. The lookups are fed by
 * board_with, which builds a Position from a plain occupancy one square at a time, so the rotated
 * occupancies are under test along with the attack tables. A table is read by shifting a rotated
 * occupancy to the square's line and masking six bits. The remaining tests read tables and keys
 * directly and need no position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "board/geometry.h"
#include "board/keys.h"

using namespace tarvelo;

namespace {

Bitboard squares(std::initializer_list<int> list) {
  Bitboard b = 0;
  for (int sq : list) b |= bit(sq);
  return b;
}

// Attacks found by walking each ray on the plain occupancy: the reference for the lookups.
Bitboard walk(Bitboard occupied, int sq, const int (*steps)[2], int count) {
  Bitboard b = 0;
  for (int i = 0; i < count; ++i) {
    // The walk starts one step away from sq, so the slider's own square is never in the result,
    // occupied or not.
    int f = file_of(sq) + steps[i][0], r = rank_of(sq) + steps[i][1];
    // File and rank are bounded separately, so a ray ends at the edge instead of running on into
    // the next rank.
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += steps[i][0], r += steps[i][1]) {
      b |= bit(make_square(f, r));
      // The blocker was added before the break: the first occupied square counts as attacked,
      // whoever owns the piece.
      if (occupied & bit(make_square(f, r))) break;
    }
  }
  return b;
}
constexpr int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

std::unique_ptr<Position> board_with(Bitboard occupied) {
  auto pos = std::make_unique<Position>();
  for (Bitboard b = occupied; b;) occupancy_add(pos.get(), pop_lsb(b));
  return pos;
}

}  // namespace

TEST(Geometry, RotatedLayoutsMatchTheirDefinitions) {
  EXPECT_EQ(rotate_files[A1], 7);
  EXPECT_EQ(rotate_files[A8], 0);
  EXPECT_EQ(rotate_files[H1], 63);
  // Diagonals are numbered from the a1 corner, and within one the file rises. The seven before the
  // long diagonal hold 1 + 2 + ... + 7 = 28 squares, so a8 to h1 takes 28 to 35 and b8 opens the
  // next at 36.
  const std::pair<int, int> a8h1[] = {{A1, 0}, {A2, 1}, {B1, 2}, {A3, 3}, {H1, 35}, {B8, 36}, {H7, 62}, {H8, 63}};
  for (auto [sq, at] : a8h1) EXPECT_EQ(rotate_diag_a8h1[sq], at) << sq;
  const std::pair<int, int> a1h8[] = {{H1, 0}, {G1, 1}, {H2, 2}, {F1, 3}, {A1, 28}, {B2, 29}, {H8, 35}, {A2, 36}, {A8, 63}};
  for (auto [sq, at] : a1h8) EXPECT_EQ(rotate_diag_a1h8[sq], at) << sq;
}

TEST(Geometry, SlidingAttackEdgeCases) {
  // Index 0 means that the six inner squares are empty. The edge squares need no bit, since a ray
  // ends there anyway.
  EXPECT_EQ(rank_attacks[A1][0], squares({B1, C1, D1, E1, F1, G1, H1}));
  auto pos = board_with(squares({A1, D1}));
  EXPECT_EQ(rook_attacks(pos.get(), A1), squares({B1, C1, D1, A2, A3, A4, A5, A6, A7, A8}));

  pos = board_with(squares({E4, E6, E2}));
  EXPECT_EQ(file_attacks[E4][(pos->occupied_files >> shift_files[E4]) & 63], squares({E2, E3, E5, E6}));

  pos = board_with(squares({A1}));
  EXPECT_EQ(bishop_attacks(pos.get(), A1), squares({B2, C3, D4, E5, F6, G7, H8}));
  // h1 lies alone on its f - r diagonal: whatever the neighbouring diagonals hold, only the
  // long diagonal toward a8 is attacked.
  for (Bitboard occ : {Bitboard{0}, ~Bitboard{0}, squares({G1, H2, F1, G2, H3})}) {
    pos = board_with(occ | bit(H1));
    // The diagonal has one square, so a six-bit window must also take in bits of its neighbours.
    // The entries for h1 therefore have to be 0 at whatever index comes out.
    EXPECT_EQ(diag_a1h8_attacks[H1][(pos->occupied_diag_a1h8 >> shift_diag_a1h8[H1]) & 63], 0u);
  }
}

TEST(Geometry, SlidingLookupsAgreeWithRayWalkOnRandomBoards) {
  // The fixed seed makes a failing board come up again in the next run.
  std::mt19937_64 rng(20240611);
  for (int trial = 0; trial < 2000; ++trial) {
    Bitboard occ = rng() & rng();  // about a quarter of the squares
    auto pos = board_with(occ);
    for (int sq = 0; sq < 64; ++sq) {
      ASSERT_EQ(rook_attacks(pos.get(), sq), walk(occ, sq, ROOK_STEPS, 4)) << sq << " " << occ;
      ASSERT_EQ(bishop_attacks(pos.get(), sq), walk(occ, sq, BISHOP_STEPS, 4)) << sq << " " << occ;
    }
  }
}

TEST(Geometry, LeaperAttacksStayOnTheBoard) {
  EXPECT_EQ(knight_attacks[A1], squares({B3, C2}));
  EXPECT_EQ(knight_attacks[H8], squares({G6, F7}));
  EXPECT_EQ(popcount(knight_attacks[D4]), 8);
  EXPECT_EQ(king_attacks[H1], squares({G1, G2, H2}));
  EXPECT_EQ(pawn_attacks_white[A2], squares({B3}));
  EXPECT_EQ(pawn_attacks_white[H7], squares({G8}));
  EXPECT_EQ(pawn_attacks_white[D8], 0u);
  EXPECT_EQ(pawn_attacks_black[H7], squares({G6}));
  EXPECT_EQ(pawn_attacks_black[D1], 0u);
}

TEST(Geometry, LineRelations) {
  EXPECT_EQ(line_kind[A1][H8], LINE_DIAG_A1H8);
  EXPECT_EQ(line_kind[A8][H1], LINE_DIAG_A8H1);
  EXPECT_EQ(line_kind[A1][B3], LINE_NONE);
  EXPECT_EQ(line_kind[C4][C4], LINE_NONE);
  EXPECT_EQ(line_kind[C4][H4], LINE_RANK);
  EXPECT_EQ(line_kind[C4][C1], LINE_FILE);
  EXPECT_EQ(line_kind[H1][A2], LINE_NONE);  // no wrap across the board edge

  EXPECT_EQ(check_block_mask[E1][E8], squares({E2, E3, E4, E5, E6, E7, E8}));
  EXPECT_EQ(check_block_mask[E1][F3], squares({F3}));
  EXPECT_EQ(check_block_mask[E1][B4], squares({D2, C3, B4}));
  // The squares on the checking line are removed on both sides of the king: from e4 with the
  // checker on a4, d4 goes and so does f4, which the king only shields. An adjacent checker's own
  // square stays, as the king may capture there.
  EXPECT_EQ(king_evasion_mask[E1][E8], squares({D1, F1, D2, F2}));
  EXPECT_EQ(king_evasion_mask[E1][F2], squares({D1, D2, E2, F1, F2}));
  EXPECT_EQ(king_evasion_mask[E4][A4], squares({D3, E3, F3, D5, E5, F5}));
  EXPECT_EQ(king_evasion_mask[E1][F3], king_attacks[E1]);

  EXPECT_EQ(bishop_rays[A1] | bit(A1), squares({A1, B2, C3, D4, E5, F6, G7, H8}));
  EXPECT_EQ(rook_rays[D4], (file_mask[3] | rank_mask[3]) & ~bit(D4));
  EXPECT_EQ(not_rook_rays[D4] & bit(D4), bit(D4));
}

TEST(Geometry, PawnStructureMasks) {
  EXPECT_EQ(ranks_above[7], 0u);
  EXPECT_EQ(ranks_below[0], 0u);
  EXPECT_EQ(ranks_above[5], rank_mask[6] | rank_mask[7]);
  EXPECT_EQ(adjacent_files[0], file_mask[1]);
  EXPECT_EQ(adjacent_files[4], file_mask[3] | file_mask[5]);
  EXPECT_EQ(files_left[2], file_mask[0] | file_mask[1]);
  EXPECT_EQ(front_span_white[E6], squares({E7, E8}));
  EXPECT_EQ(front_span_black[E3], squares({E2, E1}));
  EXPECT_EQ(passed_mask_white[A6], squares({A7, A8, B7, B8}));
  EXPECT_EQ(passed_mask_black[H3], squares({H2, H1, G2, G1}));
  EXPECT_EQ(adjacent_behind_white[B2], squares({A1, A2, C1, C2}));
  EXPECT_EQ(adjacent_behind_black[B7], squares({A7, A8, C7, C8}));
  EXPECT_EQ(adjacent_near[A1], squares({B1, B2, B3}));
  EXPECT_EQ(two_files_left[B4], 0u);
  EXPECT_EQ(two_files_left[C4], squares({A4}));
  // The diagonals run toward the side edge that is farther away: rightward from the c-file,
  // leftward from the e-file.
  EXPECT_EQ(far_diagonals[C3], squares({D4, E5, F6, G7, H8, D2, E1}));
  EXPECT_EQ(far_diagonals[E3], squares({D4, C5, B6, A7, D2, C1}));
  EXPECT_EQ(shelter_zone_white[G1], squares({F1, G1, H1, F2, G2, H2}));
  // The back rank counts up to the third rank, the second rank up to the fourth.
  EXPECT_EQ(shelter_zone_white[A3], squares({B1, B2}));
  EXPECT_EQ(shelter_zone_white[E4], squares({D2, E2, F2}));
  EXPECT_EQ(shelter_zone_white[E5], 0u);
  EXPECT_EQ(shelter_zone_black[H8], squares({G8, G7}));
  EXPECT_EQ(shelter_zone_black[D6], squares({C8, D8, E8, C7, D7, E7}));
  EXPECT_EQ(shelter_zone_black[D5], squares({C7, D7, E7}));
  EXPECT_EQ(shelter_zone_black[D4], 0u);
}

TEST(Geometry, RuleOfTheSquare) {
  // A White pawn on a2 counts as on a3, five steps from a8: the table holds the kings more
  // than five steps from a8, the far table those more than six.
  EXPECT_FALSE(pawn_square_white[A2] & bit(F8));
  EXPECT_TRUE(pawn_square_white[A2] & bit(G8));
  EXPECT_FALSE(pawn_square_white_far[A2] & bit(G8));
  EXPECT_TRUE(pawn_square_white_far[A2] & bit(H8));
  // Black mirrors this: h7 counts as h6, five steps from h1. The c1 king is five files away and in
  // time, the b1 king is not.
  EXPECT_FALSE(pawn_square_black[H7] & bit(C1));
  EXPECT_TRUE(pawn_square_black[H7] & bit(B1));
  // Without the double step, h5 is four steps from h1: d2 is four away, c2 five.
  EXPECT_FALSE(pawn_square_black[H5] & bit(D2));
  EXPECT_TRUE(pawn_square_black[H5] & bit(C2));
}

TEST(Keys, GeneratorGivesTheFixedValues) {
  EXPECT_EQ(side_key, 0x1220AB8C8D92BD3DULL);
  EXPECT_EQ(castle_keys[1], 0x11C6F2A70F50E768ULL);
  EXPECT_EQ(zobrist[WHITE_PAWN][A1], 0x3A8F90851FD260B7ULL);
  EXPECT_EQ(zobrist[0][A1], 0x8EBF214FC30500FEULL);
  EXPECT_EQ(castle_keys[0], 0u);
  // Because the keys combine by XOR, a change of rights can be put into a hash key with the single
  // entry for old ^ new.
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b) ASSERT_EQ(castle_keys[a] ^ castle_keys[b], castle_keys[a ^ b]);
}
