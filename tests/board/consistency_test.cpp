// The consistency check names each kind of disagreement between the redundant fields of a
// position and its board; an intact position passes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/consistency.h"
#include "board/geometry.h"
#include "support/fen_position.h"
#include "support/positions.h"

using namespace tarvelo;

namespace {

// One way of damaging a position, paired with the words the check has to use for it. The words are
// matched as a substring, so a row fixes which field is named and leaves the rest of the text
// free.
struct Corruption {
  const char* name;
  std::function<void(Position*)> corrupt;
  const char* reported;  // a part of the text the check must give
};

TEST(PositionConsistency, NamesEachKindOfMismatch) {
  EXPECT_EQ(position_inconsistency(tarvelo::testing::position_from_fen(KIWIPETE_FEN).get()), "");
  // Flipping a castling right is expected as a key mismatch: the rights are part of the key, so
  // the key recomputed from the damaged state no longer equals the stored one. Entry 1 of
  // rook_from is reported as right 2, the mask 1 << 1.
  const Corruption cases[] = {
      {"piece set", [](Position* p) { p->bitboards[WHITE_ROOK] ^= bit(H1) | bit(F1); }, "bitboards[6]"},
      {"colour set", [](Position* p) { p->bitboards[BLACK_PIECES] ^= bit(A1); }, "bitboards[8]"},
      {"board only", [](Position* p) { p->board[H1] = EMPTY; }, "bitboards["},
      {"occupied", [](Position* p) { p->occupied ^= bit(D4); }, "occupied is"},
      {"files", [](Position* p) { p->occupied_files ^= 1; }, "occupied_files"},
      {"diagonal a8h1", [](Position* p) { p->occupied_diag_a8h1 ^= 1; }, "occupied_diag_a8h1"},
      {"diagonal a1h8", [](Position* p) { p->occupied_diag_a1h8 ^= 1; }, "occupied_diag_a1h8"},
      {"king square", [](Position* p) { p->black_king_square = D8; }, "black_king_square"},
      {"bishop colour", [](Position* p) { p->board[D2] ^= 1; }, "bishop code"},
      {"key", [](Position* p) { p->state->key ^= 4; }, "key is"},
      {"pawn key", [](Position* p) { p->state->pawn_key ^= 4; }, "pawn_key"},
      {"material", [](Position* p) { p->state->material += 1; }, "material"},
      {"psq", [](Position* p) { p->state->psq += 1; }, "psq"},
      {"castling rights", [](Position* p) { p->state->castling ^= WHITE_OO; }, "key is"},
      {"castling rook", [](Position* p) { p->castling_rules.rook_from[1] = B1; }, "castling right 2"},
  };
  for (const Corruption& c : cases) {
    // Every row damages a position of its own, so a report cannot stem from the damage of an
    // earlier row.
    tarvelo::testing::PositionPtr pos = tarvelo::testing::position_from_fen(KIWIPETE_FEN);
    c.corrupt(pos.get());
    EXPECT_NE(position_inconsistency(pos.get()).find(c.reported), std::string::npos)
        << c.name << ": " << position_inconsistency(pos.get());
  }
}

}  // namespace
