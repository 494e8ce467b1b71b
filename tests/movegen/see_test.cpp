#include <gtest/gtest.h>

#include <string>

#include "movegen/see.h"
#include "movegen/see_fixture.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo::test {
namespace {

struct SeeCase {
  const char* name;
  const char* fen;  // White to move; each case runs again mirrored with Black to move
  const char* move;
  bool safe;
};

const SeeCase see_cases[] = {
    {"knight takes pawn guarded by pawn", "4k3/8/3p4/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", false},
    {"guarding pawn pinned on another line", "4k3/4p3/8/8/8/Q7/8/4RK2 w - - 0 1", "a3d6", true},
    {"same pawn without the pin", "4k3/4p3/8/8/8/Q7/8/5K2 w - - 0 1", "a3d6", false},
    {"pinned pawn captures along its pin line", "4k3/3p4/8/8/B1Q5/8/8/6K1 w - - 0 1", "c4c6", false},
    {"pinned pawn cannot leave its pin line", "4k3/3p4/8/8/B1Q5/8/8/6K1 w - - 0 1", "c4e6", true},
    {"pin ends when the pinning rook moves", "8/8/8/kpR5/8/8/8/4K3 w - - 0 1", "c5c4", false},
    {"rook takes knight guarded by rook", "3r2k1/8/8/3n4/8/8/8/3R2K1 w - - 0 1", "d1d5", false},
    {"second rook behind the mover", "3r2k1/8/8/3n4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", true},
    {"rook behind the defending rook", "3r2k1/3r4/8/3n4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", false},
    {"rook behind our recapturing rook", "3r2k1/3r4/8/R2n4/8/8/3R4/3R2K1 w - - 0 1", "a5d5", true},
    {"square guarded by the king only, covered", "4k3/8/1N6/5B2/8/8/8/4K3 w - - 0 1", "f5d7", true},
    {"square guarded by the king only, uncovered", "4k3/8/8/5B2/8/8/8/4K3 w - - 0 1", "f5d7", false},
    {"queen to an unattacked square", LONE_QUEEN_FEN, "a1a4", true},
    {"bishop takes knight guarded by pawn", "4k3/8/4p3/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5", false},
    {"king takes guarded pawn", "4r1k1/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1e2", false},
    {"king takes unguarded pawn", "6k1/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1e2", true},
    {"our king answers a king capture", "8/8/4k3/8/4K3/2B5/8/8 w - - 0 1", "c3e5", true},
};

TEST(See, ExchangeOutcomeForBothColours) {
  for (const SeeCase& c : see_cases) {
    SCOPED_TRACE(c.name);
    AttackedPosition white(c.fen);
    EXPECT_EQ(see_white(white.get(), parse_move(c.move)), c.safe) << c.fen << " " << c.move;

    const std::string fen = mirror_fen(c.fen), move = mirror_move_text(c.move);
    AttackedPosition black(fen);
    EXPECT_EQ(see_black(black.get(), parse_move(move)), c.safe) << fen << " " << move;
  }
}

// Only the squares count: the move kind and the generator's mark in a list entry are ignored.
TEST(See, ReadsOnlyFromAndTo) {
  AttackedPosition pos("4k3/8/4p3/3n4/8/8/6B1/4K3 w - - 0 1");
  const uint32_t entry = (0xB6u << 24) | MOVE_FLAG | parse_move("g2d5");
  EXPECT_FALSE(see_white(pos.get(), entry));
}

// The pin rule asks whether the moving piece is the pinning slider; the answer must come from
// the position itself, not from the attack pass of a sibling made and evaluated before.
TEST(See, PinSourceAfterASiblingWasEvaluated) {
  for (const bool black : {false, true}) {
    const std::string fen = "4k3/8/2n5/1Q6/8/8/8/4K3 w - - 0 1";
    AttackedPosition pos(black ? mirror_fen(fen) : fen);
    const Move tested = parse_move(black ? mirror_move_text("b5b4") : "b5b4");
    const Move sibling = parse_move(black ? mirror_move_text("b5a4") : "b5a4");
    auto safe = [&] { return black ? see_black(pos.get(), tested) : see_white(pos.get(), tested); };
    EXPECT_FALSE(safe()) << black;  // the knight, no longer pinned once the queen moves, takes
    make_for_side(pos.get(), sibling);
    compute_attack_info(pos.get());
    unmake_for_side(pos.get(), sibling);
    EXPECT_FALSE(safe()) << black;
  }
}

}  // namespace
}  // namespace tarvelo::test
