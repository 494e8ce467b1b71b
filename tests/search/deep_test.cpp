// Cut-node and all-node searches: table trust by node kind, the null move's store, tactical
// mode versus stalemate, mate in check, and what a fixed-depth search finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/types.h"
#include "frontend/notation.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/tt.h"
#include "support/fen_position.h"
#include "support/search_setup.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::testing::deepest_bound;
using tarvelo::testing::find_entry;
using tarvelo::testing::mirror_fen;
using tarvelo::testing::PositionPtr;
using tarvelo::testing::reset_search_tables;
using tarvelo::testing::search_position;

namespace {

const char* const MIDDLEGAME = KIWIPETE_FEN;
const char* const STALEMATE = "k7/8/1Q6/8/8/8/8/7K b - - 0 1";      // Black to move, no move
const char* const WHITE_FAR_AHEAD = "4k3/8/8/8/8/8/3Q4/3RK3 w - - 0 1";

using Node = int (*)(Position*, int, int);

// The node of that kind for the side to move.
Node cut_node(const Position* pos) { return pos->side_to_move == WHITE ? cut_search_white : cut_search_black; }
Node all_node(const Position* pos) { return pos->side_to_move == WHITE ? all_search_white : all_search_black; }
Node cut_check_node(const Position* pos) {
  return pos->side_to_move == WHITE ? cut_search_check_white : cut_search_check_black;
}
Node all_check_node(const Position* pos) {
  return pos->side_to_move == WHITE ? all_search_check_white : all_search_check_black;
}

Move mirror_move(Move m) {
  return m == 0 ? 0 : make_move_code(move_from(m) ^ 56, move_to(m) ^ 56, move_kind(m));
}

uint64_t nodes_of(const Position* pos) { return pos->nodes.load(std::memory_order_relaxed); }

class DeepSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tt_allocate(16); }
  void SetUp() override { reset_search_tables(); }
};

// A bound in the table ends the node without a move made, unless the node kind distrusts
// the mark of the kind that stored it.
TEST_F(DeepSearchTest, NodeKindsTrustOnlyTheirBounds) {
  enum Store { LOWER, ALL_LOWER, UPPER, CUT_UPPER };
  const struct {
    const char* fen;
    Node (*node)(const Position*);
    Store store;
    bool cuts;
    const char* what;
  } cases[] = {
      {MIDDLEGAME, cut_node, LOWER, true, "cut-node, plain lower bound"},
      {MIDDLEGAME, cut_node, ALL_LOWER, false, "cut-node, lower bound of an all-node"},
      {MIDDLEGAME, cut_node, CUT_UPPER, true, "cut-node, its own upper bound"},
      {MIDDLEGAME, all_node, UPPER, true, "all-node, plain upper bound"},
      {MIDDLEGAME, all_node, CUT_UPPER, false, "all-node, upper bound of a cut-node"},
      {MIDDLEGAME, all_node, ALL_LOWER, true, "all-node, its own lower bound"},
      {BLACK_IN_CHECK_FEN, cut_check_node, ALL_LOWER, false, "cut-node in check, all-node lower bound"},
      {BLACK_IN_CHECK_FEN, cut_check_node, UPPER, true, "cut-node in check, upper bound"},
      {BLACK_IN_CHECK_FEN, all_check_node, CUT_UPPER, false, "all-node in check, cut-node upper bound"},
      {BLACK_IN_CHECK_FEN, all_check_node, ALL_LOWER, true, "all-node in check, lower bound"},
  };
  constexpr int BETA = 0, DEPTH = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_search_tables();
    PositionPtr pos = search_position(c.fen);
    const uint64_t key = pos->state->key;
    const int stored = c.store == LOWER || c.store == ALL_LOWER ? BETA + 777 : BETA - 777;
    switch (c.store) {
      case LOWER: tt_store_lower(key, 0, 40, stored); break;
      case ALL_LOWER: tt_store_all_lower(pos.get(), 0, 40, stored); break;
      case UPPER: tt_store_upper(key, 40, stored); break;
      case CUT_UPPER: tt_store_cut_upper(pos.get(), 40, stored); break;
    }
    const int v = c.node(pos.get())(pos.get(), BETA, DEPTH);
    if (c.cuts) {
      EXPECT_EQ(v, stored);
      EXPECT_EQ(nodes_of(pos.get()), 0u);
    } else {
      EXPECT_NE(v, stored);
      EXPECT_GT(nodes_of(pos.get()), 0u);
    }
  }
}

// A lower bound without a move may come from a null-move fail high, which proves nothing for
// a side that may not pass (here: the side with only king and pawns, against a rook); with a
// move it is trusted, and so it is for a side that may pass.
TEST_F(DeepSearchTest, MovelessLowerBoundNeedsNullMovePermission) {
  const char* const white_may_not_pass = "r3k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1";
  const char* const black_may_not_pass = "4k3/4p3/8/8/8/8/4P3/R3K3 b - - 0 1";
  const struct {
    const char* fen;
    Move stored_move;
    bool cuts;
  } cases[] = {
      {white_may_not_pass, 0, false},
      {black_may_not_pass, 0, false},
      {white_may_not_pass, make_move_code(E2, E3), true},
      {black_may_not_pass, make_move_code(E7, E6), true},
      {MIDDLEGAME, 0, true},
  };
  for (const auto& c : cases) {
    for (Node (*node)(const Position*) : {cut_node, all_node}) {
      SCOPED_TRACE(std::string(c.fen) + (c.stored_move ? " with move" : " without move"));
      reset_search_tables();
      PositionPtr pos = search_position(c.fen);
      tt_store_lower(pos->state->key, c.stored_move, 40, 500);
      const int v = node(pos.get())(pos.get(), 0, 12);
      EXPECT_EQ(v == 500 && nodes_of(pos.get()) == 0, c.cuts) << "value " << v;
    }
  }
}

// A null-move fail high is stored (without a move, with the node kind's mark) only when the
// table had no move for the node.
TEST_F(DeepSearchTest, NullMoveFailHighStoresOnlyWithoutHashMove) {
  const Move d2d3 = make_move_code(D2, D3);
  for (Node (*node)(const Position*) : {cut_node, all_node}) {
    const uint8_t mark = node == cut_node ? TT_LOWER : TT_LOWER | TT_ALL_LOWER;
    for (bool with_hash_move : {false, true}) {
      SCOPED_TRACE(std::string(node == cut_node ? "cut-node" : "all-node") +
                   (with_hash_move ? " with hash move" : " without"));
      reset_search_tables();
      PositionPtr pos = search_position(WHITE_FAR_AHEAD);
      const uint64_t key = pos->state->key;
      // Too shallow to end the node, but it gives the hash move.
      if (with_hash_move) tt_store_lower(key, d2d3, 1, -500);
      EXPECT_GE(node(pos.get())(pos.get(), 0, 10), 0);
      const TransEntry* e = find_entry(key);
      if (with_hash_move) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lower_depth, 1);
        EXPECT_EQ(e->move, d2d3);
      } else {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lower_depth, 10);
        EXPECT_EQ(e->move, 0);
        EXPECT_EQ(e->flags, mark);
      }
    }
  }
}

// With nothing legal a full-mode node is stalemate (0); in tactical mode (eval far below
// beta) only captures and checks were generated, so it fails low with beta - 1. Both colours.
TEST_F(DeepSearchTest, TacticalModeClaimsNoStalemate) {
  const struct {
    Node (*node)(const Position*);
    int beta;
    int expected;
  } cases[] = {
      {cut_node, 300, 299},  // beta - eval >= 48 * 8 - 240
      {all_node, 300, 299},  // beta - eval >= 48 * 8 - 192
      {cut_node, -100, 0},
      {all_node, -100, 0},
  };
  for (const std::string& fen : {std::string(STALEMATE), mirror_fen(STALEMATE)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(fen + " beta " + std::to_string(c.beta));
      PositionPtr pos = search_position(fen);
      ASSERT_EQ(pos->state->static_eval, 0);
      EXPECT_EQ(c.node(pos.get())(pos.get(), c.beta, 8), c.expected);
    }
  }
}

// Mated at height h: h - 30000, stored as an upper bound (the cut-node's with its mark) at a
// depth of at least 1.
TEST_F(DeepSearchTest, MateInCheckIsStoredAsUpperBound) {
  const struct {
    Node (*node)(const Position*);
    int depth;
    uint8_t flags;
  } cases[] = {
      {cut_check_node, 9, TT_UPPER | TT_CUT_UPPER},
      {cut_check_node, 0, TT_UPPER | TT_CUT_UPPER},
      {all_check_node, 9, TT_UPPER},
      {all_check_node, -3, TT_UPPER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    reset_search_tables();
    PositionPtr pos = search_position(START_FEN, "f2f3 e7e5 g2g4 d8h4");
    ASSERT_EQ(pos->height, 4);
    EXPECT_EQ(c.node(pos.get())(pos.get(), -100, c.depth), 4 - MATE);
    const TransEntry* e = find_entry(pos->state->key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->upper_value, 4 - MATE);
    EXPECT_EQ(e->upper_depth, std::max(c.depth, 1));
    EXPECT_EQ(e->lower_depth, 0);
    EXPECT_EQ(e->flags, c.flags);
  }
}

// Depth of the child a first (hash) move is searched with, read from the child's own table
// entry: a check is extended by half a ply in both kinds, a quiet move is not. Both colours.
TEST_F(DeepSearchTest, ChildDepthOfCheckingAndQuietMoves) {
  const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const struct {
    Node (*node)(const Position*);
    Move move;
    int child_depth;
  } cases[] = {
      {cut_node, make_move_code(C4, F7), 11},  // Bxf7+
      {all_node, make_move_code(C4, F7), 11},
      {cut_node, make_move_code(D2, D3), 10},
      {all_node, make_move_code(D2, D3), 10},
  };
  for (bool mirrored : {false, true}) {
    const std::string position = mirrored ? mirror_fen(fen) : fen;
    for (const auto& c : cases) {
      const Move move = mirrored ? mirror_move(c.move) : c.move;
      char text[8];
      SCOPED_TRACE(position + " " + move_to_text(move, text));
      reset_search_tables();
      PositionPtr pos = search_position(position);
      const int beta = pos->state->static_eval + 10;  // no null move, no tactical mode
      tt_store_lower(pos->state->key, move, 2, beta - 500);
      c.node(pos.get())(pos.get(), beta, 12);
      EXPECT_EQ(deepest_bound(search_position(position, text)->state->key), c.child_depth);
    }
  }
}

// Entry rules every kind shares: bounds beyond the mate scores are clamped, a stopped thread
// and the fifty-move rule give 0, and none of them touches the table.
TEST_F(DeepSearchTest, PrologueRules) {
  const Node nodes[] = {cut_search_white, all_search_white};
  for (Node node : nodes) {
    PositionPtr pos = search_position(MIDDLEGAME);
    EXPECT_EQ(node(pos.get(), 30500, 10), 29999);
    EXPECT_EQ(node(pos.get(), -30500, 10), -29999);
    pos->stop_flag.store(1);
    EXPECT_EQ(node(pos.get(), 0, 10), 0);
    pos->stop_flag.store(0);
    PositionPtr late = search_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 100 80");
    EXPECT_EQ(node(late.get(), 0, 10), 0);
    EXPECT_EQ(nodes_of(pos.get()) + nodes_of(late.get()), 0u);
    EXPECT_EQ(find_entry(pos->state->key), nullptr);
  }
}

struct FoundCase {
  const char* fen;
  int depth;
  int reached;  // the search reaches this bound ...
  int missed;   // ... and fails low at this one
  Move move;    // the first move of the line found (0: several)
};

// A fixed-depth zero-window search proves a mate in two (29997: mated at height 3) and
// wins a hanging queen, for either colour to move, with mirrored results.
TEST_F(DeepSearchTest, FindsMateInTwoAndWinningCapture) {
  const FoundCase cases[] = {
      {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 20, MATE - 3, MATE - 2, 0},
      {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 8, 300, 1500, make_move_code(D2, D5)},
  };
  for (const FoundCase& c : cases) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? mirror_fen(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      for (Node (*kind)(const Position*) : {cut_node, all_node}) {
        reset_search_tables();
        PositionPtr pos = search_position(fen);
        EXPECT_GE(kind(pos.get())(pos.get(), c.reached, c.depth), c.reached);
        if (c.move != 0) {
          EXPECT_EQ(best_move_slot(pos.get()), mirrored ? mirror_move(c.move) : c.move);
        }
        reset_search_tables();
        EXPECT_LT(kind(pos.get())(pos.get(), c.missed, c.depth), c.missed);
      }
    }
  }
}

// One thread, same input, same tables: the same value and node count. (A mirrored position is
// no check here: quiet moves of equal history are ordered by move code, which mirroring
// changes, and with it what late-move reductions cut.)
TEST_F(DeepSearchTest, SearchIsDeterministic) {
  struct Run {
    int value;
    uint64_t nodes;
  };
  auto run = [](const std::string& fen, Node (*kind)(const Position*), int beta) {
    reset_search_tables();
    PositionPtr pos = search_position(fen);
    int v = kind(pos.get())(pos.get(), beta, 20);
    return Run{v, nodes_of(pos.get())};
  };
  for (Node (*kind)(const Position*) : {cut_node, all_node}) {
    for (int beta : {-40, 0, 40}) {
      const Run first = run(MIDDLEGAME, kind, beta);
      const Run second = run(MIDDLEGAME, kind, beta);
      EXPECT_EQ(first.value, second.value);
      EXPECT_EQ(first.nodes, second.nodes);
      EXPECT_GT(first.nodes, 1000u);
    }
  }
}

}  // namespace
