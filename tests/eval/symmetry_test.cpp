// The evaluation must not favour a colour: the colour-mirrored position scores the same for
// its side to move.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/make_move.h"
#include "eval/attack_info.h"
#include "eval/driver_fixture.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo {
namespace {

using test::fresh_static_eval;
using test::mirror_fen;
using test::OwnedPosition;
using test::set_up;

// Both tests use this list, the second as starting points for play. Some entries have no legal
// move, such as the black king on f8 facing a pawn on f7 and a king on f6, and add nothing to the
// random games.
const char* const POSITIONS[] = {
    // Openings and middlegames.
    START_FEN,
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    KIWIPETE_FEN,
    PROMOTION_BY_CAPTURE_FEN,
    ITALIAN_MIDDLEGAME_FEN,
    "2kr3r/pp1q1ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 b - - 3 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r1b2rk1/ppq2ppp/2n1p3/3pP1N1/3P2Q1/2PB4/P4PPP/R1B2RK1 w - - 0 14",
    "r2q1rk1/pp2bppp/2n1b3/3pN3/3P4/2NB4/PP3PPP/R2QR1K1 w - - 0 1",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnb1k2r/ppp2ppp/5n2/3q4/1b6/2N5/PPPB1PPP/R2QKBNR w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
    FOOLS_MATE_FEN,
    "4k3/8/2n5/8/B7/8/8/4K3 w - - 0 1",
    "4k3/B1p5/1p6/8/8/8/5PPP/6K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    // Endings of every special kind, with the fifty-move counter high in one of them.
    "3q4/5k2/8/8/8/8/4KP2/3Q4 b - - 0 1",
    "8/5k2/8/3r4/8/2R5/4KP2/8 w - - 0 1",
    "8/5k2/8/3r4/8/2R5/4KP2/8 w - - 70 1",
    "8/4bk2/8/8/8/2B5/4KP2/8 w - - 0 1",
    "8/5k2/4b3/8/8/2B5/4KP2/8 w - - 0 1",
    "8/5kp1/4b3/8/8/2B5/5PP1/6K1 w - - 0 1",
    "8/5k2/4n3/8/8/2N5/4KP2/8 w - - 0 1",
    "8/5k2/4b3/8/8/2N5/4KPP1/8 w - - 0 1",
    "8/8/8/4k3/8/8/4PK2/8 b - - 0 1",
    "8/5pk1/6p1/1n6/3R4/6P1/5PK1/8 w - - 0 1",
    "8/8/3k4/8/3r4/8/2Q5/3K4 w - - 0 1",
    "8/6k1/6p1/8/8/6P1/5PK1/4Q3 w - - 0 1",
    "8/1P3k2/8/8/8/8/r4PK1/1R6 w - - 0 1",
    // Pawn endings: passers, the rook-pawn fortress, king and pawn against king.
    "8/pp3k2/2p5/3P4/1P3K2/P7/8/8 w - - 0 1",
    "7k/8/7p/P7/8/2K5/8/8 w - - 0 1",
    "k7/8/1K6/P7/8/8/8/8 w - - 0 1",
    "8/8/8/3pP3/8/8/8/4K2k w - d6 0 1",
    "5k2/5P2/5K2/8/8/8/8/8 b - - 0 1",
    // Bishop and knight mate, lone minors, a stalemated defender.
    BISHOP_KNIGHT_MATE_FEN,
    "5bn1/8/5k2/8/3K4/8/8/8 b - - 0 1",
    WRONG_ROOK_PAWN_BISHOP_FEN,
    "6k1/6p1/7p/7P/8/8/8/4KB2 w - - 0 1",
    "k7/P7/8/8/8/8/8/4K1N1 w - - 0 1",
    "8/8/4k3/8/2n5/8/3K4/8 w - - 0 1",
    "8/2p5/4k3/8/2b5/8/1P1K4/8 b - - 0 1",
    "6k1/pp3ppp/8/8/8/8/PP3PPP/4N1K1 w - - 0 1",
    "7k/5K1p/7P/6N1/8/8/8/8 b - - 0 1",
    // Counts outside the material table.
    "4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1",
    "4k3/pppp4/8/8/8/8/8/NNN1K3 b - - 0 1",
};

::testing::AssertionResult mirror_scores_the_same(Position* pos, Position* mirror, const std::string& fen) {
  // Scores are relative to the side to move, and mirroring swaps that side too. The two numbers
  // must therefore be equal, not opposite: +30 for White to move needs +30 for Black in the
  // mirror.
  set_up(pos, fen);
  const int score = fresh_static_eval(pos);
  const std::string mirrored = mirror_fen(fen);
  set_up(mirror, mirrored);
  const int mirror_score = fresh_static_eval(mirror);
  if (score == mirror_score) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fen << " scores " << score << ", its mirror " << mirrored
                                       << " scores " << mirror_score;
}

TEST(Symmetry, MirroredPositionsScoreTheSame) {
  OwnedPosition pos, mirror;
  for (const char* fen : POSITIONS) {
    // Tests the helper itself, since a mirror that lost a field would compare unrelated positions.
    // The match is on text, so a new entry must be spelled the way mirror_fen writes it.
    EXPECT_EQ(mirror_fen(mirror_fen(fen)), fen);
    EXPECT_TRUE(mirror_scores_the_same(pos.get(), mirror.get(), fen));
  }
}

// Random games from the start and from each hand-made position; every position reached is
// compared with its mirror.
TEST(Symmetry, PositionsFromRandomPlayScoreTheSameAsTheirMirrors) {
  // The fixed seed makes a failing run repeatable with the same standard library. One generator
  // feeds all games, so adding or reordering entries changes the games that follow.
  std::mt19937 random(20240611);
  // The game lives in walker alone, because the comparison overwrites pos and mirror.
  OwnedPosition walker, pos, mirror;
  int compared = 0, failures = 0;
  for (const char* start : POSITIONS) {
    // After ten failures both inner loops stop, and the remaining starts are passed over without
    // play, which keeps the report short.
    for (int game = 0; game < 3 && failures < 10; ++game) {
      set_up(walker.get(), start);
      for (int ply = 0; ply < 50 && failures < 10; ++ply) {
        Move moves[MOVE_LIST_SIZE];
        const int count = generate_legal_moves(walker.get(), moves);
        // Mate or stalemate ends the game. The check must come before the draw below, as a range
        // from 0 to -1 is not valid for the distribution.
        if (count == 0) break;
        const Move m = moves[std::uniform_int_distribution<int>(0, count - 1)(random)];
        test::make_for_side(walker.get(), m);
        // Going through FEN text scores a newly set-up position, not the state walker has built up
        // move by move. The start itself is not compared here, because the move is made first.
        const ::testing::AssertionResult same = mirror_scores_the_same(pos.get(), mirror.get(), test::fen_of(walker.get()));
        ++compared;
        if (!same) {
          ++failures;
          ADD_FAILURE() << same.message();
        }
      }
    }
  }
  // Guards against a pass with little tested. A start yields at most 3 x 50 = 150 comparisons, so
  // at least seven must contribute; stopping early on failures can trip this too.
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace tarvelo
