// The root's half-ply extension: captures, and pawn moves that no enemy pawn can stop from
// their fourth rank on, promotions among them.
#include <gtest/gtest.h>

#include <string>

#include "board/make_move.h"
#include "frontend/notation.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "search/root.h"
#include "support/fen_position.h"

namespace tarvelo {
namespace {

// Each case names a move in coordinate text. The test looks it up among the legal moves of the
// FEN, plays it, and compares the extension reported for it with the expected value, 1 or 0.
struct ExtensionCase {
  const char* name;
  const char* fen;
  const char* move;
  int expected;
};

// Cases work in contrast: a3a4 gives 1 on an otherwise pawnless board but 0 with a black pawn on
// b7, which guards a6 on the pawn's way.
const ExtensionCase EXTENSION_CASES[] = {
    {"QuietPromotion", "8/P7/8/7k/8/8/8/4K3 w - - 0 1", "a7a8q", 1},
    {"QuietUnderpromotion", "8/P7/8/7k/8/8/8/4K3 w - - 0 1", "a7a8n", 1},
    {"BlackQuietPromotion", "4k3/8/8/8/7K/8/p7/8 b - - 0 1", "a2a1q", 1},
    {"PassedPawnToFourthRank", "4k3/8/8/8/8/P7/8/4K3 w - - 0 1", "a3a4", 1},
    {"PawnToThirdRank", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a3", 0},
    {"PawnWithEnemyPawnAhead", "4k3/1p6/8/8/8/P7/8/4K3 w - - 0 1", "a3a4", 0},
    {"Capture", "4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", "a1a2", 1},
    {"QuietPieceMove", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a5", 0},
};

TEST(RootExtension, PawnMovesAndCaptures) {
  for (const ExtensionCase& c : EXTENSION_CASES) {
    testing::PositionPtr pos = testing::position_from_fen(c.fen);
    Move moves[MOVE_LIST_SIZE];
    const int count = generate_legal_moves(pos.get(), moves);
    Move m = 0;
    char text[8];
    // The promotion letter is part of the text, so a7a8q and a7a8n pick different moves.
    for (int i = 0; i < count; ++i)
      if (std::string(move_to_text(moves[i], text)) == c.move) m = moves[i];
    // Still 0 if no legal move matched; the assertion then ends the whole test, later cases
    // included.
    ASSERT_NE(m, 0) << c.name;
    int extension;
    // The mover's colour is read before the move is made, and root_extension gets the position
    // after it.
    if (pos->side_to_move == WHITE) {
      make_move<WHITE>(pos.get(), m);
      extension = root_extension<WHITE>(pos.get(), m, false);
    } else {
      make_move<BLACK>(pos.get(), m);
      extension = root_extension<BLACK>(pos.get(), m, false);
    }
    EXPECT_EQ(extension, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarvelo
