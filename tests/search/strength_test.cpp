// The strength limit: the choice among lines (margin, mates, a seed that repeats it), the
// limit off and the top of the range leaving the search as it is, a low rating playing from
// the iteration its node budget allows, a limited search that plays other moves than the
// full engine in a quiet position but still takes a free rook, and the last line before
// "bestmove" starting with the move played.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "search/driver.h"
#include "search/multipv.h"
#include "search/strength.h"
#include "support/child_process.h"

namespace tarvelo {
namespace {

class StrengthLimit : public ::testing::Test {
 protected:
  // One thread on root_position, the limit as start-up leaves it.
  void SetUp() override {
    saved_smp = smp_enabled;
    smp_enabled = false;
  }
  void TearDown() override {
    smp_enabled = saved_smp;
    strength_limited = false;
    strength_elo = MAX_STRENGTH_ELO;
    multipv_setting = 1;
  }
  bool saved_smp = true;

  // The move played after a fresh game from `fen` at `plies`, with the draws seeded.
  static std::string play(const std::string& fen, int plies, uint64_t seed) {
    new_game(&root_position);
    handle_position_command(&root_position, ("fen " + fen).c_str());
    seed_strength_draws(seed);
    search_fixed_depth(&root_position, plies);
    char text[8];
    return move_to_text(root_best_move, text);
  }
};

TEST_F(StrengthLimit, ChoiceStaysWithinTheMarginAndRepeatsForASeed) {
  const RootLine close[] = {{1, 100, 8}, {2, 90, 8}, {3, -300, 8}};
  const RootLine mates[] = {{1, MATE - 5, 8}, {2, MATE - 9, 8}, {3, 0, 8}};
  auto choices = [&](const RootLine* lines, int margin, uint64_t seed) {
    seed_strength_draws(seed);
    std::string picked;
    for (int i = 0; i < 200; ++i) picked += static_cast<char>('0' + choose_line(lines, 3, margin));
    return picked;
  };
  const std::string within = choices(close, 50, 7);
  EXPECT_NE(within.find('0'), std::string::npos);
  EXPECT_NE(within.find('1'), std::string::npos);
  EXPECT_EQ(within.find('2'), std::string::npos);  // 400 worse than the best
  EXPECT_EQ(choices(close, 50, 7), within);
  EXPECT_NE(choices(close, 50, 8), within);
  EXPECT_EQ(choices(close, 0, 7), std::string(200, '0'));
  EXPECT_EQ(choices(mates, 1000, 7), std::string(200, '0'));
}

TEST_F(StrengthLimit, ScaleWeakensTowardsTheBottom) {
  for (int elo = MIN_STRENGTH_ELO; elo < MAX_STRENGTH_ELO; elo += 50) {
    const StrengthLevel level = strength_level(elo), next = strength_level(elo + 50);
    EXPECT_GE(next.node_budget, level.node_budget) << elo;
    EXPECT_LE(next.margin, level.margin) << elo;
  }
  EXPECT_EQ(strength_level(MAX_STRENGTH_ELO).margin, 0);
  // Only the top itself is the full engine: just below it the limit still chooses among lines
  // (margin 1) within about the top point's budget (2 million nodes).
  const StrengthPoint& top = std::end(STRENGTH_SCALE)[-1];
  const StrengthLevel below_top = strength_level(MAX_STRENGTH_ELO - 1);
  EXPECT_GE(below_top.margin, 1);
  EXPECT_NEAR(std::log2(static_cast<double>(below_top.node_budget)), top.budget_log2, 0.05);
  // At 2000 a minor piece is never given away for nothing.
  EXPECT_LT(strength_level(2000).margin, 150);
}

// The README's calibration rows were measured with these budgets and margins; a change to the
// scale that moves them must be measured again.
TEST_F(StrengthLimit, CalibratedRatingsKeepTheirBudgetsAndMargins) {
  const struct {
    int elo;
    uint64_t node_budget;
    int margin;
  } rows[] = {{1350, 776, 236}, {1500, 2194, 184}, {1750, 21618, 108}, {2000, 198668, 32}};
  for (const auto& row : rows) {
    const StrengthLevel level = strength_level(row.elo);
    EXPECT_EQ(level.node_budget, row.node_budget) << row.elo;
    EXPECT_EQ(level.margin, row.margin) << row.elo;
  }
}

// Between two points of the scale a rating gets the budget on the line between theirs in
// powers of two and the margin on the line between theirs: not the lower point's values.
TEST_F(StrengthLimit, RatingsBetweenPointsAreInterpolated) {
  for (int elo : {1400, 1460, 1625, 1900, 2125, 2250}) {
    const StrengthPoint* high = std::begin(STRENGTH_SCALE);
    while (high != std::end(STRENGTH_SCALE) && high->elo <= elo) ++high;
    ASSERT_TRUE(high != std::begin(STRENGTH_SCALE) && high != std::end(STRENGTH_SCALE)) << elo << " is off the scale";
    const StrengthPoint& low = high[-1];
    const double x = static_cast<double>(elo - low.elo) / (high->elo - low.elo);
    const StrengthLevel level = strength_level(elo);
    EXPECT_NEAR(std::log2(static_cast<double>(level.node_budget)),
                low.budget_log2 + x * (high->budget_log2 - low.budget_log2), 0.01)
        << elo;
    EXPECT_NEAR(level.margin, low.margin + x * (high->margin - low.margin), 0.5) << elo;
  }
}

const std::string QUIET = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const std::string FREE_ROOK = "6k1/5ppp/8/3n3b/r7/8/5PPP/3Q2K1 w - - 0 1";

// The limit off (at any rating) and the limit on at the top of the range are the full engine:
// the same move and nodes, and the shortcuts its time use relies on stay allowed.
TEST_F(StrengthLimit, OffAndTopAreTheFullEngine) {
  const std::string full = play(QUIET, 8, 1);
  const uint64_t nodes = root_position.nodes.load();
  const struct {
    bool limited;
    int elo;
  } cases[] = {{false, MIN_STRENGTH_ELO}, {true, MAX_STRENGTH_ELO}};
  for (const auto& c : cases) {
    strength_limited = c.limited;
    strength_elo = c.elo;
    EXPECT_EQ(play(QUIET, 8, 2), full) << c.elo;
    EXPECT_EQ(root_position.nodes.load(), nodes) << c.elo;
    EXPECT_TRUE(shortcuts_allowed()) << c.elo;
  }
}

// A low rating sees only as far as its node budget: the move comes from the deepest iteration
// that finished within it, not from the full-depth search.
TEST_F(StrengthLimit, LowRatingPlaysFromTheLastIterationWithinItsBudget) {
  strength_limited = true;
  for (int elo : {MIN_STRENGTH_ELO, 1700}) {
    strength_elo = elo;
    const uint64_t budget = strength_level(elo).node_budget;
    // The deepest fixed-depth search that stays within the budget.
    int plies = 1;
    while (plies < 8) {
      play(QUIET, plies + 1, 1);
      if (root_position.nodes.load() > budget) break;
      ++plies;
    }
    ASSERT_LT(plies, 8) << elo;
    const std::string move = play(QUIET, 8, 1);
    const Move played = root_best_move;
    ASSERT_GT(root_position.nodes.load(), budget) << elo;
    const RootLine* lines;
    const int count = lines_within_budget(&lines);
    ASSERT_GT(count, 1) << elo;
    EXPECT_EQ(lines[0].depth, 2 * plies) << elo;
    bool among = false;
    for (int i = 0; i < count; ++i) among |= lines[i].move == played;
    EXPECT_TRUE(among) << elo << " played " << move;
  }
}

TEST_F(StrengthLimit, LowRatingVariesInQuietPositionsButTakesAFreeRook) {
  const std::string full = play(QUIET, 8, 1);
  strength_limited = true;
  strength_elo = MIN_STRENGTH_ELO;
  std::set<std::string> played;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const std::string move = play(QUIET, 8, seed);
    EXPECT_EQ(play(QUIET, 8, seed), move) << seed;  // the same seed, the same move
    played.insert(move);
  }
  EXPECT_GE(played.size(), 2u);
  played.erase(full);
  EXPECT_FALSE(played.empty()) << "never a move other than the full engine's " << full;
  for (int elo : {MIN_STRENGTH_ELO, 2000})
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      strength_elo = elo;
      EXPECT_EQ(play(FREE_ROOK, 8, seed), "d1a4") << elo << " " << seed;
    }
}

// Match managers compare "bestmove" with the last variation printed; GUIs show it.
TEST(StrengthLimitReport, LastLineStartsWithTheMovePlayed) {
  for (const char* lines : {"1", "3"})
    for (const char* threads : {"1", "3"}) {
      // One search after another (a "go" that arrives during a search is dropped).
      std::vector<std::string> steps(6, "position fen " + QUIET + "\ngo depth 7\n");
      steps[0] = std::string("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1400\n"
                             "setoption name NumCPUs value ") +
                 threads + "\nsetoption name MultiPV value " + lines + "\n" + steps[0];
      testing::ChildResult r = testing::run_engine_in_steps(steps, "bestmove");
      std::string last_line;
      int answers = 0;
      for (const std::string& line : testing::split_lines(r.out)) {
        if (line.rfind("info depth", 0) == 0 && line.find(" pv ") != std::string::npos) last_line = line;
        if (line.rfind("bestmove ", 0) != 0) continue;
        ++answers;
        const std::string move = line.substr(9, line.find(' ', 9) - 9);
        EXPECT_NE(last_line.find(" pv " + move), std::string::npos) << line << " after " << last_line;
        if (std::string(lines) == "3") {
          EXPECT_NE(last_line.find(" multipv 1 "), std::string::npos) << last_line;
        }
      }
      EXPECT_EQ(answers, 6) << r.out;
    }
}

}  // namespace
}  // namespace tarvelo
