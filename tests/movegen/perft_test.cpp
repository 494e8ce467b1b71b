// Leaf counts of the standard positions, computed with the engine's generators and its own
// legality test, for each position and its colour mirror.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "movegen/perft.h"
#include "support/fresh_state.h"
#include "support/mirror.h"

namespace tarvelo::test {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

const PerftCase perft_cases[] = {
    {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3,
     97862},
    {"rook ending with en passant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"promotions and pins", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3,
     9467},
    {"promotion with check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"symmetric middlegame",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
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
