#include <gtest/gtest.h>

#include <string>

#include "board/make_move.h"
#include "board/position.h"
#include "frontend/notation.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/tt.h"
#include "support/mirror.h"
#include "support/search_root.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::testing::PositionPtr;
using tarvelo::testing::find_entry;
using tarvelo::testing::reset_search_tables;
using tarvelo::testing::search_root;

namespace {

std::string text(Move m) {
  char buffer[8];
  return move_to_text(m, buffer);
}

int eval_of(const Position* pos) { return pos->state->static_eval; }

int run_qsearch(Position* pos, int beta) {
  return pos->side_to_move == WHITE ? qsearch<WHITE>(pos, beta, 0) : qsearch<BLACK>(pos, beta, 0);
}

// A rook takes a hanging rook; a rook does not take a knight a pawn defends.
TEST(Qsearch, ResolvesCapturesByExchangeForBothColours) {
  struct Case {
    const char* fen;
    int beta_above_eval;
    const char* fail_high_move;  // nullptr: the stand-pat bound eval + 5 comes back
  } cases[] = {
      {"k7/8/8/3r4/8/8/8/3RK3 w - - 0 1", 300, "d1d5"},
      {"7k/6pp/4p3/3n4/8/8/8/3RK3 w - - 0 1", 100, nullptr},
  };
  for (const Case& c : cases) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? test::mirror_fen(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      PositionPtr pos = search_root(fen);
      const int eval = eval_of(pos.get());
      const int beta = eval + c.beta_above_eval;
      const int v = run_qsearch(pos.get(), beta);
      const TransEntry* e = find_entry(pos->state->key);
      ASSERT_NE(e, nullptr);
      if (c.fail_high_move != nullptr) {
        EXPECT_GE(v, beta);
        EXPECT_EQ(e->lower_depth, 1);
        EXPECT_EQ(e->lower_value, v);
        const std::string expected = mirrored ? test::mirror_move_text(c.fail_high_move) : c.fail_high_move;
        EXPECT_EQ(text(e->move), expected);
      } else {
        EXPECT_EQ(v, eval + 5);
        EXPECT_EQ(pos->nodes, 0u);  // the losing capture was not even tried
        EXPECT_EQ(e->upper_depth, 1);
        EXPECT_EQ(e->upper_value, v);
      }
    }
  }
}

TEST(Qsearch, StandsPatAtEvalPlusFiveWithoutStoring) {
  PositionPtr pos = search_root(LONE_PAWN_FEN);
  const int eval = eval_of(pos.get());
  const uint64_t nodes = pos->nodes;
  EXPECT_EQ(qsearch<WHITE>(pos.get(), eval + 5, 0), eval + 5);
  EXPECT_EQ(find_entry(pos->state->key), nullptr);
  EXPECT_EQ(pos->nodes, nodes);
  // One more and the bound is no longer reached: the node searches and stores its bound.
  EXPECT_LT(qsearch<WHITE>(pos.get(), eval + 6, 0), eval + 6);
  const TransEntry* e = find_entry(pos->state->key);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->upper_depth, 1);
}

// The results of the in-check forms at height 3.
TEST(QsearchInCheck, MateScoresAndPrunedEvasions) {
  struct Case {
    const char* name;
    const char* fen;
    int beta;  // absolute, or relative to eval when `relative`
    bool relative;
    int expected;  // absolute, or relative to eval / to beta as told below
    enum { ABSOLUTE, EVAL_PLUS, BETA_MINUS_ONE } kind;
  };
  // Mated by a rook on the back rank; a bishop can only interpose where the rook takes it.
  const char* mated = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
  const char* interpose = "R6k/6pp/8/4b3/8/8/8/6K1 b - - 0 1";
  const Case cases[] = {
      {"mated", mated, -29000, false, 3 - MATE, Case::ABSOLUTE},
      {"mated, bound just above the stand-pat", mated, 10, true, 3 - MATE, Case::ABSOLUTE},
      {"losing interposition pruned", interpose, -400, false, 0, Case::BETA_MINUS_ONE},
      {"only captures, none", interpose, 100, true, 10, Case::EVAL_PLUS},
      {"only captures of pieces, none", interpose, 300, true, 210, Case::EVAL_PLUS},
  };
  for (const Case& c : cases) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? test::mirror_fen(c.fen) : c.fen;
      SCOPED_TRACE(std::string(c.name) + ": " + fen);
      PositionPtr pos = search_root(fen);
      pos->height = 3;
      const int eval = eval_of(pos.get());
      const int beta = c.relative ? eval + c.beta : c.beta;
      const int expected = c.kind == Case::ABSOLUTE   ? c.expected
                           : c.kind == Case::EVAL_PLUS ? eval + c.expected
                                                       : beta - 1;
      const bool white = pos->side_to_move == WHITE;
      EXPECT_EQ(white ? qsearch_check<WHITE>(pos.get(), beta, 0) : qsearch_check<BLACK>(pos.get(), beta, 0),
                expected);
      if (c.kind != Case::EVAL_PLUS) {
        reset_search_tables();
        EXPECT_EQ(white ? shallow_search_check<WHITE>(pos.get(), beta, 1)
                        : shallow_search_check<BLACK>(pos.get(), beta, 1),
                  expected);
      }
      if (c.kind == Case::ABSOLUTE) {
        reset_search_tables();
        EXPECT_EQ(white ? pv_qsearch_check<WHITE>(pos.get(), beta - 1, beta, 1)
                        : pv_qsearch_check<BLACK>(pos.get(), beta - 1, beta, 1),
                  expected);
      }
    }
  }
}

// Draws come before the table and before the stand-pat; only the shallow search's hopeless
// test comes earlier.
TEST(QsearchDraws, RepetitionAndFiftyMovesScoreZero) {
  enum Routine { QSEARCH, QSEARCH_CHECK, PV_QSEARCH, PV_QSEARCH_CHECK, SHALLOW, SHALLOW_CHECK };
  struct Case {
    const char* name;
    const char* fen;
    const char* moves;
    Routine routine;
    int beta;
    int expected;
  };
  // Kings out and back: the same position again, 4 plies later.
  const char* pawn_ending = LONE_PAWN_FEN;
  const char* back_and_forth = "e1d1 e8d8 d1e1 d8e8";
  const char* fifty = "4k3/8/8/8/8/8/4P3/4K3 w - - 100 80";
  const char* fifty_in_check = "k7/8/8/8/4r3/8/8/4K3 w - - 100 80";
  const Case cases[] = {
      {"repetition", pawn_ending, back_and_forth, QSEARCH, -50, 0},
      {"repetition", pawn_ending, back_and_forth, PV_QSEARCH, -50, 0},
      {"repetition", pawn_ending, back_and_forth, SHALLOW, -50, 0},
      {"fifty moves", fifty, "", QSEARCH, -50, 0},
      {"fifty moves", fifty, "", PV_QSEARCH, -50, 0},
      {"fifty moves", fifty, "", SHALLOW, 100, 0},
      {"fifty moves in check", fifty_in_check, "", QSEARCH_CHECK, -400, 0},
      {"fifty moves in check", fifty_in_check, "", PV_QSEARCH_CHECK, -400, 0},
      {"fifty moves in check", fifty_in_check, "", SHALLOW_CHECK, -400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", routine " + std::to_string(c.routine));
    PositionPtr pos = search_root(c.fen, c.moves);
    ASSERT_EQ(pos->side_to_move, WHITE);
    Position* p = pos.get();
    auto run = [&]() {
      switch (c.routine) {
        case QSEARCH: return qsearch<WHITE>(p, c.beta, 0);
        case QSEARCH_CHECK: return qsearch_check<WHITE>(p, c.beta, 0);
        case PV_QSEARCH: return pv_qsearch<WHITE>(p, c.beta - 1, c.beta, 1);
        case PV_QSEARCH_CHECK: return pv_qsearch_check<WHITE>(p, c.beta - 1, c.beta, 1);
        case SHALLOW: return shallow_search<WHITE>(p, c.beta, 4);
        case SHALLOW_CHECK: return shallow_search_check<WHITE>(p, c.beta, 4);
      }
      return -1;
    };
    // A bound in the table that would decide the node is not even looked at.
    tt_store_lower(pos->state->key, 0, 20, 5000);
    EXPECT_EQ(run(), c.expected);
    // The same position without the draw scores otherwise, so the case proves something.
    if (c.expected == 0) {
      pos->state->rule50 = 0;
      reset_search_tables();
      EXPECT_NE(run(), 0);
    }
  }
  // A hopeless bound is answered before the draw is even looked for.
  PositionPtr pos = search_root(pawn_ending, back_and_forth);
  const int beta = pos->state->static_eval + 1126;
  EXPECT_EQ(shallow_search<WHITE>(pos.get(), beta, 4), beta - 1);
}

TEST(QsearchGuard, FullStackReturnsTheStaticEvaluation) {
  PositionPtr pos = search_root("k7/8/8/3r4/8/8/8/3RK3 w - - 0 1");
  pos->height = MAX_SEARCH_HEIGHT;
  const int eval = eval_of(pos.get());
  EXPECT_EQ(qsearch<WHITE>(pos.get(), eval + 300, 0), eval);
  EXPECT_EQ(pv_qsearch<WHITE>(pos.get(), eval + 299, eval + 300, 1), eval);
  EXPECT_EQ(shallow_search<WHITE>(pos.get(), eval + 300, 4), eval);
  EXPECT_EQ(pos->nodes, 0u);
}

// The key of the position after a move, without searching it.
uint64_t key_after(Position* pos, Move m) {
  make_move<WHITE>(pos, m);
  uint64_t key = pos->state->key;
  unmake_move<WHITE>(pos, m);
  return key;
}

TEST(PvQsearch, LosingCapturesOnlyAtDepthOne) {
  const Move rook_takes_knight = make_move_code(D1, D5);
  for (int depth : {1, 0}) {
    SCOPED_TRACE(depth);
    PositionPtr pos = search_root("7k/6pp/4p3/3n4/8/8/8/3RK3 w - - 0 1");
    const int eval = eval_of(pos.get());
    pv_qsearch<WHITE>(pos.get(), eval + 20, eval + 100, depth);
    EXPECT_EQ(find_entry(key_after(pos.get(), rook_takes_knight)) != nullptr, depth == 1);
  }
}

TEST(PvQsearch, StoresAnExactScoreInsideTheWindow) {
  PositionPtr pos = search_root("k7/8/8/3r4/8/8/8/3RK3 w - - 0 1");
  const int eval = eval_of(pos.get());
  const int v = pv_qsearch<WHITE>(pos.get(), eval, eval + 2000, 1);
  EXPECT_GT(v, eval + 300);
  EXPECT_LT(v, eval + 2000);
  const TransEntry* e = find_entry(pos->state->key);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flags & TT_EXACT);
  EXPECT_EQ(e->lower_value, v);
  EXPECT_EQ(text(e->move), "d1d5");
  // A second probe returns the exact score at once, even inside the window.
  const uint64_t nodes = pos->nodes;
  EXPECT_EQ(pv_qsearch<WHITE>(pos.get(), v - 10, v + 10, 1), v);
  EXPECT_EQ(pos->nodes, nodes);
}

}  // namespace
