// The evaluation driver: eval cache, lazy exit, the combination of the terms, drawn endings
// and the gain table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/make_move.h"
#include "eval/attack_info.h"
#include "eval/driver_fixture.h"
#include "eval/gain.h"
#include "eval/psq.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo {
namespace {

using test::add_previous_ply;
using test::fresh_static_eval;
using test::OwnedPosition;
using test::set_up;
using test::table_value;
using test::white_view;

constexpr const char* MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* MIDDLEGAME_BLACK = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 1 8";
constexpr const char* PAWN_ENDING = "8/pp3k2/2p5/3P4/1P3K2/P7/8/8 w - - 0 1";

struct AttackFields {
  Bitboard white_attacks, black_attacks, white_xray, black_xray, white_checkers, black_checkers;
  bool operator==(const AttackFields&) const = default;
};

AttackFields attack_fields(const PlyState* st) {
  return {st->white_attacks,       st->black_attacks,       st->white_xray_blockers,
          st->black_xray_blockers, st->white_king_checkers, st->black_king_checkers};
}

void poison_attack_fields(PlyState* st) {
  st->white_attacks = st->black_attacks = 0xDEADBEEFDEADBEEFULL;
  st->white_xray_blockers = st->black_xray_blockers = 0xDEADBEEFDEADBEEFULL;
  st->white_king_checkers = st->black_king_checkers = 0xDEADBEEFDEADBEEFULL;
}

// What the attack pass alone gives for the current position.
AttackFields reference_attack_fields(Position* pos) {
  PlyState saved = *pos->state;
  compute_attack_info(pos);
  AttackFields f = attack_fields(pos->state);
  *pos->state = saved;
  return f;
}

uint64_t cache_word(const Position* pos) { return eval_cache[pos->state->key & (EVAL_CACHE_SIZE - 1)]; }

TEST(EvalCache, SecondEvaluationIsAHitWithTheSameScore) {
  for (const char* fen : {MIDDLEGAME, MIDDLEGAME_BLACK, PAWN_ENDING}) {
    SCOPED_TRACE(fen);
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, fen);
    const int first = fresh_static_eval(pos);
    EXPECT_EQ(cache_word(pos), (pos->state->key & ~uint64_t{0xFFFF}) | (static_cast<uint64_t>(first) & 0xFFFF));
    const AttackFields fields = reference_attack_fields(pos);
    poison_attack_fields(pos->state);
    pos->state->lazy_count = 9;
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
    EXPECT_EQ(pos->state->static_eval, first);
    EXPECT_EQ(pos->state->lazy_count, 0);
    EXPECT_EQ(pos->state->positional_score, white_view(pos) - table_value(pos));
    EXPECT_TRUE(attack_fields(pos->state) == fields);
  }
}

// A slot answers only for its own key, with its 16 bits taken as a signed score.
TEST(EvalCache, StoredScoreIsSignExtendedAndVerifiedByKey) {
  struct Case {
    const char* fen;
    int planted;
    uint64_t key_change;  // applied to the key in the planted word
    bool hit;
  };
  const Case cases[] = {
      {MIDDLEGAME, -1234, 0, true},
      {MIDDLEGAME_BLACK, -1234, 0, true},
      {MIDDLEGAME_BLACK, 4321, 0, true},
      {MIDDLEGAME, 4321, uint64_t{1} << 16, false},
      {MIDDLEGAME, 4321, uint64_t{1} << 63, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " planted " + std::to_string(c.planted));
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, c.fen);
    const int real = fresh_static_eval(pos);
    ASSERT_NE(real, c.planted);
    const AttackFields fields = reference_attack_fields(pos);
    eval_cache[pos->state->key & (EVAL_CACHE_SIZE - 1)] =
        ((pos->state->key ^ c.key_change) & ~uint64_t{0xFFFF}) | (static_cast<uint16_t>(c.planted));
    poison_attack_fields(pos->state);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
    EXPECT_EQ(pos->state->static_eval, c.hit ? c.planted : real);
    EXPECT_EQ(pos->state->positional_score, white_view(pos) - table_value(pos));
    EXPECT_TRUE(attack_fields(pos->state) == fields);
  }
}

// The estimate is the previous positional score moved on by the last move's psq change; the
// margin widens by 16 for each lazy estimate below.
TEST(LazyExit, TakenOnlyOutsideTheWindowWidenedByTheMargin) {
  struct Case {
    const char* fen;
    int prev_lazy;
    int low_offset;   // lazy_low = S + low_offset (S = the estimate seen by the mover)
    int high_offset;  // lazy_high = S + high_offset
    bool lazy;
  };
  const Case cases[] = {
      {MIDDLEGAME, 0, 1, 1000, true},         {MIDDLEGAME, 0, 0, 1000, false},
      {MIDDLEGAME, 0, -1000, -1, true},       {MIDDLEGAME, 0, -1000, 0, false},
      {MIDDLEGAME_BLACK, 2, 33, 1000, true},  {MIDDLEGAME_BLACK, 2, 32, 1000, false},
      {MIDDLEGAME_BLACK, 2, -1000, -33, true}, {MIDDLEGAME_BLACK, 2, -1000, -32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " prev_lazy " + std::to_string(c.prev_lazy) + " offsets " +
                 std::to_string(c.low_offset) + " " + std::to_string(c.high_offset));
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, c.fen);
    const int full = fresh_static_eval(pos);
    set_up(pos, c.fen);
    const int prev_positional = 77;
    add_previous_ply(pos, prev_positional, c.prev_lazy);
    const int value = table_value(pos);
    const int estimate = value + prev_positional;
    const int mover_view = pos->side_to_move == WHITE ? -estimate : estimate;
    const AttackFields fields = reference_attack_fields(pos);
    eval_cache_clear();
    poison_attack_fields(pos->state);
    evaluate(pos, mover_view + c.low_offset, mover_view + c.high_offset, 0);
    const PlyState* st = pos->state;
    if (c.lazy) {
      EXPECT_EQ(st->lazy_count, c.prev_lazy + 1);
      EXPECT_EQ(white_view(pos), estimate);
      EXPECT_EQ(st->positional_score, estimate - value);
      EXPECT_EQ(cache_word(pos), 0u) << "a lazy estimate must not be cached";
    } else {
      EXPECT_EQ(st->lazy_count, 0);
      EXPECT_EQ(st->static_eval, full);
    }
    EXPECT_TRUE(attack_fields(st) == fields);
  }
}

TEST(LazyExit, EstimateFollowsThePsqChangeOfTheLastMove) {
  struct Case {
    const char* fen;  // the position after the move
    Move move;
    PieceCode captured;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", make_move_code(G1, F3), EMPTY},
      {"rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", make_move_code(E4, D5), BLACK_PAWN},
      {"rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2", make_move_code(G8, F6), EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, c.fen);
    pos->state->captured = c.captured;
    add_previous_ply(pos, -40, 0);
    const int from = move_from(c.move), to = move_to(c.move);
    const PieceCode moved = pos->board[to];
    PackedScore delta = psq_table[moved][to] - psq_table[moved][from];
    if (c.captured) delta -= psq_table[c.captured][to];
    const int estimate = table_value(pos) - 40 + fold_score(delta, material_phase(pos->state->material));
    eval_cache_clear();
    evaluate(pos, 30000, 30000, c.move);  // every estimate lies below this window
    EXPECT_EQ(pos->state->lazy_count, 1);
    EXPECT_EQ(white_view(pos), estimate);
  }
}

// Endings whose score the estimate would misjudge take the full evaluation; kings and pawns
// always take the pawn-ending evaluation, which counts as one lazy step.
TEST(LazyExit, NotTakenInEndingsItWouldMisjudge) {
  struct Case {
    const char* fen;
    int lazy_count;  // after a previous ply with lazy_count 5 and a window the estimate misses
  };
  const Case cases[] = {
      {PAWN_ENDING, 1},
      {KING_PAWN_OPPOSITION_FEN, 1},
      {BISHOP_KNIGHT_MATE_FEN, 0},         // bishop and knight mate
      {WRONG_ROOK_PAWN_BISHOP_FEN, 0},          // White's lone minor, one pawn file
      {"8/2p5/4k3/8/2b5/8/1P1K4/8 b - - 0 1", 0},      // Black's lone minor, one pawn file
      {"6k1/6pp/8/8/8/8/PP6/4KB2 w - - 0 1", 6},       // lone minor, two pawn files
      {MIDDLEGAME, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, c.fen);
    const int full = fresh_static_eval(pos);
    set_up(pos, c.fen);
    add_previous_ply(pos, 0, 5);
    eval_cache_clear();
    evaluate(pos, 30000, 30000, 0);
    EXPECT_EQ(pos->state->lazy_count, c.lazy_count);
    if (c.lazy_count <= 1) {
      EXPECT_EQ(pos->state->static_eval, full);
    }
    if (c.lazy_count == 1) {
      EXPECT_EQ(pos->state->positional_score, 0);
    }
  }
}

// Bishop and knight mate only in a corner of the bishop's colour (light here: a8, h1).
TEST(Combination, BishopKnightMateScoreGrowsTowardsTheBishopsCorner) {
  auto score_with_king_on = [](const char* fen) {
    OwnedPosition owned;
    set_up(owned.get(), fen);
    fresh_static_eval(owned.get());
    return white_view(owned.get());
  };
  const int centre = score_with_king_on(BISHOP_KNIGHT_MATE_FEN);
  const int near_corner = score_with_king_on("8/1k6/8/8/8/5K2/8/5BN1 w - - 0 1");
  const int corner = score_with_king_on("k7/8/8/8/8/5K2/8/5BN1 w - - 0 1");
  const int wrong_corner = score_with_king_on("8/8/8/8/8/5K2/8/k4BN1 w - - 0 1");
  const int right_corner = score_with_king_on("8/8/8/8/8/5K2/8/5BNk w - - 0 1");
  EXPECT_GT(centre, 0);
  EXPECT_LT(centre, near_corner);
  EXPECT_LT(near_corner, corner);
  EXPECT_LT(wrong_corner, right_corner);
}

TEST(Combination, FiftyMoveCounterFadesTheScore) {
  struct Case {
    int rule50;
    int numerator;  // of the factor n / 64
  };
  const Case cases[] = {{50, 64}, {51, 63}, {80, 34}, {100, 14}, {114, 0}, {115, 0}, {200, 0}};  // never below 0
  for (const char* placement : {"r1bqkb1r/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
                                "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/5N2/PPPP1PPP/RNB1K2R b KQkq -"}) {
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, std::string(placement) + " 0 1");
    fresh_static_eval(pos);
    const int base = white_view(pos);
    ASSERT_NE(base, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(placement) + " rule50 " + std::to_string(c.rule50));
      set_up(pos, std::string(placement) + " " + std::to_string(c.rule50) + " 1");
      fresh_static_eval(pos);
      EXPECT_EQ(white_view(pos), base * c.numerator / 64);
    }
  }
}

TEST(DrawnEndings, AdvantagesThatCannotBeWonScoreZero) {
  struct Case {
    const char* fen;
    bool drawn;
  };
  const Case cases[] = {
      // Light-square bishop and h-pawns: h8 is dark, the defender holds the corner...
      {WRONG_ROOK_PAWN_BISHOP_FEN, true},
      {"7k/8/8/8/7P/7P/8/4KB2 b - - 0 1", true},
      {"6k1/6p1/7p/8/7P/8/8/4KB2 w - - 0 1", true},
      // ...unless the h5 pawn rams h6 with g7 still there, or the king is away from h8...
      {"6k1/6p1/7p/7P/8/8/8/4KB2 w - - 0 1", false},
      {"8/8/8/4k3/7P/8/8/4KB2 w - - 0 1", false},
      // ...or the bishop covers the corner.
      {"6k1/8/8/8/7P/8/8/4B1K1 w - - 0 1", false},
      // Dark-square bishop and a-pawn.
      {"1k6/8/8/8/P7/8/8/4B1K1 w - - 0 1", true},
      {"1k6/8/8/8/P7/8/8/4KB2 w - - 0 1", false},
      // Knight and a rook pawn on the seventh with the king in the corner.
      {"k7/P7/8/8/8/8/8/4K1N1 w - - 0 1", true},
      {"k7/8/P7/8/8/8/8/4K1N1 w - - 0 1", false},
      {"7k/7P/8/8/8/8/8/1N2K3 w - - 0 1", true},
      // A lone minor without pawns.
      {"7k/8/8/4N3/3K4/8/8/8 w - - 0 1", true},
      // The defender to move, with king and blocked pawns only, has no move.
      {"7k/5K1p/7P/6N1/8/8/8/8 b - - 0 1", true},
      {"7k/5K2/8/6N1/8/8/P7/8 b - - 0 1", true},
      {"7k/5K2/8/6N1/8/8/P7/8 w - - 0 1", false},
      {"7k/5K1p/8/6N1/8/8/P7/8 b - - 0 1", false},
      // A blocked pawn that can capture, or take en passant, still has a move.
      {"7k/5K2/8/p1p3N1/P1PN4/8/8/8 b - - 0 1", false},
      {"7k/5K2/8/p5N1/P1P5/8/8/8 b - - 0 1", true},
      {"7k/5K2/8/6N1/Pp6/1N6/8/8 b - a3 0 1", false},
      {"7k/5K2/8/6N1/Pp6/1N6/8/8 b - - 0 1", true},
  };
  for (const Case& c : cases) {
    for (const std::string& fen : {std::string(c.fen), test::mirror_fen(c.fen)}) {
      SCOPED_TRACE(fen);
      OwnedPosition owned;
      set_up(owned.get(), fen);
      const int v = fresh_static_eval(owned.get());
      if (c.drawn) {
        EXPECT_EQ(v, 0);
      } else {
        EXPECT_NE(v, 0);
      }
    }
  }
}

TEST(PawnEnding, KingAndPawnVerdictsThroughTheWholeEvaluation) {
  struct Case {
    const char* fen;
    int static_eval;
  };
  const Case cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 585},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -585},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},
      {KING_PAWN_OPPOSITION_FEN, -487},
  };
  for (const Case& c : cases) {
    for (bool mirrored : {false, true}) {
      const std::string fen = mirrored ? test::mirror_fen(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      OwnedPosition owned;
      set_up(owned.get(), fen);
      EXPECT_EQ(fresh_static_eval(owned.get()), c.static_eval);
      EXPECT_EQ(owned->state->positional_score, 0);
    }
  }
}

// The set-up evaluation has no move to learn from and must leave complete attack fields. The
// full evaluation also marks the empty squares between a checking slider and the king as
// x-ray blockers, which the attack pass leaves out; on occupied squares the two agree.
TEST(SetUpEvaluation, FillsTheAttackFieldsAndLeavesTheGainTable) {
  const char* fens[] = {
      START_FEN, MIDDLEGAME_BLACK, PAWN_ENDING,
      FOOLS_MATE_FEN,  // White in check
      "4k3/8/8/8/8/8/8/q3K3 w - - 0 1",                                 // along the rank
      "4k3/8/2n5/8/B7/8/8/4K3 b - - 0 1",                               // pinned knight
  };
  auto saved_gains = std::make_unique<int16_t[]>(sizeof gain_table / sizeof(int16_t));
  for (int i = 0; i < 16 * 4096; ++i) (&gain_table[0][0][0])[i] = static_cast<int16_t>(i % 97 - 48);
  std::memcpy(saved_gains.get(), gain_table, sizeof gain_table);
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, fen);
    const AttackFields expected = reference_attack_fields(pos);
    poison_attack_fields(pos->state);
    fresh_static_eval(pos);
    AttackFields full = attack_fields(pos->state);
    full.white_xray &= pos->occupied;
    full.black_xray &= pos->occupied;
    EXPECT_TRUE(full == expected);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);  // through the cache
    EXPECT_TRUE(attack_fields(pos->state) == expected);
    EXPECT_EQ(std::memcmp(saved_gains.get(), gain_table, sizeof gain_table), 0);
  }
  gain_table_clear();
}

// Entries jump up to a larger gain and otherwise decay by one; only quiet moves between two
// full evaluations teach, and only the moving thread's slice.
TEST(GainTable, LearnsThePositionalGainOfQuietMoves) {
  struct Case {
    const char* fen;  // the position after the move
    Move move;
    int16_t before;
    PieceCode captured;
    int prev_lazy;
    int16_t after;
  };
  const Move nf3 = make_move_code(G1, F3), nf6 = make_move_code(G8, F6);
  const char* after_nf3 = "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1";
  const char* after_nf6 = "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2";
  const Case cases[] = {
      {after_nf3, nf3, 10, EMPTY, 0, 40},  {after_nf3, nf3, 40, EMPTY, 0, 40},
      {after_nf3, nf3, 100, EMPTY, 0, 99}, {after_nf3, nf3, -5, EMPTY, 1, -5},
      {after_nf3, nf3, -5, BLACK_PAWN, 0, -5},
      {after_nf6, nf6, -30, EMPTY, 0, 40}, {after_nf6, nf6, 50, EMPTY, 0, 49},
  };
  constexpr int THREAD = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " before " + std::to_string(c.before));
    OwnedPosition owned;
    Position* pos = owned.get();
    set_up(pos, c.fen);
    fresh_static_eval(pos);
    const int positional = pos->state->positional_score;
    set_up(pos, c.fen);
    pos->state->captured = c.captured;
    pos->thread_index = THREAD;
    // A previous positional score from which the mover gained 40.
    add_previous_ply(pos, pos->side_to_move == WHITE ? positional + 40 : positional - 40, c.prev_lazy);
    gain_table_clear();
    const PieceCode piece = pos->board[move_to(c.move)];
    gain_table[THREAD][piece][c.move & 0xFFF] = c.before;
    eval_cache_clear();
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, c.move);
    EXPECT_EQ(pos->state->positional_score, positional);
    EXPECT_EQ(gain_table[THREAD][piece][c.move & 0xFFF], c.after);
    EXPECT_EQ(gain_table[0][piece][c.move & 0xFFF], 0);
  }
  gain_table_clear();
}

// A second queen puts the counts outside the material table until it leaves the board.
TEST(Material, SecondQueenUsesTheFallbackUntilItIsCaptured) {
  OwnedPosition owned;
  Position* pos = owned.get();
  set_up(pos, "8/1Pk5/8/8/8/8/8/3QK3 w - - 0 1");
  fresh_static_eval(pos);
  const Move promotion = make_move_code(B7, B8, MOVE_PROMO_QUEEN);
  make_move_white(pos, promotion);
  ASSERT_TRUE(pos->state->material & MATERIAL_UNUSUAL);
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, promotion);
  EXPECT_TRUE(pos->state->material & MATERIAL_UNUSUAL);
  EXPECT_EQ(pos->state->material_flags, material_fallback_flags(pos));
  EXPECT_EQ(pos->state->material_flags, WHITE_HAS_PIECES);
  EXPECT_EQ(white_view(pos) - pos->state->positional_score, material_fallback_value(pos));

  const Move capture = make_move_code(C7, B8);
  make_move_black(pos, capture);
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, capture);
  EXPECT_FALSE(pos->state->material & MATERIAL_UNUSUAL);
  const MaterialEntry& entry = material_table[material_index(pos->state->material)];
  EXPECT_EQ(pos->state->material_flags, entry.flags);
  EXPECT_EQ(white_view(pos) - pos->state->positional_score, entry.value);
}

}  // namespace
}  // namespace tarvelo
