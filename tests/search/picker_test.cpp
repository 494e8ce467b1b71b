#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/side.h"
#include "frontend/notation.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "search/history.h"
#include "search/picker.h"
#include "support/search_root.h"

using namespace tarvelo;
using tarvelo::testing::PositionPtr;
using tarvelo::testing::search_root;

namespace {

// Knight takes a rook (a winning capture); the queen takes the same rook and the knight a
// pawn, both losing to a pawn's recapture; quiet moves of queen, knight and king.
const char* const CAPTURES_AND_QUIETS = "4k3/8/2p5/1p1r4/8/2N5/8/3QK3 w - - 0 1";
// White has no move at all.
const char* const NO_MOVES = "k7/8/8/8/8/8/2q5/K7 w - - 0 1";

std::string text(uint32_t entry) {
  char buffer[8];
  return move_to_text(static_cast<Move>(entry & MOVE_MASK), buffer);
}

Move code(const char* move_text) {
  return make_move_code(make_square(move_text[0] - 'a', move_text[1] - '1'),
                        make_square(move_text[2] - 'a', move_text[3] - '1'));
}

struct Pick {
  std::string move;
  int stage;  // the picker's stage after handing it out
  MoveEntry entry;
};

// Every entry of a White picker, with the stage it left the picker in; `final_stage` gets the
// stage after the 0.
std::vector<Pick> drain(Position* pos, MovePicker* picker, int* final_stage) {
  std::vector<Pick> picks;
  for (MoveEntry e; (e = next_move<WHITE>(pos, picker)) != 0;) picks.push_back({text(e), picker->stage, e});
  *final_stage = picker->stage;
  return picks;
}

std::vector<std::string> moves_of(const std::vector<Pick>& picks) {
  std::vector<std::string> moves;
  for (const Pick& p : picks) moves.push_back(p.move);
  return moves;
}

// All captures and quiet moves of White, as the generators produce them.
std::multiset<std::string> generated_moves(Position* pos) {
  MoveEntry list[MOVE_LIST_SIZE];
  std::multiset<std::string> moves;
  for (MoveEntry* e = list, *end = generate_captures<WHITE>(pos, list, pieces_of<BLACK>(pos)); e < end; ++e)
    moves.insert(text(*e));
  for (MoveEntry* e = list, *end = generate_quiet_moves<WHITE>(pos, list); e < end; ++e) moves.insert(text(*e));
  return moves;
}

TEST(Picker, FullModeHandsOutEveryMoveOnceInStageOrder) {
  struct Case {
    const char* name;
    const char* hash;
    const char* killer1;
    const char* killer2;
    std::vector<std::string> first;  // in this order, before the quiet moves
    std::vector<std::string> last;   // the bad captures, after the quiet moves
  };
  const Case cases[] = {
      {"capture as hash move", "c3d5", "d1d2", "e1f1", {"c3d5", "d1d2", "e1f1"}, {"d1d5", "c3b5"}},
      {"losing capture as hash move", "d1d5", "d1d2", "e1f1", {"d1d5", "c3d5", "d1d2", "e1f1"}, {"c3b5"}},
      {"quiet hash move that is also killer 2", "e1f1", "d1d2", "e1f1", {"e1f1", "c3d5", "d1d2"}, {"d1d5", "c3b5"}},
      {"killer 1 equal to the hash move", "d1d2", "d1d2", "", {"d1d2", "c3d5"}, {"d1d5", "c3b5"}},
      {"killer on an occupied square", "", "d1d5", "e1f1", {"c3d5", "e1f1"}, {"d1d5", "c3b5"}},
      {"killers not possible here", "", "b1b2", "d1d7", {"c3d5"}, {"d1d5", "c3b5"}},
      {"hash move not possible here", "d1d7", "", "", {"c3d5"}, {"d1d5", "c3b5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionPtr pos = search_root(CAPTURES_AND_QUIETS);
    PlyState* s = pos->state;
    s->killer1 = *c.killer1 ? code(c.killer1) : 0;
    s->killer2 = *c.killer2 ? code(c.killer2) : 0;
    MovePicker picker;
    init_picker(&picker, STAGE_HASH, *c.hash ? code(c.hash) : 0);
    int final_stage;
    std::vector<Pick> picks = drain(pos.get(), &picker, &final_stage);
    EXPECT_EQ(final_stage, STAGE_BAD_CAPTURES);

    const std::vector<std::string> moves = moves_of(picks);
    EXPECT_EQ(std::multiset<std::string>(moves.begin(), moves.end()), generated_moves(pos.get()));
    ASSERT_GE(moves.size(), c.first.size() + c.last.size());
    EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + c.first.size()), c.first);
    EXPECT_EQ(std::vector<std::string>(moves.end() - c.last.size(), moves.end()), c.last);
    for (size_t i = moves.size() - c.last.size(); i < moves.size(); ++i)
      EXPECT_EQ(picks[i].stage, STAGE_BAD_CAPTURES) << moves[i];
    // In between, the quiet moves by descending entry (history, then check mark and move).
    for (size_t i = c.first.size() + 1; i < moves.size() - c.last.size(); ++i) {
      EXPECT_EQ(picks[i].stage, STAGE_QUIETS);
      EXPECT_GT(picks[i - 1].entry, picks[i].entry) << moves[i];
    }
  }
}

TEST(Picker, QuietMovesFollowTheHistory) {
  PositionPtr pos = search_root(CAPTURES_AND_QUIETS);
  history_table[0][WHITE_KING][F2] = 0x9000;
  history_table[0][WHITE_KNIGHT][A4] = 0x8000;
  MovePicker picker;
  init_picker(&picker, STAGE_HASH, 0);
  int final_stage;
  std::vector<std::string> moves = moves_of(drain(pos.get(), &picker, &final_stage));
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[1], "e1f2");  // after the one good capture
  EXPECT_EQ(moves[2], "c3a4");
}

// Tactical mode without pawn targets: the pawn capture that gives check still comes, among
// the checks.
TEST(Picker, TacticalModeFindsCheckingPawnCaptureAmongChecks) {
  PositionPtr pos = search_root("8/8/5k2/4p3/3P4/8/8/4K3 w - - 0 1");
  MovePicker picker;
  init_picker(&picker, STAGE_TACTICAL_HASH, 0, pieces_of<BLACK>(pos.get()) & ~piece_set<BLACK>(pos.get(), WHITE_PAWN));
  int final_stage;
  std::vector<Pick> picks = drain(pos.get(), &picker, &final_stage);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].move, "d4e5");
  EXPECT_EQ(picks[0].stage, STAGE_TACTICAL_CHECKS);
  EXPECT_EQ(final_stage, STAGE_TACTICAL_CHECKS);
}

TEST(Picker, GainModeTakesOnlyQuietMovesThatGainEnough) {
  PositionPtr pos = search_root(CAPTURES_AND_QUIETS);
  gain_table[0][WHITE_KING][code("e1f2") & 0xFFF] = 30;
  gain_table[0][WHITE_QUEEN][code("d1c2") & 0xFFF] = 20;
  gain_table[0][WHITE_QUEEN][code("d1d3") & 0xFFF] = 19;
  MovePicker picker;
  init_picker(&picker, STAGE_GAIN_HASH, 0);
  picker.quiet_gain_threshold = 20;
  int final_stage;
  std::vector<Pick> picks = drain(pos.get(), &picker, &final_stage);
  std::vector<std::string> quiet;
  for (const Pick& p : picks)
    if (p.stage == STAGE_GAIN_QUIETS) quiet.push_back(p.move);
  EXPECT_EQ(quiet, (std::vector<std::string>{"e1f2", "d1c2"}));
  EXPECT_EQ(final_stage, STAGE_GAIN_QUIETS);
  // Captures come first, best first, with no exchange test.
  EXPECT_EQ(picks[0].move, "c3d5");
  EXPECT_EQ(picks[1].move, "d1d5");
}

TEST(Picker, EmptyPositionExhaustsAtTheLastStageOfEachMode) {
  const struct {
    int start;
    int end;
  } modes[] = {{STAGE_HASH, STAGE_BAD_CAPTURES}, {STAGE_TACTICAL_HASH, STAGE_TACTICAL_CHECKS},
               {STAGE_GAIN_HASH, STAGE_GAIN_QUIETS}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.start);
    PositionPtr pos = search_root(NO_MOVES);
    pos->state->killer1 = code("b1b2");  // neither is possible here
    MovePicker picker;
    init_picker(&picker, mode.start, code("a1a3"), pieces_of<BLACK>(pos.get()));
    EXPECT_EQ(next_move<WHITE>(pos.get(), &picker), 0u);
    EXPECT_EQ(picker.stage, mode.end);
  }
  MovePicker done;
  init_picker(&done, STAGE_DONE, 0);
  PositionPtr pos = search_root(CAPTURES_AND_QUIETS);
  EXPECT_EQ(next_move<WHITE>(pos.get(), &done), 0u);
}

TEST(Picker, SortQuietMovesRemovesTheGivenMovesAndSortsDescending) {
  MoveEntry list[] = {0x10000005, 0x30000001, 0x20000002, 0x30008003, 0x10000004, 0};
  sort_quiet_moves(list, list + 5, 2, 4, 7);
  const MoveEntry expected[] = {0x30008003, 0x30000001, 0x10000005, 0, 0, 0};
  EXPECT_TRUE(std::equal(list, list + 6, expected));
  // Trailing removed entries leave the list ended right after the kept ones.
  MoveEntry tail[] = {0x10000001, 0x20000002, 0x30000003, 0};
  sort_quiet_moves(tail, tail + 3, 3, 1, 0);
  const MoveEntry expected_tail[] = {0x20000002, 0, 0, 0};
  EXPECT_TRUE(std::equal(tail, tail + 4, expected_tail));
}

TEST(Picker, EvasionsPutThePossibleHashMoveFirstOnce) {
  // The rook checks on the e-file; the knight can interpose on e2 and e4.
  PositionPtr pos = search_root("4k3/4r3/8/8/8/2N5/8/R3K3 w - - 0 1");
  pos->state->killer1 = code("c3e2");
  for (const char* hash : {"c3e4", "b1b2"}) {
    SCOPED_TRACE(hash);
    MoveEntry list[MOVE_LIST_SIZE];
    const int count = prepare_evasions<WHITE>(pos.get(), list, code(hash), EvasionKeys::HISTORY);
    std::vector<std::string> moves;
    for (MoveEntry* p = list; *p != 0; ++p) moves.push_back(text(*p));
    const bool possible = std::string(hash) == "c3e4";
    EXPECT_EQ(moves.front() == hash, possible);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), hash), possible ? 1 : 0);
    EXPECT_EQ(static_cast<int>(moves.size()), count);
    const int first_generated = possible ? 1 : 0;
    EXPECT_EQ(moves[first_generated], "c3e2");  // killer 1 above the king moves
    for (size_t i = first_generated + 1; i < moves.size(); ++i) EXPECT_GT(list[i - 1], list[i]);
  }
}

TEST(History, RewardAndPenaltyStayWithinBounds) {
  PositionPtr pos = search_root(CAPTURES_AND_QUIETS);
  const Move m = code("d1d2");
  for (uint16_t start : {uint16_t{0}, uint16_t{1}, HISTORY_INITIAL, uint16_t{0xFEFF}, uint16_t{0xFF00}}) {
    for (int depth : {1, 2, 17, 255}) {
      history_entry(pos.get(), m) = start;
      for (int i = 0; i < 50; ++i) history_raise(pos.get(), m, depth);
      EXPECT_LE(history_entry(pos.get(), m), HISTORY_MAX) << start << " " << depth;
      EXPECT_GE(history_entry(pos.get(), m), start);
      const uint16_t high = history_entry(pos.get(), m);
      for (int i = 0; i < 50; ++i) history_penalty(pos.get(), m, depth);
      EXPECT_LE(history_entry(pos.get(), m), high);
    }
  }
  // One reward at depth 8 moves a value 8/256 of its distance to the top.
  history_entry(pos.get(), m) = HISTORY_INITIAL;
  history_reward(pos.get(), m, 8);
  EXPECT_EQ(history_entry(pos.get(), m), HISTORY_INITIAL + (((HISTORY_MAX - HISTORY_INITIAL) * 8) >> 8));
  EXPECT_EQ(pos->state->killer1, m);
}

}  // namespace
