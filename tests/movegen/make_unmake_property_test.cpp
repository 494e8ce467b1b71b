// Long random games (from standard and Chess960 starts): after every make the incremental
// fields equal a fresh computation, and every unmake gives back the position bit for bit. At
// each position of the games all legal moves are made and unmade, not only the one played.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/make_move.h"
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
    ROOK_PAWN_ENDGAME_FEN,
    PROMOTIONS_IN_CHECK_FEN,
    PROMOTION_BY_CAPTURE_FEN,
    "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",  // promotions on both sides at once
};

// "FEN moves m1 m2 ... m" for a failure message.
std::string game_text(const char* fen, const std::vector<Move>& played, Move m) {
  std::string text = std::string(fen) + " moves";
  char buffer[8];
  for (Move p : played) text += std::string(" ") + move_to_text(p, buffer);
  return text + " " + move_to_text(m, buffer);
}

TEST(MakeUnmake, RandomGamesRestoreEveryField) {
  constexpr int GAMES_PER_START = 8;
  constexpr int MAX_PLIES = 300;
  std::mt19937 random(20240611);
  int plies_played = 0;
  for (const GameStart& start : with_chess960_starts(game_starts)) {
    const char* fen = start.fen;
    for (int game = 0; game < GAMES_PER_START; ++game) {
      OwnedPosition owned;
      Position* pos = owned.get();
      set_up_start(pos, start);
      std::vector<Move> played;
      std::vector<PositionSnapshot> before;
      for (int ply = 0; ply < MAX_PLIES; ++ply) {
        Move moves[MOVE_LIST_SIZE];
        const int count = generate_legal_moves(pos, moves);
        if (count == 0) break;
        // The legality test leaves a child's x-ray sources behind; the position's own come back.
        compute_attack_info(pos);
        const PositionSnapshot snapshot = take_snapshot(pos);
        for (int i = 0; i < count; ++i) {
          make_for_side(pos, moves[i]);
          ASSERT_TRUE(board_is_consistent(pos)) << game_text(fen, played, moves[i]);
          ASSERT_TRUE(state_is_fresh(pos)) << game_text(fen, played, moves[i]);
          ASSERT_EQ(pos->state->move, moves[i]);
          unmake_for_side(pos, moves[i]);
          ASSERT_TRUE(same_position(snapshot, take_snapshot(pos))) << fen << " ply " << ply;
        }
        const Move m = moves[random() % static_cast<unsigned>(count)];
        before.push_back(snapshot);
        played.push_back(m);
        make_for_side(pos, m);
        ++plies_played;
      }
      // Take the whole game back: each position comes back as it was before its move. The
      // x-ray source arrays belong to the attack pass of later positions, which make and
      // unmake never touch (checked above), so they are left out here.
      while (!played.empty()) {
        unmake_for_side(pos, played.back());
        PositionSnapshot& want = before.back();
        std::memcpy(want.white_xray_source, pos->white_xray_source, 64);
        std::memcpy(want.black_xray_source, pos->black_xray_source, 64);
        ASSERT_TRUE(same_position(want, take_snapshot(pos)))
            << fen << " taking back ply " << played.size();
        played.pop_back();
        before.pop_back();
      }
    }
  }
  EXPECT_GT(plies_played, 5000) << "the games ended too early to exercise much";
}

}  // namespace
}  // namespace tarvelo::test
