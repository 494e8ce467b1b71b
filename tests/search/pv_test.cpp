// PV nodes: which table entries end them, what they return and store without a legal move,
// the reward of a quiet best move, and the evasion extension that only the hash move gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "board/make_move.h"
#include "board/types.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/tt.h"
#include "support/search_root.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::testing::find_entry;
using tarvelo::testing::PositionPtr;
using tarvelo::testing::search_root;

namespace {

int pv_node(Position* pos, int alpha, int beta, int depth, bool in_check) {
  return pos->side_to_move == WHITE ? pv_search_white(pos, alpha, beta, depth, in_check)
                                    : pv_search_black(pos, alpha, beta, depth, in_check);
}

class PvSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tt_allocate(16); }
  void TearDown() override { analysis_mode = false; }
};

// An exact entry deep enough ends the node with its value and is marked as used, except in
// analysis, where the node searches on. A bound that is not exact never ends a PV node.
TEST_F(PvSearchTest, OnlyExactEntriesEndTheNodeOutsideAnalysis) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const Move f1b5 = make_move_code(F1, B5);
  for (bool analysis : {false, true}) {
    PositionPtr pos = search_root(fen);
    tt_store_exact(pos.get(), f1b5, 4, 777);
    tt_new_search();
    analysis_mode = analysis;
    int v = pv_node(pos.get(), -200, 200, 2, false);
    TransEntry* e = find_entry(pos->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->age, tt_age);
    if (analysis)
      EXPECT_LT(std::abs(v), 200) << "analysis searched";
    else
      EXPECT_EQ(v, 777);
  }
  // A lower bound of the same depth and beyond beta is only a hash move here.
  PositionPtr pos = search_root(fen);
  tt_store_lower(pos->state->key, f1b5, 4, 777);
  int v = pv_node(pos.get(), -200, 200, 2, false);
  EXPECT_LT(std::abs(v), 200);
}

// Without a legal move: mated at the node's height in check, 0 otherwise, nothing stored.
TEST_F(PvSearchTest, NoLegalMoveIsMateOrStalemateAndStoresNothing) {
  const struct {
    const char* fen;
    const char* moves;
    bool mated;
  } cases[] = {
      {"kr6/8/8/8/8/8/5PPP/6K1 b - - 0 1", "b8b1", true},  // White mated one ply down
      {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "", true},      // White mated at the root
      {"R5k1/5ppp/8/8/8/8/8/7K b - - 0 1", "", true},      // Black mated at the root
      {"k7/8/1Q6/8/8/8/8/6K1 w - - 0 1", "g1h1", false},   // Black stalemated
      {"K7/8/1q6/8/8/8/8/6k1 b - - 0 1", "g1h1", false},   // White stalemated
  };
  for (const auto& c : cases) {
    PositionPtr pos = search_root(c.fen, c.moves);
    bool checked = pos->side_to_move == WHITE ? in_check<WHITE>(pos.get()) : in_check<BLACK>(pos.get());
    EXPECT_EQ(checked, c.mated) << c.fen;
    int expected = c.mated ? pos->height - MATE : 0;
    EXPECT_EQ(pv_node(pos.get(), -1000, 1000, 6, checked), expected) << c.fen;
    EXPECT_EQ(find_entry(pos->state->key), nullptr) << c.fen;
  }
}

// The best move of an open-window node that never failed high is rewarded like a cut-off:
// history raised and killer 1, and the exact result carries it.
TEST_F(PvSearchTest, QuietBestMoveWithoutFailHighIsRewarded) {
  for (const char* fen : {START_FEN,
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
    PositionPtr pos = search_root(fen);
    int v = pv_node(pos.get(), -MATE, MATE, 4, false);
    Move best = best_move_slot(pos.get());
    ASSERT_NE(best, 0) << fen;
    EXPECT_TRUE(is_quiet_move(pos.get(), best));
    EXPECT_EQ(pos->state->killer1, best);
    EXPECT_GT(history_entry(pos.get(), best), HISTORY_INITIAL);
    TransEntry* e = find_entry(pos->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags, TT_EXACT);
    EXPECT_EQ(e->move, best);
    EXPECT_EQ(e->lower_value, v);
  }
}

// In check with a single evasion the node extends it, but only when it is the hash move: the
// child is then searched (and stored) deeper.
TEST_F(PvSearchTest, ForcedEvasionIsExtendedOnlyAsHashMove) {
  const char* fen = "7k/8/8/8/8/8/7P/r6K w - - 0 1";  // only Kg2
  const Move h1g2 = make_move_code(H1, G2);
  int child_depth[2];
  for (bool with_hash : {false, true}) {
    PositionPtr pos = search_root(fen);
    if (with_hash) tt_store_lower(pos->state->key, h1g2, 1, -MATE);
    pv_node(pos.get(), -1000, 1000, 4, true);
    EXPECT_EQ(best_move_slot(pos.get()), h1g2);
    make_move_white(pos.get(), h1g2);
    TransEntry* child = find_entry(pos->state->key);
    ASSERT_NE(child, nullptr);
    child_depth[with_hash] = std::max(child->lower_depth, child->upper_depth);
  }
  EXPECT_EQ(child_depth[false], 2);
  EXPECT_GT(child_depth[true], 2);
}

}  // namespace
