// The exclusion search of the singular-move test: the excluded move is never searched, its
// results live under their own table key, draws are still found with the real key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/keys.h"
#include "board/side.h"
#include "board/types.h"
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

int exclusion(Position* pos, int beta, int depth, Move excluded) {
  const bool check = (pos->side_to_move == WHITE ? pos->state->white_king_checkers
                                                 : pos->state->black_king_checkers) != 0;
  if (pos->side_to_move == WHITE)
    return check ? exclusion_search_check_white(pos, beta, depth, excluded)
                 : exclusion_search_white(pos, beta, depth, excluded);
  return check ? exclusion_search_check_black(pos, beta, depth, excluded)
               : exclusion_search_black(pos, beta, depth, excluded);
}

// The key the exclusion search of `excluded` keeps its entries under.
uint64_t exclusion_key(const Position* pos, Move excluded) {
  const PieceCode own_king = pos->side_to_move == WHITE ? WHITE_KING : BLACK_KING;
  const PieceCode enemy_king = own_king ^ 8;
  return pos->state->key ^ zobrist[own_king][move_from(excluded)] ^
         zobrist[enemy_king][move_to(excluded)];
}

Move mirror_move(Move m) { return make_move_code(move_from(m) ^ 56, move_to(m) ^ 56, move_kind(m)); }

uint64_t nodes_of(const Position* pos) { return pos->nodes.load(std::memory_order_relaxed); }

class ExclusionSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tt_allocate(16); }
  void SetUp() override { reset_search_tables(); }
};

// With the only legal move excluded there is nothing to search: a fail low at beta - 1 (no
// stalemate is claimed), or mated at once when in check, whatever the bound; the same
// position searched with its move scores otherwise. Both colours.
TEST_F(ExclusionSearchTest, OnlyLegalMoveExcludedGivesNoScore) {
  const struct {
    const char* fen;
    Move only_move;
    bool in_check;
  } cases[] = {
      {"7k/8/8/8/8/7P/2q5/K7 w - - 0 1", make_move_code(H3, H4), false},
      {"7k/8/8/8/8/7N/PP6/K6r w - - 0 1", make_move_code(H3, G1), true},
  };
  for (const auto& c : cases) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? mirror_fen(c.fen) : c.fen;
      const Move excluded = mirrored ? mirror_move(c.only_move) : c.only_move;
      for (int beta : {-20000, -1100, 0, 500}) {
        SCOPED_TRACE(fen + " beta " + std::to_string(beta));
        reset_search_tables();
        PositionPtr pos = search_position(fen);
        EXPECT_EQ(exclusion(pos.get(), beta, 10, excluded), c.in_check ? -MATE : beta - 1);
      }
      reset_search_tables();
      PositionPtr pos = search_position(fen);
      const int with_move = pos->side_to_move == WHITE
                                ? (c.in_check ? all_search_check_white : all_search_white)(pos.get(), -20000, 10)
                                : (c.in_check ? all_search_check_black : all_search_black)(pos.get(), -20000, 10);
      if (c.in_check) {
        EXPECT_GT(with_move, -MATE) << fen;  // the evasion is searched (and mated later)
      } else {
        EXPECT_GE(with_move, -20000) << fen;
      }
    }
  }
}

// Results go under the exclusion key and only there; an entry of the position itself does not
// end an exclusion search, one under the exclusion key does.
TEST_F(ExclusionSearchTest, TableEntriesLiveUnderTheExclusionKey) {
  const struct {
    const char* fen;
    Move excluded;
  } cases[] = {
      {MIDDLEGAME, make_move_code(E5, F7)},
      {BLACK_IN_CHECK_FEN, make_move_code(C7, C6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    reset_search_tables();
    PositionPtr pos = search_position(c.fen);
    const uint64_t key = pos->state->key, excluded_key = exclusion_key(pos.get(), c.excluded);
    exclusion(pos.get(), 0, 12, c.excluded);
    EXPECT_EQ(find_entry(key), nullptr);
    EXPECT_EQ(deepest_bound(excluded_key), 12);

    for (bool under_exclusion_key : {false, true}) {
      reset_search_tables();
      PositionPtr fresh = search_position(c.fen);
      tt_store_lower(under_exclusion_key ? excluded_key : key, c.excluded, 40, 777);
      const int v = exclusion(fresh.get(), 0, 12, c.excluded);
      EXPECT_EQ(v == 777 && nodes_of(fresh.get()) == 0, under_exclusion_key);
    }
  }
}

// The repetition test reads the real key: a position repeated within the reversible moves is
// a draw for the exclusion search too.
TEST_F(ExclusionSearchTest, RepetitionIsFoundWithTheRealKey) {
  const char* start = START_FEN;
  const Move e2e4 = make_move_code(E2, E4);
  PositionPtr repeated = search_position(start, "g1f3 g8f6 f3g1 f6g8");
  EXPECT_EQ(exclusion_search_white(repeated.get(), 50, 12, e2e4), 0);
  EXPECT_EQ(nodes_of(repeated.get()), 0u);
  PositionPtr fresh = search_position(start);
  EXPECT_NE(exclusion_search_white(fresh.get(), 50, 12, e2e4), 0);
}

// A cut-node of 16 half-plies or more with a hash move runs the singular test: an exclusion
// search of that move at depth - min(depth / 2, 12), which leaves its entry under the
// exclusion key. Shallower nodes do not test.
TEST_F(ExclusionSearchTest, CutNodeRunsSingularTestFromDepth16) {
  const Move hash_move = make_move_code(E5, F7);
  const struct {
    int depth;
    int exclusion_depth;  // 0: no test
  } cases[] = {{14, 0}, {16, 8}, {22, 11}, {30, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    reset_search_tables();
    PositionPtr pos = search_position(MIDDLEGAME);
    const int beta = pos->state->static_eval + 20;  // no null move, no tactical mode
    tt_store_lower(pos->state->key, hash_move, 2, beta - 400);
    cut_search_white(pos.get(), beta, c.depth);
    EXPECT_EQ(deepest_bound(exclusion_key(pos.get(), hash_move)), c.exclusion_depth);
  }
}

}  // namespace
