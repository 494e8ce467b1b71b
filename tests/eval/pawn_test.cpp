#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/packed_score.h"
#include "eval/pawn.h"
#include "frontend/fen.h"
#include "support/fen_position.h"
#include "support/mirror.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::test::mirror_fen;
using tarvelo::testing::position_from_fen;

namespace {

PawnEntry evaluate_pawns(const std::string& fen) {
  auto pos = position_from_fen(fen);
  PawnEntry entry;
  pawn_evaluate(pos.get(), &entry);
  return entry;
}

struct StructureCase {
  const char* fen;
  int opening, endgame;
  int white_passed_files, black_passed_files;
  int white_light, white_dark, black_light, black_dark;
  int open_files, white_draw_weight, black_draw_weight;
};

// Scores worked out by hand from the pawn rules.
const StructureCase STRUCTURES[] = {
    // No pawns: only the castling rights count.
    {BARE_KINGS_FEN, 0, 0, 0, 0, 0, 0, 0, 0, 8, 36, 36},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", 10, 0, 0, 0, 0, 0, 0, 0, 8, 36, 36},
    {START_FEN, 0, 0, 0, 0, 6, 6, 6, 6, 0, 0, 0},
    // A lone passer on e5: isolated, passed, the king distances.
    {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", 7, -44, 0x10, 0, 0, 5, 0, 0, 7, 25, 36},
    // Doubled isolated a-pawns.
    {"7k/8/8/8/8/P7/P7/7K w - - 0 1", -34, -57, 0x01, 0, 1, 1, 0, 0, 7, 25, 36},
    // Connected passers on b5 and c5.
    {"7k/8/8/1PP5/8/8/8/K7 w - - 0 1", 54, 227, 0x06, 0, 2, 3, 0, 0, 6, 16, 36},
    // Backward d3 (its stop square d4 is hit by e5), protected passer c4, isolated e5.
    {"4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", 10, 10, 0x04, 0, 6, 0, 0, 5, 5, 16, 25},
};

TEST(PawnStructure, WorkedExamples) {
  for (const StructureCase& c : STRUCTURES) {
    SCOPED_TRACE(c.fen);
    const PawnEntry e = evaluate_pawns(c.fen);
    EXPECT_EQ(opening_of(e.score), c.opening);
    EXPECT_EQ(endgame_of(e.score), c.endgame);
    EXPECT_EQ(e.white_passed_files, c.white_passed_files);
    EXPECT_EQ(e.black_passed_files, c.black_passed_files);
    EXPECT_EQ(e.white_light_pawns, c.white_light);
    EXPECT_EQ(e.white_dark_pawns, c.white_dark);
    EXPECT_EQ(e.black_light_pawns, c.black_light);
    EXPECT_EQ(e.black_dark_pawns, c.black_dark);
    EXPECT_EQ(e.open_files, c.open_files);
    EXPECT_EQ(e.white_draw_weight, c.white_draw_weight);
    EXPECT_EQ(e.black_draw_weight, c.black_draw_weight);
  }
}

TEST(PawnStructure, InitialShelters) {
  const PawnEntry e = evaluate_pawns(START_FEN);
  EXPECT_EQ(e.white_shelter, pack_score(10, 0));
  EXPECT_EQ(e.black_shelter, pack_score(10, 0));
  EXPECT_EQ(e.white_pawn_files, 8);
  EXPECT_EQ(e.black_pawn_files, 8);
}

TEST(PawnStructure, ColourMirrorNegatesTheScore) {
  const char* fens[] = {
      START_FEN,
      "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1",
      "r3k2r/pp3ppp/2p5/3pP3/1P1P4/P4N2/5PPP/R3K2R w KQkq d6 0 1",
      "6k1/1p3pp1/p6p/P1pP4/2P3P1/5K1P/8/8 b - - 0 1",
      "8/5k2/1p6/pPp5/P1P1K3/8/8/8 w - - 0 1",        // blocked chains, king by loose pawns
      "8/2k5/8/1pPp4/1P1P4/8/3K4/8 w - - 0 1",        // gap pawns and mutual sentries
      "4k3/1p6/1P1P4/P1P5/8/8/6p1/4K3 w - - 0 1",     // several passers, a runner on g2
      "r1bq1rk1/pp2ppbp/2np1np1/8/2PNP3/2N1BP2/PP1Q2PP/R3KB1R w KQ - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const PawnEntry e = evaluate_pawns(fen), m = evaluate_pawns(mirror_fen(fen));
    EXPECT_EQ(m.score, -e.score);
    EXPECT_EQ(m.white_shelter, e.black_shelter);
    EXPECT_EQ(m.black_shelter, e.white_shelter);
    EXPECT_EQ(m.white_passed_files, e.black_passed_files);
    EXPECT_EQ(m.black_passed_files, e.white_passed_files);
    // Flipping the ranks turns light squares into dark ones.
    EXPECT_EQ(m.white_light_pawns, e.black_dark_pawns);
    EXPECT_EQ(m.white_dark_pawns, e.black_light_pawns);
    EXPECT_EQ(m.black_light_pawns, e.white_dark_pawns);
    EXPECT_EQ(m.white_pawn_files, e.black_pawn_files);
    EXPECT_EQ(m.white_draw_weight, e.black_draw_weight);
    EXPECT_EQ(m.black_draw_weight, e.white_draw_weight);
    EXPECT_EQ(m.open_files, e.open_files);
  }
}

TEST(KingShelter, PawnsInFrontOfTheKing) {
  struct Case {
    const char* fen;
    int square;
    int penalty;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/7P/5PP1/6K1 w - - 0 1", G1, 30},  // h-pawn one step up
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", G1, 40},  // g-pawn one step up
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", G1, 35},    // intact: 10 plus the empty storm files
      {"4k3/8/8/8/8/8/8/6K1 w - - 0 1", G1, 148},      // bare: 30 + 55 + 30, diagonal 8, storms 25
      {"4k3/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", G1, 45},  // a storming g4 pawn: 20
      {"4k3/8/8/8/6p1/6P1/5P1P/6K1 w - - 0 1", G1, 40},  // g4 blocked by g3: the storm halved
      {"4k3/8/8/8/8/8/5PPP/4K3 w - - 0 1", E1, 114},   // king in the middle: 55 + 30, diagonal 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto pos = position_from_fen(c.fen);
    EXPECT_EQ(king_shelter_white(pos.get(), c.square), c.penalty);
    auto mirrored = position_from_fen(mirror_fen(c.fen));
    EXPECT_EQ(king_shelter_black(mirrored.get(), c.square ^ 56), c.penalty);
  }
}

TEST(KingShelter, CastlingRightsOfferTheBetterShelter) {
  // The king on e1 stands bare, but castling short reaches f2 g2 h2.
  const PawnEntry with_rights = evaluate_pawns("4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1");
  const PawnEntry without = evaluate_pawns("4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1");
  EXPECT_EQ(opening_of(with_rights.white_shelter), 35 + 5);
  EXPECT_EQ(opening_of(without.white_shelter), 114);
}

class PawnTableTest : public ::testing::Test {
 protected:
  void TearDown() override { pawn_table_allocate(2); }
};

TEST_F(PawnTableTest, SizesArePowersOfTwo) {
  EXPECT_EQ(pawn_table_allocate(3), 2);
  EXPECT_EQ(pawn_table_entry_count(), 65536u);
  EXPECT_EQ(pawn_table_allocate(1), 1);
  EXPECT_EQ(pawn_table_entry_count(), 32768u);
  EXPECT_EQ(pawn_table_allocate(0), 1);  // ignored
  EXPECT_EQ(pawn_table_entry_count(), 32768u);
}

TEST_F(PawnTableTest, StoredEntryIsFoundAndTornEntryIsRecomputed) {
  auto pos = position_from_fen("4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1");
  PawnEntry fresh, copy;
  pawn_table_clear();
  EXPECT_FALSE(pawn_table_probe(pos.get(), &copy));
  pawn_evaluate(pos.get(), &fresh);
  EXPECT_EQ(fresh.key, pos->state->pawn_key);
  ASSERT_TRUE(pawn_table_probe(pos.get(), &copy));
  EXPECT_EQ(std::memcmp(&copy, &fresh, sizeof copy), 0);

  // Another writer's word mixed into the slot: the key test fails.
  PawnSlot* slot = &pawn_table[pos->state->pawn_key & (pawn_table_entries - 1)];
  slot->word[3] ^= 0x100;
  EXPECT_FALSE(pawn_table_probe(pos.get(), &copy));
  pawn_evaluate(pos.get(), &copy);
  EXPECT_EQ(std::memcmp(&copy, &fresh, sizeof copy), 0);
  ASSERT_TRUE(pawn_table_probe(pos.get(), &copy));
  EXPECT_EQ(copy.score, fresh.score);

  pawn_table_clear();
  EXPECT_FALSE(pawn_table_probe(pos.get(), &copy));
}

TEST_F(PawnTableTest, ThreadsSharingOneSlotNeverReadAnotherEntry) {
  const char* fens[] = {
      START_FEN,
      "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1",
      "6k1/1p3pp1/p6p/P1pP4/2P3P1/5K1P/8/8 b - - 0 1",
      "8/2k5/8/1pPp4/1P1P4/8/3K4/8 w - - 0 1",
  };
  std::vector<tarvelo::testing::PositionPtr> positions;
  for (const char* fen : fens) positions.push_back(position_from_fen(fen));
  const uint64_t entries = pawn_table_entries;
  pawn_table_entries = 1;  // every key lands in the same slot
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      Position* pos = positions[t].get();
      PawnEntry own, copy;
      for (int i = 0; i < 20000; ++i) {
        pawn_evaluate(pos, &own);
        if (pawn_table_probe(pos, &copy) && std::memcmp(&copy, &own, sizeof copy) != 0) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  pawn_table_entries = entries;
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
