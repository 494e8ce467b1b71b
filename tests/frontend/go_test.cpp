// The limits that "go" derives from its words and from the clock of the side to move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/fen.h"
#include "frontend/go.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "search/driver.h"
#include "search/limits.h"
#include "support/child_process.h"
#include "support/fresh_state.h"

namespace tarvelo {
namespace {

constexpr int64_t U = UNLIMITED;

struct GoCase {
  const char* line;
  Color side;
  bool ponder_option;
  int mode;  // "Move on Ponderhit"
  int depth;
  int64_t hard;
  int64_t target;  // the soft marks are its quarter and three quarters, or unlimited
};

class Go : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ponder_ = ponder_enabled;
    saved_mode_ = ponderhit_mode;
  }
  void TearDown() override {
    ponder_enabled = saved_ponder_;
    ponderhit_mode = saved_mode_;
    pondering = false;
  }
  bool saved_ponder_;
  int saved_mode_;
};

TEST_F(Go, LimitsFromWordsAndClocks) {
  const GoCase cases[] = {
      // No limits at all: depth 255, no time limit, analysis.
      {"go", WHITE, false, PONDERHIT_SOMETIMES, 255, U, U},
      {"gox infinite", WHITE, false, PONDERHIT_SOMETIMES, 255, U, U},
      {"go depth 0", WHITE, false, PONDERHIT_SOMETIMES, 1, U, U},
      {"go  depth   7 ", WHITE, false, PONDERHIT_SOMETIMES, 7, U, U},
      {"go movetime 1000", WHITE, false, PONDERHIT_SOMETIMES, 255, 990000, U},
      {"go movetime 5", WHITE, false, PONDERHIT_SOMETIMES, 255, 0, U},
      {"go movetime 0", WHITE, false, PONDERHIT_SOMETIMES, 255, 0, U},
      // Only the other side's clock: no time limit for the side to move.
      {"go btime 1000 binc 100", WHITE, false, PONDERHIT_SOMETIMES, 255, U, U},
      {"go wtime 1000", BLACK, false, PONDERHIT_SOMETIMES, 255, U, U},
      // A keyword at the end of the line without its number is ignored.
      {"go depth 3 wtime", WHITE, false, PONDERHIT_SOMETIMES, 3, U, U},
      // 60 s, no increment: T' = 59.5 s, target T'/48, hard limit T'/5.
      {"go wtime 60000 btime 60000", WHITE, false, PONDERHIT_SOMETIMES, 255, 11900000, 1239583},
      // The same for Black, with Black's increment: divisors 35 and 2.
      {"go wtime 1000 btime 60000 binc 1000", BLACK, false, PONDERHIT_SOMETIMES, 255, 29750000,
       2700000},
      // The pondering allowance: 6 for Sometimes, 8 for Always, none for Never.
      {"go wtime 60000", WHITE, true, PONDERHIT_SOMETIMES, 255, 11900000, 1416666},
      {"go wtime 60000", WHITE, true, PONDERHIT_ALWAYS, 255, 11900000, 1487500},
      {"go wtime 60000", WHITE, true, PONDERHIT_NEVER, 255, 11900000, 1239583},
      // An increment above T'/40: target I + T'/30, hard limit T'/2.
      {"go wtime 10000 winc 2000", WHITE, false, PONDERHIT_SOMETIMES, 255, 4750000, 2316666},
      // Short clocks: T' below 2 s, below 1 s, below 0.5 s, and a negative time (T' = 1).
      {"go wtime 2000", WHITE, false, PONDERHIT_SOMETIMES, 255, 180000, 37500},
      {"go wtime 1000", WHITE, false, PONDERHIT_SOMETIMES, 255, 45000, 11250},
      {"go wtime 400", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 5000},
      {"go wtime -500", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 5000},
      // T' = 0 with a negative increment: the share T'/40 is 0 and must not be divided by.
      {"go wtime 0 winc -1", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 5000},
      // The clock overrides "movetime".
      {"go movetime 1000 wtime 400", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 5000},
      // Moves to go: 10 with 100 s gives target 9.95 s and hard limit 12 x 99.5 / 30 = 39.8 s.
      {"go wtime 100000 movestogo 10", WHITE, false, PONDERHIT_SOMETIMES, 255, 39800000, 9950000},
      {"go wtime 100000 winc 1000 movestogo 40", WHITE, false, PONDERHIT_SOMETIMES, 255, 20925000,
       3487500},
      // Numbers saturate instead of overflowing: 2^30 ms and 2^20 moves to go, hard = 6 target.
      {"go wtime 99999999999999999999 movestogo 99999999999999999", WHITE, false,
       PONDERHIT_SOMETIMES, 255, 6143994, 1023999},
      // 1 to 3 moves to go: an equal share of T' less 50 ms; 10 ms only when the clock has it.
      {"go wtime 10000 movestogo 1", WHITE, false, PONDERHIT_SOMETIMES, 255, 9450000, 9500000},
      {"go wtime 10000 winc 500 movestogo 2", WHITE, false, PONDERHIT_SOMETIMES, 255, 4725000,
       5250000},
      {"go wtime 100 movestogo 3", WHITE, false, PONDERHIT_SOMETIMES, 255, 13333, 30000},
      {"go wtime 80 movestogo 3", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 24000},
      {"go wtime 40 movestogo 1", WHITE, false, PONDERHIT_SOMETIMES, 255, 0, 36000},
      {"go wtime -500 movestogo 2", WHITE, false, PONDERHIT_SOMETIMES, 255, 0, 5000},
      // Less than the margin plus the minimum on the clock: the minimum, never more.
      {"go wtime 30 movestogo 5", WHITE, false, PONDERHIT_SOMETIMES, 255, 10000, 5400},
  };
  test::OwnedPosition owned;
  for (const GoCase& c : cases) {
    SCOPED_TRACE(c.line);
    owned->side_to_move = static_cast<uint8_t>(c.side);
    ponder_enabled = c.ponder_option;
    ponderhit_mode = c.mode;
    hard_limit = target_time = 123;
    depth_limit = 99;
    last_info_time = 77;
    handle_go(owned.get(), c.line);
    EXPECT_EQ(depth_limit, c.depth);
    EXPECT_EQ(hard_limit, c.hard);
    EXPECT_EQ(target_time, c.target);
    EXPECT_EQ(quarter_target_time, c.target == U ? U : c.target / 4);
    EXPECT_EQ(three_quarter_target_time, c.target == U ? U : c.target * 3 / 4);
    EXPECT_EQ(analysis_mode, c.hard == U);
    EXPECT_EQ(last_info_time, 0);
    EXPECT_FALSE(pondering);
  }
}

// The word is obeyed whether or not the "Ponder" option is on.
TEST_F(Go, PonderWordSetsPonderingOnlyForThisSearch) {
  test::OwnedPosition owned;
  owned->side_to_move = WHITE;
  ponder_enabled = false;
  handle_go(owned.get(), "go ponder wtime 60000 btime 60000");
  EXPECT_TRUE(pondering);
  EXPECT_EQ(hard_limit, 11900000);
  handle_go(owned.get(), "go wtime 60000 btime 60000");
  EXPECT_FALSE(pondering);
}

// The node budget, the mate to find, "infinite" and the root moves of "searchmoves" (read
// as "position ... moves" reads moves: words that are no legal move are left out, and the
// list ends at the next word of "go").
TEST_F(Go, SearchLimitsFromWords) {
  struct LimitCase {
    const char* position;
    const char* line;
    uint64_t nodes;
    int mate;
    bool infinite;
    const char* moves;  // the listed moves, blank-separated
    int depth;
  };
  const LimitCase cases[] = {
      {"startpos", "go", 0, 0, false, "", 255},
      {"startpos", "go nodes 20000", 20000, 0, false, "", 255},
      {"startpos", "go nodes 0 mate 0", 1, 1, false, "", 255},
      {"startpos", "go mate 3 depth 9 infinite", 0, 3, true, "", 9},
      {"startpos", "go searchmoves e2e4 e2e5 e7e5 zz g1f3 e2e4 depth 3", 0, 0, false, "e2e4 g1f3", 3},
      {"startpos", "go searchmoves e7e5", 0, 0, false, "", 255},
      {"startpos", "go depth 2 searchmoves", 0, 0, false, "", 2},
      {"startpos", "go searchmoves b1c3 nodes 500 searchmoves a2a3", 500, 0, false, "b1c3 a2a3", 255},
      // Promotions, castling and en passant as "position ... moves" reads them; e1c1 is
      // not legal here (the knight stands on b1).
      {"fen r3k2r/1P6/8/3pP3/8/8/8/RN2K2R w KQkq d6 0 1", "go searchmoves b7b8q b7a8n e1g1 e1c1 e5d6", 0,
       0, false, "b7b8q b7a8n e1g1 e5d6", 255},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.line);
    handle_position_command(&root_position, c.position);
    search_limits.nodes = 77;
    handle_go(&root_position, c.line);
    EXPECT_EQ(search_limits.nodes, c.nodes);
    EXPECT_EQ(search_limits.mate, c.mate);
    EXPECT_EQ(search_limits.infinite, c.infinite);
    EXPECT_EQ(depth_limit, c.depth);
    std::string listed;
    for (int i = 0; i < search_limits.move_count; ++i) {
      char text[8];
      if (i > 0) listed += ' ';
      listed += move_to_text(search_limits.moves[i], text);
    }
    EXPECT_EQ(listed, c.moves);
  }
  search_limits = SearchLimits{};
}

TEST(GoErrors, UnknownWordsEndTheProcess) {
  struct ErrorCase {
    std::string input;
    std::string output;  // after the banner
  };
  const ErrorCase cases[] = {
      {"go Depth 2\n", "*** ERRORE ***\ngo string: Depth\n"},
      {"go nodes 1000 ponderhit\nisready\n", "*** ERRORE ***\ngo string: ponderhit\n"},
      // The moves of "searchmoves" end at the next word of "go"; the one after is read as a
      // word of "go" again.
      {"go searchmoves e2e4 depth 2 e7e5\n", "*** ERRORE ***\ngo string: e7e5\n"},
  };
  std::vector<std::string> inputs;
  for (const ErrorCase& c : cases) inputs.push_back(c.input);
  auto results = testing::run_engines(inputs);
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(results[i].exit_status, 1) << inputs[i];
    EXPECT_EQ(testing::after_banner(results[i].out), cases[i].output) << inputs[i];
  }
}

}  // namespace
}  // namespace tarvelo
