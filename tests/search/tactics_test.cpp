// The whole search as a solver: well-known mates in two and three found by an eight-ply
// search, with the mating line's first move, for the side to move of either colour.
#include <gtest/gtest.h>

#include <string>

#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "search/driver.h"
#include "support/fen_position.h"

using namespace tarvelo;
using tarvelo::testing::mirror_fen;

namespace {

struct Mate {
  const char* name;
  const char* fen;
  int moves;  // mate in this many moves
  const char* first_move;
};

const Mate MATES[] = {
    {"Morphy's problem", "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 2, "a1a6"},
    {"Legal's mate", "rn1qkbnr/ppp2p1p/3p2p1/4N3/2B1P3/2N5/PPPP1PPP/R1BbK2R w KQkq - 0 6", 2, "c4f7"},
    {"Opera game", "4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4 w k - 0 16", 2, "b3b8"},
    {"Reti - Tartakower", "rnb1kb1r/pp3ppp/2p5/4q3/4n3/3Q4/PPPB1PPP/2KR1BNR w kq - 0 9", 3, "d3d8"},
    {"Ed. Lasker - Thomas", "rn3r2/pbppq1p1/1p2pN2/8/3P2NP/3B1kP1/PPP2P2/R3K2R w KQ - 1 16", 3, "d3e2"},
};

// The same move seen from the other side of the board.
std::string mirror_move(std::string move) {
  for (size_t i : {1u, 3u}) move[i] = static_cast<char>('1' + '8' - move[i]);
  return move;
}

TEST(Tactics, EightPliesFindTheKnownMates) {
  for (const Mate& mate : MATES) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? mirror_fen(mate.fen) : mate.fen;
      const std::string expected = mirrored ? mirror_move(mate.first_move) : mate.first_move;
      new_game(&root_position);
      handle_position_command(&root_position, ("fen " + fen).c_str());
      search_fixed_depth(&root_position, 8);
      char text[8];
      EXPECT_EQ(move_to_text(root_best_move, text), expected) << mate.name << ": " << fen;
      // Mate in n: the mating move is made at height 2n - 1.
      EXPECT_EQ(root_score, MATE - (2 * mate.moves - 1)) << mate.name << ": " << fen;
    }
  }
}

}  // namespace
