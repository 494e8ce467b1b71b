// Hash moves and killers are stale by nature, so the pseudo-legality test is the last guard of
// the board. At positions of random games (from standard and Chess960 starts), every move
// word (each origin, destination and kind) is put to it: a move it accepts must be one of the
// position's legal moves or leave the mover's king attacked, and making it must give a
// consistent position that unmaking restores bit for bit. Every legal move must be accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "board/consistency.h"
#include "board/make_move.h"
#include "board/side.h"
#include "eval/attack_info.h"
#include "frontend/notation.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "support/fresh_state.h"
#include "support/positions.h"
#include "support/game_starts.h"

namespace tarvelo::test {
namespace {

const char* const game_starts[] = {
    START_FEN,
    KIWIPETE_FEN,
    PROMOTIONS_IN_CHECK_FEN,
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",        // castling both ways, rooks that can stray
    "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",           // promotions on both sides at once
    "4k3/1p1p1p1p/8/P1P1P1P1/8/8/8/4K3 b - - 0 1",  // double pushes beside enemy pawns
};

bool mover_king_attacked(const Position* pos) {
  // After the move the other side is to move; its attacks are those of the current PlyState.
  if (pos->side_to_move == BLACK) return (pos->state->black_attacks & bit(pos->white_king_square)) != 0;
  return (pos->state->white_attacks & bit(pos->black_king_square)) != 0;
}

std::string describe(const Position* pos, Move m) {
  char text[8];
  return fen_of(pos) + " move " + move_to_text(m, text) + " kind " + std::to_string(move_kind(m));
}

TEST(PseudoLegalProperty, EveryMoveWordAtRandomGamePositions) {
  constexpr int GAMES_PER_START = 6;
  constexpr int MAX_PLIES = 120;
  constexpr int EVERY_NTH_PLY = 3;
  std::mt19937 random(20261225);
  int positions = 0, in_check = 0, accepted_illegal = 0;
  for (const GameStart& start : with_chess960_starts(game_starts)) {
    for (int game = 0; game < GAMES_PER_START; ++game) {
      OwnedPosition owned;
      Position* pos = owned.get();
      set_up_start(pos, start);
      for (int ply = 0; ply < MAX_PLIES; ++ply) {
        Move legal[MOVE_LIST_SIZE];
        const int count = generate_legal_moves(pos, legal);
        if (count == 0) break;
        if (ply % EVERY_NTH_PLY == 0) {
          compute_attack_info(pos);
          const bool white = pos->side_to_move == WHITE;
          const Bitboard their_attacks = white ? pos->state->black_attacks : pos->state->white_attacks;
          in_check += (their_attacks & bit(white ? pos->white_king_square : pos->black_king_square)) != 0;
          ++positions;
          const PositionSnapshot before = take_snapshot(pos);
          int accepted_legal = 0;
          for (int word = 0; word < 0x8000; ++word) {
            const Move m = static_cast<Move>(word);
            const bool accepted = white ? move_is_pseudo_legal_white(pos, m) : move_is_pseudo_legal_black(pos, m);
            const bool is_legal = std::find(legal, legal + count, m) != legal + count;
            if (is_legal) {
              ASSERT_TRUE(accepted) << "a legal move refused: " << describe(pos, m);
              ++accepted_legal;
            }
            if (!accepted) continue;
            make_for_side(pos, m);
            const std::string mismatch = position_inconsistency(pos);
            ASSERT_EQ(mismatch, "") << describe(pos, m);
            compute_attack_info(pos);
            const bool left_in_check = mover_king_attacked(pos);
            unmake_for_side(pos, m);
            ASSERT_TRUE(is_legal || left_in_check) << "accepted, not generated, king safe: " << describe(pos, m);
            accepted_illegal += !is_legal;
            // The x-ray source arrays belong to the attack pass of the child just made; make
            // and unmake never touch them.
            PositionSnapshot want = before;
            std::memcpy(want.white_xray_source, pos->white_xray_source, 64);
            std::memcpy(want.black_xray_source, pos->black_xray_source, 64);
            ASSERT_TRUE(same_position(want, take_snapshot(pos))) << describe(pos, m);
          }
          ASSERT_EQ(accepted_legal, count);
        }
        make_for_side(pos, legal[random() % static_cast<unsigned>(count)]);
      }
    }
  }
  // The games must have reached enough positions, and positions in check, to mean something.
  EXPECT_GT(positions, 400);
  EXPECT_GT(in_check, 20);
  EXPECT_GT(accepted_illegal, 0);
}

}  // namespace
}  // namespace tarvelo::test
