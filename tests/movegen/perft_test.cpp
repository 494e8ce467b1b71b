// Leaf counts of the standard positions, computed with the engine's generators and its own
// legality test, for each position and its colour mirror.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "movegen/perft.h"
#include "support/fresh_state.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo::test {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

const PerftCase perft_cases[] = {
    {"initial position", START_FEN, 4, 197281},
    {"Kiwipete", KIWIPETE_FEN, 3,
     97862},
    {"rook ending with en passant", ROOK_PAWN_ENDGAME_FEN, 5, 674624},
    {"promotions and pins", PROMOTIONS_IN_CHECK_FEN, 3,
     9467},
    {"promotion with check", PROMOTION_BY_CAPTURE_FEN, 3, 62379},
    {"symmetric middlegame",
     ITALIAN_MIDDLEGAME_FEN, 3, 89890},
};

TEST(Perft, ReferenceCountsForBothColours) {
  for (const PerftCase& c : perft_cases) {
    for (bool mirrored : {false, true}) {
      OwnedPosition owned;
      place_fen(owned.get(), mirrored ? mirror_fen(c.fen) : c.fen);
      EXPECT_EQ(perft(owned.get(), c.depth), c.nodes)
          << c.name << (mirrored ? " mirrored" : "") << " depth " << c.depth;
      EXPECT_TRUE(state_is_fresh(owned.get())) << c.name;
    }
  }
}

}  // namespace
}  // namespace tarvelo::test
