// Leaf counts of the standard positions, computed with the engine's generators and its own
// legality test, for each position and its colour mirror.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "movegen/perft.h"
#include "support/chess960_mode.h"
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

// A public Chess960 suite: castling rooks inside the corners, kings already beside their
// destination, rights of one side only, an en-passant square.
TEST(Perft, Chess960ReferenceCounts) {
  struct Case {
    const char* fen;
    uint64_t nodes[4];  // depths 1 to 4
  };
  const Case cases[] = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189, 326672}},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", {20, 479, 10471, 273318}},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", {22, 593, 13440, 382958}},
      {"bnqnrbkr/1pp2pp1/p7/3pP2p/4P1P1/8/PPPP3P/BNQNRBKR w HEhe d6 0 9", {31, 984, 28677, 962591}},
      {"n1bb1rkr/qpnppppp/2p5/p7/P1P5/5P2/1P1PPRPP/NQBBN1KR w Hhf - 1 9", {27, 697, 18724, 505089}},
      {"2qrkbbr/ppn1pppp/n1p5/3p4/5P2/P1PP4/1P2P1PP/NNQRKBBR w HDhd - 1 9", {27, 750, 20584, 605458}},
      {"nb1r1nkr/ppp1ppp1/2bp4/7p/3P2qP/P6R/1PP1PPP1/NBQRBNK1 w Dhd - 1 9", {38, 1691, 60060, 2526992}},
      {"q1nrkrbn/pp1pppp1/2p4p/8/P7/5Pb1/BPPPPNPP/Q1NRKRB1 w FDfd - 0 9", {22, 558, 12911, 336042}},
  };
  testing::Chess960Mode on;
  for (const Case& c : cases) {
    testing::PositionPtr pos = testing::position_from_fen(c.fen);
    for (int depth = 1; depth <= 4; ++depth)
      EXPECT_EQ(perft(pos.get(), depth), c.nodes[depth - 1]) << c.fen << " depth " << depth;
    EXPECT_TRUE(state_is_fresh(pos.get())) << c.fen;
  }
}

}  // namespace
}  // namespace tarvelo::test
