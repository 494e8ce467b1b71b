// Repetitions against the game played before the root: the search takes the game's keys
// along, so that a root move back into a position of the game is scored as a draw.
#include <gtest/gtest.h>

#include <string>

#include "frontend/notation.h"
#include "search/driver.h"
#include "support/search_setup.h"

namespace tarvelo {
namespace {

TEST(RootRepetition, AMoveBackIntoThePlayedGameScoresZero) {
  struct Case {
    const char* fen;
    const char* moves;      // the game: the side to move has just left a position ...
    const char* repeating;  // ... that this move brings back
  };
  // The side to move is a queen down: every other move loses, the repetition draws.
  const Case cases[] = {
      {"6nk/8/8/8/8/8/8/1Q4K1 w - - 0 1", "b1c1 g8f6 c1b1", "f6g8"},
      {"1q4k1/8/8/8/8/8/8/6NK b - - 0 1", "b8c8 g1f3 c8b8", "f3g1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " moves " + c.moves);
    testing::PositionPtr pos = testing::position_from_fen(c.fen);
    apply_move_list(pos.get(), c.moves);
    testing::reset_search_tables();
    analysis_mode = false;  // in a game one earlier occurrence is enough
    search_fixed_depth(pos.get(), 6);
    char best[8];
    EXPECT_EQ(std::string(move_to_text(root_best_move, best)), c.repeating);
    EXPECT_EQ(root_score, 0);
  }
}

// In analysis the game before the root is only a record of how the position came about:
// a position seen once there is not yet a repetition, one seen twice is.
TEST(RootRepetition, InAnalysisOnlyAPositionSeenTwiceCounts) {
  const struct {
    const char* moves;
    bool draws;  // f6g8 repeats the position for the third time and is chosen with 0
  } cases[] = {
      {"b1c1 g8f6 c1b1", false},
      {"b1c1 g8f6 c1b1 f6g8 b1c1 g8f6 c1b1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    testing::PositionPtr pos = testing::position_from_fen("6nk/8/8/8/8/8/8/1Q4K1 w - - 0 1");
    apply_move_list(pos.get(), c.moves);
    testing::reset_search_tables();
    analysis_mode = true;
    search_fixed_depth(pos.get(), 6);
    analysis_mode = false;
    char best[8];
    EXPECT_EQ(std::string(move_to_text(root_best_move, best)) == "f6g8", c.draws);
    EXPECT_EQ(root_score == 0, c.draws) << root_score;
  }
}

}  // namespace
}  // namespace tarvelo
