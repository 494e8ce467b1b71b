#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/notation.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/tt.h"
#include "support/child_process.h"
#include "support/mirror.h"
#include "support/search_root.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::testing::find_entry;
using tarvelo::testing::PositionPtr;
using tarvelo::testing::search_root;

namespace {

std::string text(Move m) {
  char buffer[8];
  return move_to_text(m, buffer);
}

int run_shallow(Position* pos, int beta, int depth) {
  return pos->side_to_move == WHITE ? shallow_search<WHITE>(pos, beta, depth)
                                    : shallow_search<BLACK>(pos, beta, depth);
}

struct Found {
  int value;
  std::string slot_move;  // the best-move slot after the search
  std::string stored_move;
};

// A shallow search of the FEN or of its mirror, with the moves it reports mirrored back.
Found search(const std::string& fen, bool mirrored, int beta_above_eval, int depth) {
  PositionPtr pos = search_root(mirrored ? test::mirror_fen(fen) : fen);
  const int beta = pos->state->static_eval + beta_above_eval;
  Found f;
  f.value = run_shallow(pos.get(), beta, depth);
  f.slot_move = text(best_move_slot(pos.get()));
  const TransEntry* e = find_entry(pos->state->key);
  f.stored_move = e != nullptr ? text(e->move) : "none";
  if (mirrored) {
    f.slot_move = test::mirror_move_text(f.slot_move);
    f.stored_move = test::mirror_move_text(f.stored_move);
  }
  return f;
}

// Far below the bound the node looks at captures and checks only; that finds a hanging
// queen and the back-rank mate, for either side to move, with the same values.
TEST(ShallowSearch, FindsWinningCaptureAndMateInOneForBothColours) {
  struct Case {
    const char* fen;
    int beta_above_eval;
    const char* move;
    int value;  // 0: any fail high
  } cases[] = {
      {"k7/8/8/3q4/8/8/8/3RK3 w - - 0 1", 400, "d1d5", 0},
      {"6k1/5ppp/8/8/8/8/R7/6K1 w - - 0 1", 300, "a2a8", MATE - 1},
  };
  for (const Case& c : cases) {
    for (int depth : {2, 4, 6, 7}) {
      SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
      Found white = search(c.fen, false, c.beta_above_eval, depth);
      Found black = search(c.fen, true, c.beta_above_eval, depth);
      EXPECT_EQ(white.slot_move, c.move);
      EXPECT_EQ(white.stored_move, c.move);
      if (c.value != 0) {
        EXPECT_EQ(white.value, c.value);
      }
      EXPECT_EQ(black.value, white.value);
      EXPECT_EQ(black.slot_move, white.slot_move);
      EXPECT_EQ(black.stored_move, white.stored_move);
    }
  }
}

TEST(ShallowSearch, QuietFailHighRewardsHistoryAndKiller) {
  const int depth = 4;
  PositionPtr pos = search_root("6k1/5ppp/8/8/8/8/R7/6K1 w - - 0 1");
  ASSERT_EQ(shallow_search<WHITE>(pos.get(), pos->state->static_eval + 300, depth), MATE - 1);
  const Move mate = make_move_code(A2, A8);
  EXPECT_EQ(pos->state->killer1, mate);
  EXPECT_EQ(history_table[0][WHITE_ROOK][A8], HISTORY_INITIAL + (((HISTORY_MAX - HISTORY_INITIAL) * depth) >> 8));
}

// White cannot move: the bishop is pinned, the pawn blocked, the king's square covered. The
// bishop's moves go to safe squares, so no exchange test prunes (and counts) them.
TEST(ShallowSearch, StalemateOnlyWhenEveryMoveWasGenerated) {
  const char* fen = "4k3/8/p7/8/8/7p/7P/r5BK w - - 0 1";
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    PositionPtr pos = search_root(mirrored ? test::mirror_fen(fen) : fen);
    const int eval = pos->state->static_eval;
    EXPECT_EQ(run_shallow(pos.get(), eval + 50, 4), 0);  // full mode
    EXPECT_EQ(run_shallow(pos.get(), eval + 300, 4), eval);  // captures and checks only
  }
}

TEST(ShallowSearch, NullMoveFailsHighWithoutAMove) {
  const int depth = 2;
  PositionPtr pos = search_root("4k3/8/8/8/8/8/3Q4/3RK3 w - - 0 1");
  const int beta = pos->state->static_eval - 50;
  EXPECT_GE(shallow_search<WHITE>(pos.get(), beta, depth), beta);
  EXPECT_EQ(pos->nodes, 1u);
  const TransEntry* e = find_entry(pos->state->key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->lower_depth, depth);
  EXPECT_EQ(e->move, 0);
}

// A stored bound as deep as the node decides it before any move; a lower bound also leaves its
// move in the best-move slot for the parent.
TEST(ShallowSearch, TableBoundsAtLeastAsDeepEndTheNode) {
  const Move stored_move = make_move_code(D1, D5);
  const struct {
    bool lower;
    int depth;
    int value;
    bool cuts;
  } cases[] = {
      {true, 4, 120, true}, {true, 9, 120, true}, {true, 3, 120, false}, {true, 4, 99, false},
      {false, 4, 80, true}, {false, 3, 80, false}, {false, 4, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lower << " " << c.depth << " " << c.value);
    PositionPtr pos = search_root("k7/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    const int beta = 100;
    if (c.lower)
      tt_store_lower(pos->state->key, stored_move, c.depth, c.value);
    else
      tt_store_upper(pos->state->key, c.depth, c.value);
    const int v = shallow_search<WHITE>(pos.get(), beta, 4);
    EXPECT_EQ(pos->nodes == 0 && v == c.value, c.cuts) << v;
    if (c.cuts) {
      EXPECT_EQ(best_move_slot(pos.get()), c.lower ? stored_move : Move{0});
    }
  }
}

// In check, a move scoring at least beta fails high even when it does not beat the best score
// so far: with beta = -29999 at height 2, best starts at -29998 and every child answers
// -29999 from its clamp, so the first move must store a lower bound and end the node.
TEST(ShallowSearchInCheck, FailHighDoesNotNeedANewBest) {
  PositionPtr pos = search_root("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  pos->height = 2;
  const int v = shallow_search_check<WHITE>(pos.get(), -29999, 4);
  EXPECT_EQ(v, -29999);
  const TransEntry* e = find_entry(pos->state->key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags & TT_LOWER, TT_LOWER);
  EXPECT_EQ(e->lower_value, -29999);
  EXPECT_NE(e->move, 0);
}

// One node per run, the same numbers every run; bad arguments give the usage.
TEST(SearchTool, RunsOneNodeDeterministically) {
  using tarvelo::testing::run_child;
  const std::vector<std::string> args = {
      "search", KIWIPETE_FEN, "6", "20"};
  auto first = run_child(TARVELO_TOOL_PATH, args, "");
  auto second = run_child(TARVELO_TOOL_PATH, args, "");
  ASSERT_EQ(first.exit_status, 0) << first.err;
  auto figures = [](const std::string& out) { return out.substr(0, out.find("time_ms=")); };
  EXPECT_EQ(figures(first.out), figures(second.out));
  EXPECT_EQ(first.out.rfind("value=", 0), 0u) << first.out;
  EXPECT_NE(first.out.find("\nnodes="), std::string::npos);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"search", "startpos", "6"}, {"search", "startpos", "x", "0"},
        {"search", "startpos", "0", "0"}, {"search", "startpos", "6", "0", "pv"}}) {
    auto r = run_child(TARVELO_TOOL_PATH, bad, "");
    EXPECT_EQ(r.exit_status, 2) << bad[2];
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

}  // namespace
