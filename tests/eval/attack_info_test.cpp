/*
 * Checks compute_attack_info against a slow, independent ray walk over the board. For each
 * position the walk rebuilds attack maps, checkers, x-ray blockers and the slider behind each
 * blocker, and a shared helper compares them with what the pass left in the current state and the
 * position's source tables. One test adds hand-written expectations for chosen positions, so an
 * error common to both methods would still show; the other runs many random placements.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "eval/attack_info.h"
#include "eval/pieces_fixture.h"

using namespace tarvelo;
using test::squares;
using test::TestBoard;

namespace {

// Reference attack maps found by walking rays square by square.
struct Reference {
  Bitboard attacks[2] = {0, 0};
  Bitboard checkers[2] = {0, 0};  // by colour of the attacked king
  Bitboard blockers[2] = {0, 0};  // by colour of the slider
  int source[2][64] = {};
};

// Order matters: entries 0 to 3 are the straight steps and 4 to 7 the diagonal ones, and
// reference_of picks a slider's directions by index range.
constexpr int STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

Reference reference_of(const Position* pos) {
  Reference ref;
  // Indexed by colour, so this relies on BLACK being 0 and WHITE 1; 1 - us then gives the other
  // side.
  const int kings[2] = {pos->black_king_square, pos->white_king_square};
  for (int sq = 0; sq < 64; ++sq) {
    PieceCode p = pos->board[sq];
    if (p == EMPTY) continue;
    const int us = is_black_piece(p) ? BLACK : WHITE;
    const int enemy_king = kings[1 - us];
    const int kind = piece_kind(p);
    const int f = file_of(sq), r = rank_of(sq);
    Bitboard a = 0;
    auto add = [&](int tf, int tr) {
      if (on_board(tf, tr)) a |= bit(make_square(tf, tr));
    };
    // The kind is compared with the white codes for both colours; only the pawn direction depends
    // on us.
    if (kind == WHITE_PAWN) {
      add(f - 1, us == WHITE ? r + 1 : r - 1);
      add(f + 1, us == WHITE ? r + 1 : r - 1);
    } else if (kind == WHITE_KNIGHT) {
      const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
      for (auto& j : jumps) add(f + j[0], r + j[1]);
    } else if (kind == WHITE_KING) {
      for (auto& s : STEPS) add(f + s[0], r + s[1]);
    } else {
      const int first = kind == WHITE_ROOK ? 0 : kind == WHITE_QUEEN ? 0 : 4;
      const int last = kind == WHITE_ROOK ? 4 : 8;
      for (int d = first; d < last; ++d) {
        int between = 0, blocker = -1;
        bool reaches_king = false;
        for (int tf = f + STEPS[d][0], tr = r + STEPS[d][1]; on_board(tf, tr);
             tf += STEPS[d][0], tr += STEPS[d][1]) {
          const int t = make_square(tf, tr);
          // The first occupied square is still attacked, whichever colour stands there; squares
          // behind it are not.
          if (between == 0) a |= bit(t);
          // Tested before the occupancy count, so the king is never its own blocker, and the walk
          // stops there, leaving squares behind it unattacked.
          if (t == enemy_king) {
            reaches_king = true;
            break;
          }
          if (pos->board[t] != EMPTY) {
            ++between;
            blocker = t;
          }
        }
        // With a bishop on b5, a knight on c6 and the king on e8, between is 1 at e8, so c6
        // becomes a blocker with source b5. A blocker has only one source per colour, because a
        // second slider further out on the line would count two pieces.
        if (reaches_king && between == 1) {
          ref.blockers[us] |= bit(blocker);
          ref.source[us][blocker] = sq;
        }
      }
    }
    ref.attacks[us] |= a;
    // Kings are not excluded, so adjacent kings are listed as checking each other.
    if (a & bit(enemy_king)) ref.checkers[1 - us] |= bit(sq);
  }
  return ref;
}

void expect_matches_reference(Position* pos, const std::string& what) {
  SCOPED_TRACE(what);
  compute_attack_info(pos);
  const PlyState* st = pos->state;
  const Reference ref = reference_of(pos);
  EXPECT_EQ(st->white_attacks, ref.attacks[WHITE]);
  EXPECT_EQ(st->black_attacks, ref.attacks[BLACK]);
  EXPECT_EQ(st->white_king_checkers, ref.checkers[WHITE]);
  EXPECT_EQ(st->black_king_checkers, ref.checkers[BLACK]);
  EXPECT_EQ(st->white_xray_blockers, ref.blockers[WHITE]);
  EXPECT_EQ(st->black_xray_blockers, ref.blockers[BLACK]);
  // Sources are compared on blocker squares only; elsewhere the reference keeps a 0 that means
  // nothing.
  for (Bitboard b = ref.blockers[WHITE]; b;) {
    int sq = pop_lsb(b);
    EXPECT_EQ(pos->white_xray_source[sq], ref.source[WHITE][sq]) << "square " << sq;
  }
  for (Bitboard b = ref.blockers[BLACK]; b;) {
    int sq = pop_lsb(b);
    EXPECT_EQ(pos->black_xray_source[sq], ref.source[BLACK][sq]) << "square " << sq;
  }
}

TEST(AttackInfo, WorkedCases) {
  // Blockers are grouped by the slider's colour but checkers by the attacked king's, so a white
  // rook giving check appears under black_checkers.
  struct Case {
    const char* placement;
    Bitboard white_blockers, black_blockers, white_checkers, black_checkers;
  };
  const Case cases[] = {
      // bishop b5 pins the knight c6 to the king e8
      {"4k3/8/2n5/1B6/8/8/8/4K3", squares({C6}), 0, 0, 0},
      // rook gives check on an open file: no blockers between rook and king
      {"4k3/8/8/8/8/8/8/K3R3", 0, 0, 0, squares({E1})},
      // two pieces between: no pin; a piece of the slider's own colour can be the blocker
      {"4k3/4n3/4p3/8/8/8/8/4RK2", 0, 0, 0, 0},
      {"q3k3/8/2p5/8/8/8/8/7K", 0, squares({C6}), 0, 0},
      {"k7/1p6/8/3Q4/8/8/8/7K", squares({B7}), 0, 0, 0},
      // pawn checks and adjacent kings
      {"8/8/8/8/8/3k4/4P3/4K3", 0, 0, 0, squares({E2})},
      {"8/8/8/8/8/8/3p4/4K1k1", 0, 0, squares({D2}), 0},
      {"8/8/8/8/8/8/4k3/4K3", 0, 0, squares({E2}), squares({E1})},
      // a knight check and a queen pinning a rook on the rank
      {"k7/8/8/8/8/6n1/8/q3R2K", 0, squares({E1}), squares({G3}), 0},
  };
  for (const Case& c : cases) {
    TestBoard board(c.placement);
    expect_matches_reference(board.get(), c.placement);
    // Already filled by the compute_attack_info call inside expect_matches_reference.
    const PlyState* st = board->state;
    EXPECT_EQ(st->white_xray_blockers, c.white_blockers) << c.placement;
    EXPECT_EQ(st->black_xray_blockers, c.black_blockers) << c.placement;
    EXPECT_EQ(st->white_king_checkers, c.white_checkers) << c.placement;
    EXPECT_EQ(st->black_king_checkers, c.black_checkers) << c.placement;
  }
  TestBoard pin("4k3/8/2n5/1B6/8/8/8/4K3");
  compute_attack_info(pin.get());
  EXPECT_EQ(pin->white_xray_source[C6], B5);
}

// Random placements (kings anywhere, pawns off the back ranks) against the ray walk.
TEST(AttackInfo, AgreesWithRayWalkOnRandomPlacements) {
  // The fixed seed repeats the same placements each run, so a reported round can be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    TestBoard board("8/8/8/8/8/8/8/8");
    test::random_placement(board, rng);
    expect_matches_reference(board.get(), "round " + std::to_string(round));
    // Stops at the first bad round, so one fault does not flood the output.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
