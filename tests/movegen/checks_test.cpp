/*
 * Checks generate_quiet_checks in two ways. A table of positions fixes the exact list and its
 * order for White, and the same moves for Black on the mirrored board. Random games then compare
 * the generator with the pseudo-legal generator and with really making each move, in both
 * directions: what is listed must check, and what uncovers a check must be listed. The generators
 * read attack info kept beside the board, so compute_attack_info has to follow each change of the
 * position before they run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/make_move.h"
#include "board/side.h"
#include "eval/attack_info.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "movegen/see_fixture.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo::test {
namespace {

struct QuietCheckCase {
  const char* name;
  const char* fen;  // White to move; each case runs again mirrored with Black to move
  bool exclude_enemy;  // excluded = every enemy piece, else nothing
  std::vector<std::string> moves;  // in the generator's order
};

// In the first case the knight on e4 shields the king on e8 from the rook on e1, so its eight
// moves all uncover a check. Of the two that also check directly, d6 is guarded by the c7 pawn and
// f6 is not, so only e4f6 is listed a second time.
const QuietCheckCase quiet_check_cases[] = {
    {"knight uncovering the rook, direct checks listed again when safe",
     "4k3/2p5/8/8/4N3/8/8/K3R3 w - - 0 1", false,
     {"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4d6", "e4f6", "e4f6"}},
    {"queen check on a square an unpinned knight guards", "4k3/5n2/8/4q3/8/3N4/8/4Q1K1 w - - 0 1",
     false, {}},
    {"same queen check without the knight", "4k3/8/8/4q3/8/3N4/8/4Q1K1 w - - 0 1", false,
     {"e1e5"}},
    {"knight capture-check on a pawn-guarded square, though the exchange wins",
     "4k3/2p5/3r4/8/1B2N3/8/8/7K w - - 0 1", false, {}},
    {"rook check beside the king, unprotected", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", false, {}},
    {"queen on the rook's file is no lone blocker", "5r1k/6pp/8/8/7Q/8/8/6KR w - - 0 1", false,
     {"h4h7"}},
    {"king uncovering the rook steps off the rank", "8/8/8/8/8/8/8/R2K3k w - - 0 1", false,
     {"d1c2", "d1d2", "d1e2"}},
    {"pawn uncovering the rook: pushes, then its capture", "8/8/8/8/8/2n5/R2P3k/4K3 w - - 0 1",
     false, {"d2d3", "d2d4", "d2c3"}},
    {"excluded enemy pieces: the pawn only pushes", "8/8/8/8/8/2n5/R2P3k/4K3 w - - 0 1", true,
     {"d2d3", "d2d4"}},
    {"pawn on the seventh rank uncovering the rook: no plain move to the last rank",
     "1r1r4/R1P4k/8/8/8/8/8/4K3 w - - 0 1", false, {}},
    {"pawn capture giving check", "4k3/3b4/2P5/8/8/8/8/4K3 w - - 0 1", false, {"c6d7"}},
    {"excluded enemy pieces: no capture giving check", "4k3/3b4/2P5/8/8/8/8/4K3 w - - 0 1", true,
     {}},
    {"unsupported checking push", "8/8/4k3/8/5P2/8/8/4K3 w - - 0 1", false, {}},
    {"checking push supported by a rook behind", "8/8/4k3/8/5P2/8/8/4KR2 w - - 0 1", false,
     {"f4f5"}},
    {"supported checking push losing the pawn", "8/7b/4k3/8/5P2/8/8/4KR2 w - - 0 1", false, {}},
    {"checking double push supported by a rook behind", "8/8/8/4k3/8/8/5P2/4KR2 w - - 0 1", false,
     {"f2f4"}},
};

template <Color Us>
std::vector<std::string> quiet_checks(const std::string& fen, bool exclude_enemy) {
  AttackedPosition pos(fen);
  MoveEntry list[MOVE_LIST_SIZE];
  const Bitboard excluded = exclude_enemy ? pieces_of<Side<Us>::them>(pos.get()) : 0;
  MoveEntry* end = generate_quiet_checks<Us>(pos.get(), list, excluded);
  // The list ends with a zero entry, and the returned pointer stands on it rather than behind it.
  EXPECT_EQ(*end, 0u);
  std::vector<std::string> moves;
  for (MoveEntry* e = list; e != end; ++e) {
    // The move itself fills the low 15 bits: two squares and the kind. The mark sits in bit 15 and
    // the key above it, so the shift must leave nothing.
    EXPECT_EQ(*e >> 15, 0u) << "entries carry neither key nor mark";
    moves.push_back(move_text(*e));
  }
  return moves;
}

TEST(QuietChecks, ListsForBothColours) {
  for (const QuietCheckCase& c : quiet_check_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quiet_checks<WHITE>(c.fen, c.exclude_enemy), c.moves) << c.fen;

    // The mirrored list holds the same moves; its order follows Black's square order.
    std::vector<std::string> expected;
    for (const std::string& m : c.moves) expected.push_back(mirror_move_text(m));
    std::vector<std::string> black = quiet_checks<BLACK>(mirror_fen(c.fen), c.exclude_enemy);
    // Sorting gives up the order but keeps duplicates, so a move listed twice must still appear
    // twice for Black.
    std::sort(expected.begin(), expected.end());
    std::sort(black.begin(), black.end());
    EXPECT_EQ(black, expected) << mirror_fen(c.fen);
  }
}

// Every listed move is pseudo-legal and, when legal, gives check (a bishop or rook blocker
// sliding along its own line is the one listed move that does not); every legal move of a
// blocker that uncovers a check is listed.
template <Color Us>
void check_against_make(Position* pos) {
  constexpr Color Them = Side<Us>::them;
  // Only the side's own pieces are kept, since it cannot move an enemy piece out of the line.
  const Bitboard blockers = xray_blockers_of<Us>(pos->state) & pieces_of<Us>(pos);
  const int k = king_square_of<Them>(pos);
  MoveEntry list[MOVE_LIST_SIZE];
  std::set<Move> pseudo, listed;
  // Entries of this list carry sort keys, so they are masked down to the bare move before the two
  // sets are compared.
  for (MoveEntry* e = list, *end = generate_pseudo_legal<Us>(pos, list); e != end; ++e)
    pseudo.insert(static_cast<Move>(*e & MOVE_MASK));
  for (MoveEntry* e = list, *end = generate_quiet_checks<Us>(pos, list, 0); e != end; ++e)
    listed.insert(static_cast<Move>(*e));
  // Tells whether the move checks the enemy king, and through `legal` whether it could be made at
  // all. An illegal move returns early without an unmake. After a legal one the attack pass runs
  // again, so that the attack info fits the restored board when the next move is tried.
  auto gives_check = [&](Move m, bool* legal) {
    *legal = make_if_legal<Us>(pos, m);
    if (!*legal) return false;
    const bool check = king_checkers_of<Them>(pos->state) != 0;
    unmake_move<Us>(pos, m);
    compute_attack_info(pos);
    return check;
  };
  for (Move m : listed) {
    ASSERT_TRUE(pseudo.count(m)) << move_text(m) << " is no move";
    bool legal;
    const int from = move_from(m), to = move_to(m);
    // piece_kind gives White's code for either colour, so one comparison serves both
    // instantiations.
    const PieceCode kind = piece_kind(pos->board[from]);
    const bool slider = kind == WHITE_LIGHT_BISHOP || kind == WHITE_DARK_BISHOP || kind == WHITE_ROOK;
    const bool along_line =
        slider && (blockers & bit(from)) && line_kind[from][k] == line_kind[to][k];
    // gives_check stands first because it fills in `legal`, which the next operand reads.
    EXPECT_TRUE(gives_check(m, &legal) || !legal || along_line) << move_text(m) << " gives no check";
  }
  // The other direction is asked only of normal moves by blockers other than queens. Castling, en
  // passant and promotions may uncover a check without being listed.
  for (Move m : pseudo) {
    const int from = move_from(m);
    if (!(blockers & bit(from)) || move_kind(m) != MOVE_NORMAL ||
        piece_kind(pos->board[from]) == WHITE_QUEEN)
      continue;
    bool legal;
    if (gives_check(m, &legal)) {
      EXPECT_TRUE(listed.count(m)) << move_text(m) << " not listed";
    }
  }
}

TEST(QuietChecks, AgreeWithMakeOverRandomGames) {
  const char* starts[] = {START_FEN,
                          KIWIPETE_FEN,
                          ROOK_PAWN_ENDGAME_FEN};
  // The fixed seed makes each run play the same 60 games, 20 from each start, so a failure can be
  // repeated.
  std::mt19937 rng(2024);
  for (int game = 0; game < 60; ++game) {
    AttackedPosition start(starts[game % 3]);
    Position* pos = start.get();
    for (int ply = 0; ply < 150; ++ply) {
      const bool white = pos->side_to_move == WHITE;
      // The generator is tried only when the side to move is not in check.
      if (!(white ? pos->state->white_king_checkers : pos->state->black_king_checkers)) {
        if (white) check_against_make<WHITE>(pos);
        else check_against_make<BLACK>(pos);
        // A failed ASSERT leaves only the helper it stands in, so the test has to stop itself
        // here.
        if (HasFatalFailure()) return;
      }
      Move moves[MOVE_LIST_SIZE];
      const int n = generate_legal_moves(pos, moves);
      if (n == 0) break;
      const Move m = moves[rng() % n];
      if (white) make_move<WHITE>(pos, m);
      else make_move<BLACK>(pos, m);
      // make_move is followed by a fresh attack pass, which the next ply's king-in-check test and
      // generators rely on.
      compute_attack_info(pos);
    }
  }
}

}  // namespace
}  // namespace tarvelo::test
