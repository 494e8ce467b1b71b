// Split points: the result and the stores of a split, splits that find no helper or no free
// split point, and the stop of the other helpers after a fail high.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/types.h"
#include "search/history.h"
#include "search/node_common.h"
#include "smp/smp_fixture.h"

namespace tarvelo {
namespace {

using testing::nodes_of_thread;
using testing::SmpFixture;

constexpr int SPLIT_DEPTH = 16;

class Split : public SmpFixture {
 protected:
  bool offer(int kind, int alpha, int beta, int* result) {
    init_picker(&picker_, STAGE_HASH, 0);
    const int second = kind == SPLIT_PV ? alpha : beta;
    return smp_split(main_, &picker_, SPLIT_DEPTH, beta, second, kind, result);
  }
  MovePicker picker_;
};

void clear_helpers_of(Position* p) {
  for (Position*& h : p->helpers) h = nullptr;
}

// Windows far from the position's score decide the outcome; the split's value and its store
// into the table are then fixed.
TEST_F(Split, ResultAndStoreOfEachKind) {
  struct Case {
    const char* name;
    int kind, alpha, beta;
    int expected;     // result; 0 for "strictly inside the window"
    uint8_t flag;     // flag of the stored entry
    bool best_slot;   // the node's best-move slot holds the move that failed high or raised alpha
  };
  const Case cases[] = {
      {"pv, no move beats alpha", SPLIT_PV, 20000, 20100, 20000, TT_UPPER, false},
      {"pv, a move inside the window", SPLIT_PV, -20000, 20000, 0, TT_EXACT, true},
      {"pv, fail high", SPLIT_PV, -20100, -20000, -20000, TT_LOWER, true},
      {"cut, fail high", SPLIT_CUT, -20000, -20000, -20000, TT_LOWER, true},
      {"cut, fail low", SPLIT_CUT, 20000, 20000, 19999, TT_CUT_UPPER, false},
      {"all, fail high", SPLIT_ALL, -20000, -20000, -20000, TT_ALL_LOWER, true},
      {"all, fail low", SPLIT_ALL, 20000, 20000, 19999, TT_UPPER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(4);
    int result = 0;
    ASSERT_TRUE(offer(c.kind, c.alpha, c.beta, &result));
    if (c.expected == 0) {
      EXPECT_GT(result, c.alpha);
      EXPECT_LT(result, c.beta);
    } else {
      EXPECT_EQ(result, c.expected);
    }
    EXPECT_EQ(best_move_slot(main_) != 0, c.best_slot);
    const TransEntry* e = tt_entry(main_->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(tt_load(e->flags) & c.flag);
    if (c.flag == TT_EXACT) {
      EXPECT_EQ(tt_load(e->lower_value), result);
      EXPECT_NE(tt_load(e->move), 0);
      EXPECT_EQ(tt_load(e->move), best_move_slot(main_));
    } else if (c.flag & (TT_UPPER | TT_CUT_UPPER)) {
      EXPECT_EQ(tt_load(e->upper_value), result);
      EXPECT_EQ(tt_load(e->upper_depth), SPLIT_DEPTH);
    } else {
      EXPECT_EQ(tt_load(e->lower_value), result);
      EXPECT_EQ(tt_load(e->lower_depth), SPLIT_DEPTH);
      EXPECT_EQ(tt_load(e->move), best_move_slot(main_));
    }
    stop_workers();
  }
}

TEST_F(Split, OfferingThreadSearchesAloneWhenEveryOtherSlotIsTaken) {
  start(2);
  {
    LockGuard hold(smp_lock);
    for (Position& s : search_threads[1].slots) s.slot_in_use.store(1);
  }
  int result = 0;
  ASSERT_TRUE(offer(SPLIT_CUT, 20000, 20000, &result));
  EXPECT_EQ(result, 19999);
  EXPECT_EQ(nodes_of_thread(1), 0u);
  EXPECT_GT(nodes_of_thread(0), 0u);
  // The thread is back at its own node, not free for other splits.
  EXPECT_EQ(search_threads[0].work.load(), main_);
}

// The selective depth is the deepest ply of any thread: the plies the helpers reached at a
// split count with the main thread's, and clearing it clears every thread.
TEST_F(Split, HelpersPliesCountInTheSelectiveDepth) {
  start(4);
  smp_clear_deepest_height();
  int result = 0;
  // An open window: every move is searched in full, long enough for the helpers to join.
  ASSERT_TRUE(offer(SPLIT_PV, -20000, 20000, &result));
  auto deepest_of_thread = [](int t) {
    int deepest = 0;
    for (const Position& s : search_threads[t].slots)
      deepest = std::max<int>(deepest, s.deepest_height.load(std::memory_order_relaxed));
    return deepest;
  };
  int helpers_deepest = 0;
  for (int t = 1; t < 4; ++t)
    if (nodes_of_thread(t) > 0) helpers_deepest = std::max(helpers_deepest, deepest_of_thread(t));
  ASSERT_GT(helpers_deepest, 0);
  EXPECT_EQ(smp_deepest_height(), std::max(helpers_deepest, deepest_of_thread(0)));
  // Had the main thread gone no deeper than the root, the helpers' plies would still show.
  for (Position& s : search_threads[0].slots) s.deepest_height.store(0, std::memory_order_relaxed);
  EXPECT_EQ(smp_deepest_height(), helpers_deepest);
  smp_clear_deepest_height();
  EXPECT_EQ(smp_deepest_height(), 0);
}

TEST_F(Split, NoOfferWhileAllSplitPointsAreInUse) {
  start(2);
  {
    LockGuard hold(smp_lock);
    for (SplitPoint& sp : split_points) sp.in_use = true;
  }
  int result = 0;
  EXPECT_FALSE(offer(SPLIT_CUT, 20000, 20000, &result));
  EXPECT_EQ(search_threads[0].work.load(), main_);
  EXPECT_EQ(nodes_of_thread(1), 0u);
  {
    LockGuard hold(smp_lock);
    split_points[split_point_count - 1].in_use = false;  // the last one this search uses
  }
  EXPECT_TRUE(offer(SPLIT_CUT, 20000, 20000, &result));
}

// Above 8 threads every thread brings two split points: with the 16 of a smaller search all
// taken, an offer still finds one.
TEST_F(Split, ManyThreadsBringTwoSplitPointsEach) {
  struct Case {
    int threads, split_points;
  };
  for (const Case c : {Case{2, 16}, Case{8, 16}, Case{12, 24}, Case{MAX_THREADS, 2 * MAX_THREADS}}) {
    SCOPED_TRACE(c.threads);
    start(c.threads);
    EXPECT_EQ(split_point_count, c.split_points);
    stop_workers();
  }
  start(12);
  {
    LockGuard hold(smp_lock);
    for (int i = 0; i < 16; ++i) split_points[i].in_use = true;
  }
  int result = 0;
  EXPECT_TRUE(offer(SPLIT_CUT, 20000, 20000, &result));
  EXPECT_EQ(result, 19999);
}

// The helpers are threads 0..3 of four, and with twelve threads ones numbered 8 and up, which
// the walks over the helper lists must reach as well.
TEST_F(Split, FailHighStopsTheOtherHelpersAndEverythingBelowThem) {
  struct Case {
    int threads;
    int mine, a, b, below_b;  // the helpers' threads; a fails high, below_b helps b's own split
  };
  for (const Case c : {Case{4, 0, 1, 2, 3}, Case{12, 0, 3, 9, 11}, Case{12, 8, 10, 2, 9}}) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", helpers " + std::to_string(c.mine) + " " +
                 std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.below_b));
    start(c.threads);
    SplitPoint* sp = &split_points[0];
    Position *mine, *a, *b, *below_b;
    {
      LockGuard hold(smp_lock);
      sp->in_use = true;
      sp->node_kind = SPLIT_CUT;
      sp->alpha = sp->beta = 100;
      sp->best = 99;
      sp->depth = SPLIT_DEPTH;
      sp->cutoff.store(false);
      mine = claim_slot(c.mine, main_);
      a = claim_slot(c.a, main_);
      b = claim_slot(c.b, main_);
      below_b = claim_slot(c.below_b, b);
      for (Position* h : {mine, a, b}) {
        h->parent = main_;
        h->split_point = sp;
        main_->helpers[h->thread_index] = h;
      }
      below_b->parent = b;
      b->helpers[c.below_b] = below_b;
    }
    const Move quiet = make_move_code(E5, D3);
    const uint16_t history_before = history_entry(a, quiet);

    split_fail_high(sp, a, quiet);
    EXPECT_TRUE(sp->cutoff.load());
    EXPECT_EQ(sp->best, 100);
    EXPECT_EQ(sp->cutoff_move, quiet);
    for (Position* stopped : {mine, b, below_b}) EXPECT_TRUE(stop_requested(stopped)) << stopped->thread_index;
    EXPECT_FALSE(stop_requested(a));
    EXPECT_FALSE(stop_requested(main_));
    EXPECT_GT(history_entry(a, quiet), history_before);
    const TransEntry* e = tt_entry(main_->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(tt_load(e->flags) & TT_LOWER);
    EXPECT_EQ(tt_load(e->lower_value), 100);
    EXPECT_EQ(tt_load(e->move), quiet);

    // A later fail high of a stopped helper changes nothing.
    split_fail_high(sp, b, make_move_code(C3, B1));
    EXPECT_EQ(sp->cutoff_move, quiet);
    {
      LockGuard hold(smp_lock);
      clear_helpers_of(main_);
      clear_helpers_of(b);
    }
    stop_workers();
  }
}

}  // namespace
}  // namespace tarvelo
