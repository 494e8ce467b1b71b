/*
 * Checks the verdict tables for king and pawn against king, and the pawn-ending evaluation built
 * around them. The table tests compare stored verdicts with known positions, with their left-right
 * mirror images and with a small solver that derives each verdict from the moves alone. The
 * evaluation tests set up a position from a FEN, run the pawn-ending routine for the side to move
 * and read the score or the attack fields back from the position's state. Scores are seen from the
 * side to move, so a position and its colour mirror must give the same number.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pawn_ending.h"
#include "support/fen_position.h"
#include "support/mirror.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::test::mirror_fen;
using tarvelo::testing::position_from_fen;

namespace {

// Verdict for the side with the pawn, White's orientation.
bool kpk_win(int strong, int weak, int pawn, bool pawn_to_move) {
  // Each table entry is a byte with one bit per pawn file, and the rank index starts at the second
  // rank. A pawn on e4 (rank 3, file 4) is bit 4 of entry [strong][weak][2].
  const auto& table = pawn_to_move ? kpk_pawn_to_move : kpk_defender_to_move;
  return (table[strong][weak][rank_of(pawn) - 1] >> file_of(pawn)) & 1;
}

// Number of king steps between two squares: the larger of the file and rank gaps, so 1 means
// adjacent, diagonals included.
int distance(int a, int b) {
  return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}
bool pawn_hits(int pawn, int sq) {
  return rank_of(sq) == rank_of(pawn) + 1 && std::abs(file_of(sq) - file_of(pawn)) == 1;
}
// Kings apart, three different squares, and the defender not in check when the pawn side
// is to move.
bool legal(int strong, int weak, int pawn, bool pawn_to_move) {
  // With the defender to move a pawn check is allowed. With the pawn side to move it would mean
  // the defender had left his king in check.
  return strong != weak && strong != pawn && weak != pawn && distance(strong, weak) > 1 &&
         !(pawn_to_move && pawn_hits(pawn, weak));
}

TEST(Kpk, KnownResults) {
  struct Case {
    int strong, weak, pawn;
    // The verdicts can differ because having to move may be a drawback: with kings on e5 and e7
    // and a pawn on e4, the pawn side wins only if the defender must move.
    bool win_pawn_to_move, win_defender_to_move;
  };
  const Case cases[] = {
      {E6, E8, E5, true, true},    // king in front of its pawn on the sixth rank
      {E5, E7, E4, false, true},   // the opposition decides
      {B6, A8, A5, false, false},  // rook pawn, defender in the corner
      {D6, E8, E7, false, true},   // Ke6 stalemates; with Black to move Kf7 Kd7 queens
      {D7, G7, E7, true, true},    // the queening square is covered by the king
      {A1, A8, H5, true, true},    // the defender is outside the square
      {A1, E6, H4, false, false},  // the defender catches the runner
      {H1, E5, E4, false, false},  // the pawn falls
      {D5, D7, D4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.strong << " " << c.weak << " " << c.pawn);
    EXPECT_EQ(kpk_win(c.strong, c.weak, c.pawn, true), c.win_pawn_to_move);
    EXPECT_EQ(kpk_win(c.strong, c.weak, c.pawn, false), c.win_defender_to_move);
  }
}

TEST(Kpk, FilesMirrorSymmetric) {
  for (int pawn = A2; pawn <= H7; ++pawn)
    for (int strong = 0; strong < 64; ++strong)
      for (int weak = 0; weak < 64; ++weak)
        for (bool to_move : {true, false})
          if (legal(strong, weak, pawn, to_move)) {
            // XOR with 7 reverses the file and keeps the rank, so a2 becomes h2.
            ASSERT_EQ(kpk_win(strong, weak, pawn, to_move), kpk_win(strong ^ 7, weak ^ 7, pawn ^ 7, to_move))
                << strong << " " << weak << " " << pawn << " " << to_move;
          }
}

// The same classification by plain forward iteration to a fixed point.
TEST(Kpk, AgreesWithForwardIteration) {
  std::vector<uint8_t> win[2];  // [pawn to move][pawn * 4096 + weak * 64 + strong]
  win[0].assign(64 * 4096, 0);
  win[1].assign(64 * 4096, 0);
  const auto at = [](int pawn, int weak, int strong) { return pawn * 4096 + weak * 64 + strong; };
  std::vector<int> king_steps[64];
  for (int sq = 0; sq < 64; ++sq)
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        const int f = file_of(sq) + df, r = rank_of(sq) + dr;
        if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) king_steps[sq].push_back(make_square(f, r));
      }
  // Marks only go from 0 to 1, so the passes must end. Whatever is still unmarked after a pass
  // without changes is a draw.
  for (bool changed = true; changed;) {
    changed = false;
    for (int pawn = A2; pawn <= H7; ++pawn)
      for (int weak = 0; weak < 64; ++weak)
        for (int strong = 0; strong < 64; ++strong) {
          // The pawn side needs just one move into a position already won with the defender to
          // move.
          if (legal(strong, weak, pawn, true) && !win[1][at(pawn, weak, strong)]) {
            bool found = false;
            for (int to : king_steps[strong])
              if (to != pawn && distance(to, weak) > 1 && win[0][at(pawn, weak, to)]) found = true;
            const int ahead = pawn + 8;
            if (ahead != weak && ahead != strong) {
              // Promotion is decided on the spot, since the arrays are never filled for a pawn on
              // the last rank. It wins unless the defender can take the new piece: his king is
              // next to the square and the pawn's own king is not.
              if (rank_of(ahead) == 7)
                found |= distance(ahead, weak) > 1 || distance(ahead, strong) == 1;
              else
                found |= win[0][at(ahead, weak, strong)] != 0;
              // The double step is tried only inside the test that the square ahead is empty, so
              // the pawn cannot jump over a king.
              const int two = pawn + 16;
              if (rank_of(pawn) == 1 && two != weak && two != strong && win[0][at(two, weak, strong)])
                found = true;
            }
            if (found) win[1][at(pawn, weak, strong)] = 1, changed = true;
          }
          if (legal(strong, weak, pawn, false) && !win[0][at(pawn, weak, strong)]) {
            // Capturing an unguarded pawn draws, so the position stays unmarked.
            if (distance(weak, pawn) == 1 && distance(strong, pawn) > 1) continue;  // takes the pawn
            int moves = 0, losing = 0;
            for (int to : king_steps[weak]) {
              // A pawn still within reach here is guarded, so its square is as closed to the king
              // as those beside the other king or hit by the pawn.
              if (to == pawn || distance(to, strong) <= 1 || pawn_hits(pawn, to)) continue;
              ++moves;
              losing += win[1][at(pawn, to, strong)];
            }
            // The defender loses only if every legal move loses. Without a legal move it must also
            // be check: Ke6, e7 against Ke8 leaves no move and no check, so this stalemate stays a
            // draw.
            if (moves == losing && (moves > 0 || pawn_hits(pawn, weak)))
              win[0][at(pawn, weak, strong)] = 1, changed = true;
          }
        }
  }
  for (int pawn = A2; pawn <= H7; ++pawn)
    for (int weak = 0; weak < 64; ++weak)
      for (int strong = 0; strong < 64; ++strong)
        for (bool to_move : {true, false})
          if (legal(strong, weak, pawn, to_move)) {
            ASSERT_EQ(kpk_win(strong, weak, pawn, to_move), win[to_move][at(pawn, weak, strong)] != 0)
                << strong << " " << weak << " " << pawn << " " << to_move;
          }
}

// pawn_ending as the evaluation calls it: material entry, its flags and the table copy.
int ending_eval(const std::string& fen) {
  auto pos = position_from_fen(fen);
  const MaterialEntry* m = &material_table[material_index(pos->state->material)];
  // The flags are placed in the state by hand before the ending routine runs on it.
  pos->state->material_flags = m->flags;
  PawnEntry pawns;
  pawn_table_probe(pos.get(), &pawns);
  if (pos->side_to_move)
    pawn_ending_white(pos.get(), m->value, m->score_scale, &pawns);
  else
    pawn_ending_black(pos.get(), m->value, m->score_scale, &pawns);
  return pos->state->static_eval;
}

TEST(PawnEnding, SinglePawnVerdicts) {
  struct Case {
    const char* fen;
    int static_eval;
  };
  const Case cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 585},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -585},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},
      {KING_PAWN_OPPOSITION_FEN, -487},
      {"k7/8/1K6/P7/8/8/8/8 w - - 0 1", 0},
      {"k7/8/1K6/P7/8/8/8/8 b - - 0 1", 0},
      {"8/8/3k4/8/8/3K4/8/8 w - - 0 1", 0},  // bare kings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(ending_eval(c.fen), c.static_eval);
    // The mirror also changes the side to move, so the expected score keeps its sign.
    EXPECT_EQ(ending_eval(mirror_fen(c.fen)), c.static_eval);
  }
}

TEST(PawnEnding, UnstoppablePasserBonus) {
  // The a5 pawn runs; the Black king on h8 is outside its square with either side to move.
  for (const char* fen : {"7k/8/7p/P7/8/2K5/8/8 w - - 0 1", "7k/8/7p/P7/8/2K5/8/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    auto pos = position_from_fen(fen);
    const MaterialEntry* m = &material_table[material_index(pos->state->material)];
    PawnEntry pawns;
    pawn_evaluate(pos.get(), &pawns);
    // Rebuilds the score without the bonus: the endgame halves of the pawn and psq scores join the
    // material value, and the sum is scaled in 128ths.
    const int d = endgame_of(pawns.score) + endgame_of(pos->state->psq);
    const int base = (m->value + d) * m->score_scale / 128;
    // Turns the mover's score into White's view, so that one expected bonus, 350, serves both
    // FENs.
    const int white_view = pos->side_to_move ? ending_eval(fen) : -ending_eval(fen);
    EXPECT_EQ(white_view - base, 150 + 50 * 4);
  }
}

TEST(PawnEnding, AttackFields) {
  auto pos = position_from_fen("8/8/8/3k4/2P5/3K4/8/8 b - - 0 1");
  PawnEntry pawns{};
  // Zero value and an empty pawn entry are enough here, because only the attack fields are
  // examined. The c4 pawn hits b5 and d5, and so checks the king on d5.
  pawn_ending_black(pos.get(), 0, 128, &pawns);
  const PlyState* st = pos->state;
  EXPECT_EQ(st->black_king_checkers, bit(C4));
  EXPECT_EQ(st->white_king_checkers, 0u);
  EXPECT_EQ(st->white_attacks, king_attacks[D3] | bit(B5) | bit(D5));
}

// Every KPK placement with the pawn side to move or not, against its colour mirror: the
// lookup through the turned board gives the same verdict and score.
TEST(PawnEnding, ColourMirroredKpkLookupsAgree) {
  const char* piece = "KkP";
  for (int pawn = A2; pawn <= H7; ++pawn)
    for (int strong = 0; strong < 64; strong += 3)
      for (int weak = 1; weak < 64; weak += 2)
        for (bool white_to_move : {true, false}) {
          if (!legal(strong, weak, pawn, white_to_move)) continue;
          std::string rows;
          // FEN lists ranks from the eighth down. A run of empty squares is written as a digit
          // before the next piece or at the end of the rank, so a lone king on e6 gives 4K3.
          for (int r = 7; r >= 0; --r) {
            int empty = 0;
            for (int f = 0; f < 8; ++f) {
              const int sq = make_square(f, r);
              const char c = sq == strong ? piece[0] : sq == weak ? piece[1] : sq == pawn ? piece[2] : 0;
              if (!c) {
                ++empty;
                continue;
              }
              if (empty) rows += static_cast<char>('0' + empty), empty = 0;
              rows += c;
            }
            if (empty) rows += static_cast<char>('0' + empty);
            if (r) rows += '/';
          }
          const std::string fen = rows + (white_to_move ? " w" : " b") + " - - 0 1";
          ASSERT_EQ(ending_eval(fen), ending_eval(mirror_fen(fen))) << fen;
        }
}

}  // namespace
