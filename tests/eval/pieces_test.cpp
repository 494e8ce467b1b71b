#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "board/geometry.h"
#include "eval/attack_info.h"
#include "eval/material.h"
#include "eval/pieces.h"
#include "eval/pieces_internal.h"
#include "eval/pieces_fixture.h"
#include "support/mirror.h"

using namespace tarvelo;
using test::squares;
using test::TestBoard;

namespace {

struct Pair {
  int opening, endgame;
  bool operator==(const Pair&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pair& p) {
  return os << "(" << p.opening << ", " << p.endgame << ")";
}
Pair pair_of(PackedScore s) { return {opening_of(s), endgame_of(s)}; }

uint8_t flags_of_ending(int kind) { return static_cast<uint8_t>(kind << 2); }

PawnEntry entry_with_passers(uint8_t white_files, uint8_t black_files) {
  PawnEntry e{};
  e.white_passed_files = white_files;
  e.black_passed_files = black_files;
  return e;
}

// Both stages on a board, with the state kept for inspection.
struct Stages {
  TestBoard board;
  PawnEntry pawns;
  PieceEvalState acc{};
  PackedScore piece_terms;
  Stages(const char* placement, const PawnEntry& entry = PawnEntry{})
      : board(placement), pawns(entry) {
    piece_terms = evaluate_piece_terms(board.get(), &pawns, &acc);
  }
  Pair king_terms(uint8_t flags = 0) {
    return pair_of(evaluate_king_terms(board.get(), &pawns, flags, &acc));
  }
};

// Hand-counted sums of the piece visits in small positions; each row names the feature the
// position is built around.
TEST(PieceTerms, WorkedPositions) {
  struct Case {
    const char* placement;
    Pair expected;
    const char* feature;
  };
  const Case cases[] = {
      // bishop b5: mobility a6 c6 (10,10), loose knight (5,5), pin on the knight (2,5);
      // knight c6: next to its king (4,2), four squares forward (24,32)
      {"4k3/8/2n5/1B6/8/8/8/K7", {-11, -14}, "x-ray pin b5/c6/e8"},
      // rook d1: by its king (3,1), 14 squares (28,42), open file (23,16)
      {"k7/8/8/8/8/8/8/3R3K", {54, 59}, "rook on an open file"},
      // the same with the king up the file: (15,0) more, the zone attack adds no score
      {"3k4/8/8/8/8/8/8/3R3K", {69, 59}, "rook on an open file, king ahead"},
      // bishop a7: b8 (5,5), trapped by b6 and c7 (-80,-80)
      {"7k/B1p5/1p6/8/8/8/8/7K", {-75, -75}, "bishop a7 trapped by b6 c7"},
      // only b6: the loose pawn (3,4) and the weak square colour (0,2), trap (-40,-40)
      {"7k/B7/1p6/8/8/8/8/7K", {-32, -29}, "bishop a7 half trapped"},
      // knight: four forward squares (24,32), loose pawn c5 (3,4), outpost (9,11) + (3,3)
      {"7k/8/8/2p5/4N3/3P4/8/K7", {39, 50}, "knight outpost e4"},
      // the same on the fifth rank: outpost (11,13) + (3,3)
      {"7k/8/2p5/4N3/3P4/8/8/K7", {41, 52}, "knight outpost e5"},
  };
  for (const Case& c : cases) {
    Stages s(c.placement);
    EXPECT_EQ(pair_of(s.piece_terms), c.expected) << c.feature;
  }
}

TEST(PieceTerms, XrayFieldsOfPinAndCheck) {
  Stages pin("4k3/8/2n5/1B6/8/8/8/K7");
  EXPECT_EQ(pin.board->state->white_xray_blockers, squares({C6}));
  EXPECT_EQ(pin.board->white_xray_source[C6], B5);

  // A checking rook: the empty squares between it and the king become x-ray blockers (with
  // no bonus) in the full evaluation, but not in the attack-only pass.
  Stages check("3k4/8/8/8/8/8/8/3R3K");
  const Bitboard between = squares({D2, D3, D4, D5, D6, D7});
  EXPECT_EQ(check.board->state->white_xray_blockers, between);
  EXPECT_EQ(check.board->white_xray_source[D2], D1);
  EXPECT_EQ(check.acc.king_attack[BLACK], (1u << 16) + 25);
  compute_attack_info(check.board.get());
  EXPECT_EQ(check.board->state->white_xray_blockers, 0u);
  EXPECT_EQ(check.board->state->black_king_checkers, squares({D1}));
}

TEST(KingTerms, KingDanger) {
  // Queen h4, rook f8, knight e4 and pawn g3 hit the zone of g1: 4 attackers, weight 80.
  Stages s("k4r2/8/8/8/4n2q/6p1/5PPP/6K1");
  EXPECT_EQ(s.acc.king_attack[WHITE], (4u << 16) + 80);
  EXPECT_EQ(king_danger(s.acc.king_attack[WHITE], 0, true, 2), 160);
  EXPECT_EQ(king_danger(s.acc.king_attack[WHITE], 24, true, 2), 184);
  // Without a queen the danger shrinks with the attacker's rooks, bishops and knights.
  EXPECT_EQ(king_danger(s.acc.king_attack[WHITE], 0, false, 2), 40);
  EXPECT_EQ(king_danger(s.acc.king_attack[WHITE], 24, false, 3), 69);
  // Attackers beyond the table's end count as the last entry.
  EXPECT_EQ(king_danger((20u << 16) + 100, 0, true, 0), 625);

  // The shelter of the pawn entry joins the danger in the king terms.
  PawnEntry with_shelter{};
  with_shelter.white_shelter = pack_score(24, 0);
  Stages sheltered("k4r2/8/8/8/4n2q/6p1/5PPP/6K1", with_shelter);
  EXPECT_EQ(s.king_terms().opening - sheltered.king_terms().opening, 24);
}

TEST(KingTerms, WorkedPositions) {
  struct Case {
    const char* placement;
    uint8_t white_passers, black_passers;
    Pair expected;
    const char* feature;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/7P/6KR", 0, 0, {-50, 0}, "rook h1 shut in by king g1, pawn h2"},
      {"6kr/7p/8/8/8/8/8/K7", 0, 0, {50, 0}, "rook h8 shut in by king g8, pawn h7"},
      {"8/4P3/8/8/8/7k/8/K7", 0x10, 0, {55, 110}, "free passer on the seventh"},
      {"k7/8/8/8/8/8/4p3/7K", 0, 0x10, {-55, -110}, "free Black passer on the second"},
      {"k7/8/8/8/8/8/6p1/6K1", 0, 0, {0, 5}, "loose enemy pawn by the king"},
      {"7k/8/8/8/8/8/8/K5R1", 0, 0, {5, 20}, "edge king cut off along an empty file"},
      {"7k/6p1/8/8/8/8/8/K5R1", 0, 0, {0, 5}, "edge king cut off, a pawn on the file"},
  };
  for (const Case& c : cases) {
    Stages s(c.placement, entry_with_passers(c.white_passers, c.black_passers));
    EXPECT_EQ(s.king_terms(), c.expected) << c.feature;
  }
}

TEST(KingTerms, TwoThreatsScoreOnce) {
  // Pawn d4 hits the knight c5; the knight e6 hits the rook g7.
  Stages one("k7/8/8/2n5/3P4/8/8/K7");
  Stages two("k7/6r1/4N3/2n5/3P4/8/8/K7");
  EXPECT_EQ(one.acc.threats[WHITE], 1);
  EXPECT_EQ(two.acc.threats[WHITE], 2);
  EXPECT_EQ(two.acc.threats[BLACK], 0);
  const Pair with_two = two.king_terms();
  two.acc.threats[WHITE] = 1;
  const Pair with_one = two.king_terms();
  two.acc.threats[WHITE] = 3;
  const Pair with_three = two.king_terms();
  EXPECT_EQ((Pair{with_two.opening - with_one.opening, with_two.endgame - with_one.endgame}),
            (Pair{15, 25}));
  EXPECT_EQ(with_three, with_two);
}

// Rook and queen endings change the passed-pawn terms; each row is the difference between the
// special ending and no special ending.
TEST(KingTerms, PassersInRookAndQueenEndings) {
  struct Case {
    const char* placement;
    uint8_t white_passers;
    int ending;
    Pair difference;
  };
  const Case cases[] = {
      {"4R3/4P3/8/8/8/8/r6k/K7", 0x10, EG_ROOKS, {-100, -100}},
      {"4R3/8/4P3/8/8/8/r6k/K7", 0x10, EG_ROOKS, {-25, -25}},
      {"4R3/8/8/4P3/8/8/r6k/K7", 0x10, EG_ROOKS, {0, 0}},
      // king in front of its a-pawn, cut off by a rook on the b-file
      {"8/K7/8/P7/8/8/1r5k/7R", 0x01, EG_ROOKS, {0, -8}},
      {"4Q3/4P3/8/8/8/8/q6k/K7", 0x10, EG_QUEENS, {30, 30}},
      {"8/8/8/3P4/8/8/q6k/K2Q4", 0x08, EG_QUEENS, {10, 10}},
  };
  for (const Case& c : cases) {
    Stages s(c.placement, entry_with_passers(c.white_passers, 0));
    const Pair plain = s.king_terms();
    const Pair special = s.king_terms(flags_of_ending(c.ending));
    EXPECT_EQ((Pair{special.opening - plain.opening, special.endgame - plain.endgame}),
              c.difference)
        << c.placement;
  }
}

// The placement of a board's colour image: ranks flipped, colours exchanged.
std::string mirrored_placement(const Position* pos) {
  const std::string fen = test::mirror_fen(test::fen_of(pos));
  return fen.substr(0, fen.find(' '));
}

// The pawn entry of the colour image: fields exchanged (the square colours swap with the
// ranks).
PawnEntry mirrored_entry(const PawnEntry& e) {
  PawnEntry m = e;
  m.white_shelter = e.black_shelter;
  m.black_shelter = e.white_shelter;
  m.white_light_pawns = e.black_dark_pawns;
  m.white_dark_pawns = e.black_light_pawns;
  m.black_light_pawns = e.white_dark_pawns;
  m.black_dark_pawns = e.white_light_pawns;
  m.white_passed_files = e.black_passed_files;
  m.black_passed_files = e.white_passed_files;
  return m;
}

Bitboard flip(Bitboard b) { return __builtin_bswap64(b); }

// Over random boards: the colour image scores the exact negative and has mirrored attack
// fields, and the attack-only pass agrees with the full evaluation (x-ray blockers differ by
// the squares between a checking slider and the king).
TEST(PiecesProperty, MirrorSymmetryAndAttackAgreement) {
  std::mt19937 rng(2024);
  const int endings[] = {EG_NONE, EG_QUEENS, EG_ROOKS};
  for (int round = 0; round < 3000; ++round) {
    TestBoard board("8/8/8/8/8/8/8/8");
    test::random_placement(board, rng, 28);
    PawnEntry entry{};
    std::uniform_int_distribution<int> small(0, 12);
    entry.white_light_pawns = static_cast<uint8_t>(small(rng));
    entry.white_dark_pawns = static_cast<uint8_t>(small(rng));
    entry.black_light_pawns = static_cast<uint8_t>(small(rng));
    entry.black_dark_pawns = static_cast<uint8_t>(small(rng));
    entry.white_shelter = pack_score(small(rng) * 5, 0);
    entry.black_shelter = pack_score(small(rng) * 5, 0);
    entry.white_passed_files = static_cast<uint8_t>(rng());
    entry.black_passed_files = static_cast<uint8_t>(rng());
    const uint8_t flags = flags_of_ending(endings[round % 3]);
    const std::string trace = "round " + std::to_string(round);

    const PackedScore score = evaluate_pieces(board.get(), &entry, flags);
    const PlyState full = *board->state;

    const std::string image = mirrored_placement(board.get());
    TestBoard mirror(image.c_str());
    const PawnEntry mirror_entry = mirrored_entry(entry);
    const PackedScore mirror_score = evaluate_pieces(mirror.get(), &mirror_entry, flags);
    EXPECT_EQ(pair_of(mirror_score), pair_of(-score)) << trace << " " << image;
    const PlyState* m = mirror->state;
    EXPECT_EQ(m->white_attacks, flip(full.black_attacks)) << trace;
    EXPECT_EQ(m->white_king_checkers, flip(full.black_king_checkers)) << trace;
    EXPECT_EQ(m->white_xray_blockers, flip(full.black_xray_blockers)) << trace;

    compute_attack_info(board.get());
    const PlyState* quick = board->state;
    EXPECT_EQ(quick->white_attacks, full.white_attacks) << trace;
    EXPECT_EQ(quick->black_attacks, full.black_attacks) << trace;
    EXPECT_EQ(quick->white_king_checkers, full.white_king_checkers) << trace;
    EXPECT_EQ(quick->black_king_checkers, full.black_king_checkers) << trace;
    Bitboard between[2] = {0, 0};  // by colour of the checking slider
    const int kings[2] = {board->black_king_square, board->white_king_square};
    for (int us = 0; us < 2; ++us) {
      const Bitboard checkers = us == WHITE ? full.black_king_checkers : full.white_king_checkers;
      for (Bitboard b = checkers; b;) {
        const int sq = pop_lsb(b);
        if (piece_kind(board->board[sq]) >= WHITE_LIGHT_BISHOP)
          between[us] |= check_block_mask[kings[1 - us]][sq] & ~bit(sq);
      }
    }
    EXPECT_EQ(full.white_xray_blockers, quick->white_xray_blockers | between[WHITE]) << trace;
    EXPECT_EQ(full.black_xray_blockers, quick->black_xray_blockers | between[BLACK]) << trace;
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
