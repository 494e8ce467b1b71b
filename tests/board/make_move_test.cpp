/*
 * Plays moves on positions set up from FEN and checks that the incrementally updated fields equal
 * a fresh recomputation and that taking the move back restores the position. Most tests follow one
 * path: set up, take a snapshot, turn text into a move code, make it, inspect the new PlyState,
 * unmake and compare with the snapshot. Two tables of rows drive the parameterised tests for
 * making moves and for pseudo-legality. The move poll and its counter are globals, so the tests
 * that change them put them back, while the others avoid the poll by giving the position a nonzero
 * thread_index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/side.h"
#include "board/move_poll.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "support/chess960_mode.h"
#include "support/fen_position.h"
#include "support/fresh_state.h"
#include "support/positions.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

constexpr const char* START = START_FEN;

// A coordinate move with the kind it has in `pos`: castling for a two-file king move, en
// passant for a pawn moving to the en-passant square, a promotion for a trailing letter.
Move move_in(const Position* pos, const std::string& text) {
  // The text is read as two squares of two characters, so \"a7a8q\" gives a7 and a8 and leaves the
  // letter at index 4.
  int from = square_from_text(text.c_str()), to = square_from_text(text.c_str() + 2);
  int kind = MOVE_NORMAL;
  PieceCode p = pos->board[from];
  // piece_kind is compared with the white codes for both sides, as black rows such as e8g8 pass
  // through here too. A difference of two in square numbers is two files on one rank.
  if (piece_kind(p) == WHITE_KING && (from - to == 2 || to - from == 2)) kind = MOVE_CASTLE;
  // The file has to change, so a plain push onto the en-passant square stays a normal move. With
  // no right ep_square is 0, which is also a1; a black pawn capturing there promotes, and its
  // letter replaces the kind below.
  if (piece_kind(p) == WHITE_PAWN && to == pos->state->ep_square && file_of(from) != file_of(to))
    kind = MOVE_EN_PASSANT;
  // The letter's place in \"nbrq\" is added to the knight kind, so the four promotion kinds must
  // be consecutive in this order: b gives 1, q gives 3. The letter must be one of the four, since
  // the result of find is not checked.
  if (text.size() == 5) kind = MOVE_PROMO_KNIGHT + static_cast<int>(std::string("nbrq").find(text[4]));
  return make_move_code(from, to, kind);
}

// One move and the state expected after it. castling_after is the whole mask of rights left to
// both sides, not the rights lost.
struct MoveCase {
  const char* name;
  const char* fen;
  const char* move;
  uint8_t castling_after;
  const char* ep_after;  // "-" for none
  PieceCode captured;
  const char* square;  // a square to look at afterwards, and the piece expected there
  PieceCode piece;
  bool unusual;  // MATERIAL_UNUSUAL set after the move
};

// En passant leaves captured EMPTY, so its rows look at the emptied square of the taken pawn
// instead. A double push sets the en-passant square only with an enemy pawn beside the
// destination: e2e4 gives e3 with a black pawn on f4 and nothing when alone. A promotion is
// unusual when it adds a second queen or a second knight, while a dark bishop next to a light one
// is not.
const MoveCase MOVE_CASES[] = {
    {"WhiteShortCastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "e1g1", BLACK_OO | BLACK_OOO, "-", EMPTY, "f1", WHITE_ROOK, false},
    {"WhiteLongCastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "e1c1", BLACK_OO | BLACK_OOO, "-", EMPTY, "d1", WHITE_ROOK, false},
    {"BlackShortCastle", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", "e8g8", WHITE_OO | WHITE_OOO, "-", EMPTY, "f8", BLACK_ROOK, false},
    {"BlackLongCastle", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", "e8c8", WHITE_OO | WHITE_OOO, "-", EMPTY, "d8", BLACK_ROOK, false},
    {"KingMoveLosesBothRights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "e1f2", BLACK_OO | BLACK_OOO, "-", EMPTY, "e1", EMPTY, false},
    {"RookMoveLosesOneRight", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", "a8a5", WHITE_OO | WHITE_OOO | BLACK_OO, "-", EMPTY, "a5", BLACK_ROOK, false},
    {"CaptureOnH8LosesBlackShort", "r3k2r/8/8/8/8/8/1B6/4K3 w kq - 0 1", "b2h8", BLACK_OOO, "-", BLACK_ROOK, "h8", WHITE_DARK_BISHOP, false},
    {"BlackCapturesPawn", "4k3/8/8/8/8/8/4Pq2/4K3 b - - 3 1", "f2e2", 0, "-", WHITE_PAWN, "e2", BLACK_QUEEN, false},
    {"WhiteEnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, "-", EMPTY, "d5", EMPTY, false},
    {"BlackEnPassant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", 0, "-", EMPTY, "d4", EMPTY, false},
    {"BishopPromotionOnLight", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", 0, "-", EMPTY, "a8", WHITE_LIGHT_BISHOP, false},
    {"BishopPromotionOnDark", "4k3/7P/8/8/8/8/8/4K3 w - - 0 1", "h7h8b", 0, "-", EMPTY, "h8", WHITE_DARK_BISHOP, false},
    {"BlackBishopPromotionOnDark", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", 0, "-", EMPTY, "a1", BLACK_DARK_BISHOP, false},
    {"BlackBishopPromotionOnLight", "4k3/8/8/8/8/8/7p/4K3 b - - 0 1", "h2h1b", 0, "-", EMPTY, "h1", BLACK_LIGHT_BISHOP, false},
    {"FirstQueen", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0, "-", EMPTY, "a8", WHITE_QUEEN, false},
    {"SecondQueen", "4k3/P7/8/8/8/8/8/Q3K3 w - - 0 1", "a7a8q", 0, "-", EMPTY, "a8", WHITE_QUEEN, true},
    {"SecondBlackQueen", "4k3/8/8/8/8/8/p7/4K2q b - - 0 1", "a2a1q", 0, "-", EMPTY, "a1", BLACK_QUEEN, true},
    {"SecondKnightIsUnusual", "4k3/P7/8/8/8/8/8/1N2K3 w - - 0 1", "a7a8n", 0, "-", EMPTY, "a8", WHITE_KNIGHT, true},
    {"BishopOfOtherColourIsUsual", "4k3/7P/8/8/8/8/8/4KB2 w - - 0 1", "h7h8b", 0, "-", EMPTY, "h8", WHITE_DARK_BISHOP, false},
    {"CapturePromotion", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 0, "-", BLACK_ROOK, "b8", WHITE_KNIGHT, false},
    {"DoublePushBesideEnemy", "4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", 0, "e3", EMPTY, "e4", WHITE_PAWN, false},
    {"BlackDoublePushBesideEnemy", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", 0, "d6", EMPTY, "d5", BLACK_PAWN, false},
    {"DoublePushAlone", LONE_PAWN_FEN, "e2e4", 0, "-", EMPTY, "e4", WHITE_PAWN, false},
    // Square numbers run on across the board's edge: h4 + 1 is a5 and a5 - 1 is h4.
    {"DoublePushOnHFileIgnoresAFile", "4k3/8/8/p7/8/8/7P/4K3 w - - 0 1", "h2h4", 0, "-", EMPTY, "h4", WHITE_PAWN, false},
    {"BlackDoublePushOnAFileIgnoresHFile", "4k3/p7/8/8/7P/8/8/4K3 b - - 0 1", "a7a5", 0, "-", EMPTY, "a5", BLACK_PAWN, false},
    {"EnPassantRightExpires", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e1d1", 0, "-", EMPTY, "d5", BLACK_PAWN, false},
};

class MakeUnmake : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MakeUnmake, UpdatesIncrementallyAndRestoresExactly) {
  const MoveCase& c = GetParam();
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, c.fen);
  pos->thread_index = 1;  // no input poll from a test
  // Taken after thread_index is set and before the move, so it is the exact position the unmake
  // has to return to.
  const PositionSnapshot before = take_snapshot(pos);
  const Move m = move_in(pos, c.move);

  make_for_side(pos, m);
  // An assertion, because the field checks below mean little once the board contradicts itself.
  ASSERT_TRUE(board_is_consistent(pos));
  EXPECT_TRUE(state_is_fresh(pos));
  const PlyState* st = pos->state;
  // Making a move steps to the next PlyState of the stack and leaves the previous one in place for
  // the unmake.
  EXPECT_EQ(st, before.state + 1);
  EXPECT_EQ(pos->height, 1);
  EXPECT_EQ(pos->key_count, 1);
  EXPECT_EQ(st->move, m);
  EXPECT_EQ(st->castling, c.castling_after);
  // Square 0 stands for no en-passant right; a1 can never be a real one.
  EXPECT_EQ(st->ep_square, std::string(c.ep_after) == "-" ? 0 : square_from_text(c.ep_after));
  EXPECT_EQ(st->captured, c.captured);
  EXPECT_EQ(pos->board[square_from_text(c.square)], c.piece);
  EXPECT_EQ((st->material & MATERIAL_UNUSUAL) != 0, c.unusual);
  // The mover comes from the snapshot, since its origin square has been vacated by now and a
  // promoted pawn is no longer a pawn.
  const PieceCode mover = before.board[move_from(m)];
  // Castling resets the count here just as captures and pawn moves do. From a count of 5, e1f2
  // leads to 6 and e1g1 to 0.
  const bool resets = c.captured != EMPTY || piece_kind(mover) == WHITE_PAWN || move_kind(m) == MOVE_CASTLE;
  EXPECT_EQ(st->rule50, resets ? 0 : before.ply_state().rule50 + 1);

  unmake_for_side(pos, m);
  EXPECT_TRUE(same_position(before, take_snapshot(pos)));
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Board, MakeUnmake, ::testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keys, StartPositionAndFirstMove) {
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, START);
  // The literals pin the key tables and the way they are combined. A change to either fails here
  // even if the updates and the recomputation still agree with each other.
  EXPECT_EQ(pos->state->key, 0x9A06F9C22B5AD318ULL);
  EXPECT_EQ(pos->state->pawn_key, 0x148305DB2ED790FAULL);
  EXPECT_EQ(pos->state->material, 0x06683F20u);
  pos->thread_index = 1;
  make_move_white(pos, move_in(pos, "e2e4"));
  EXPECT_EQ(pos->state->key, 0xF86D95A9E5A2DC23ULL);
  // A make also records the new key in key_history, at index 1 after the first move.
  EXPECT_EQ(pos->key_history[1], 0xF86D95A9E5A2DC23ULL);
}

// The engine's own set-up and the incremental updates agree with the recomputation.
TEST(Keys, SetUpFromFenThenMovesStaysFresh) {
  auto owned = tarvelo::testing::position_from_fen(START);
  Position* pos = owned.get();
  ASSERT_TRUE(board_is_consistent(pos));
  EXPECT_TRUE(state_is_fresh(pos));
  EXPECT_EQ(pos->state->key, 0x9A06F9C22B5AD318ULL);
  pos->thread_index = 1;
  for (const char* text : {"e2e4", "c7c5", "g1f3", "d8a5"}) {
    make_for_side(pos, move_in(pos, text));
    ASSERT_TRUE(board_is_consistent(pos)) << text;
    EXPECT_TRUE(state_is_fresh(pos)) << text;
  }
}

TEST(MakeMove, OnlyWhiteMovesOfTheMainThreadCountTowardThePoll) {
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, START);
  // The counter is shared by the whole process, so its value is put back at the end for the tests
  // that follow.
  const uint64_t saved_counter = poll_counter;
  poll_counter = 1;  // far from a multiple of 4096, so the poll itself stays out of the way
  pos->thread_index = 0;
  make_move_white(pos, move_in(pos, "e2e4"));
  EXPECT_EQ(poll_counter, 2u);
  make_move_black(pos, move_in(pos, "e7e5"));
  EXPECT_EQ(poll_counter, 2u);
  // White is to move again, so the thread number alone keeps this move out of the count.
  pos->thread_index = 3;
  make_move_white(pos, move_in(pos, "d2d4"));
  EXPECT_EQ(poll_counter, 2u);
  // The node count, unlike the poll counter, took in all three moves, whatever the side or thread.
  EXPECT_EQ(pos->nodes, 3u);
  poll_counter = saved_counter;
}

// Every 4096th counted move calls the installed poll, before the move changes the board.
TEST(MakeMove, TheCountedMovesDriveTheInstalledPoll) {
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, START);
  pos->thread_index = 0;
  const uint64_t saved_counter = poll_counter;
  const MovePoll saved_poll = move_poll;
  // Static variables can be used by a lambda without a capture, which lets it convert to a plain
  // function pointer.
  static int calls, depth_seen, e2_piece_seen;
  // Statics keep their values when the test is repeated in one process, so the count has to start
  // again.
  calls = 0;
  move_poll = [](Position* p, int depth) {
    ++calls;
    depth_seen = depth;
    e2_piece_seen = p->board[12];  // e2
  };
  // The first make brings the count to 4095 and the second to 4096, the multiple that triggers the
  // poll. This works because the unmake between them does not touch the counter.
  poll_counter = 4094;
  make_move_white(pos, move_in(pos, "e2e4"));  // 4095
  EXPECT_EQ(calls, 0);
  // move_in reads the board after the move here, with e2 already empty, and so yields a normal
  // move. That is right for e2e4, but a castling or en-passant move would lose its kind this way.
  unmake_move_white(pos, move_in(pos, "e2e4"));
  make_move_white(pos, move_in(pos, "e2e4"));  // 4096
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(depth_seen, 0);
  EXPECT_NE(e2_piece_seen, 0);  // the pawn was still on e2
  unmake_move_white(pos, move_in(pos, "e2e4"));

  move_poll = nullptr;  // none installed: the count goes on, nothing is called
  // The next move reaches 8192 = 2 * 4096, a count at which an installed poll would be called.
  poll_counter = 8191;
  make_move_white(pos, move_in(pos, "e2e4"));
  EXPECT_EQ(poll_counter, 8192u);
  EXPECT_EQ(calls, 1);
  // The checks above are EXPECTs, which do not leave the test on failure, so both globals are
  // restored in that case too.
  move_poll = saved_poll;
  poll_counter = saved_counter;
}

// A short game with every kind of move, made and then taken back move by move, checking the
// incremental fields after each step.
TEST(MakeUnmakeSequence, GameWithEveryKindOfMove) {
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, START);
  pos->thread_index = 1;
  // White takes en passant on f6 and castles short, Black castles long and takes en passant on c3.
  // The pawn that lands there goes on over d2 to capture and promote on c1 while Black's first
  // queen still stands on d7, so the second-queen case occurs as well.
  const char* game[] = {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8e6", "f1e2",
                        "d8d7", "e1g1", "b8c6", "b2b4", "e8c8", "f3g5", "d5d4", "c2c4", "d4c3",
                        "g5e6", "c3d2", "e6d8", "d2c1q", "d8c6", "c1d1", "f1d1", "d7d1", "e2d1"};
  std::vector<PositionSnapshot> snapshots;
  std::vector<Move> moves;
  for (const char* text : game) {
    snapshots.push_back(take_snapshot(pos));
    // The kind is derived from the board, so the text has to be translated before its move is
    // made; the code is kept because the unmake needs the same one.
    moves.push_back(move_in(pos, text));
    make_for_side(pos, moves.back());
    ASSERT_TRUE(board_is_consistent(pos)) << text;
    ASSERT_TRUE(state_is_fresh(pos)) << text;
  }
  while (!moves.empty()) {
    unmake_for_side(pos, moves.back());
    moves.pop_back();
    // After the pop, moves.size() is the index of the move just taken back, so it names that move,
    // and the last snapshot is the position before it.
    ASSERT_TRUE(same_position(snapshots.back(), take_snapshot(pos))) << game[moves.size()];
    snapshots.pop_back();
  }
}

// Distinct values are planted in the root and in the PlyState above it, to tell apart what the
// null move copies, what it changes and what it leaves as it was.
TEST(NullMove, PassesTheTurnAndComesBack) {
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 4 30");
  PlyState* root = pos->state;
  root->static_eval = 37;
  root->positional_score = -12;
  root->lazy_count = 2;
  root->material_flags = 0x13;
  root->white_attacks = 0x1234;
  root->black_xray_blockers = 0x99;
  (root + 1)->material_flags = 0xF3;  // left over from an earlier node at this height
  (root + 1)->killer1 = 0x123;
  const uint64_t nodes = pos->nodes;
  const PositionSnapshot before = take_snapshot(pos);

  make_null_move(pos);
  const PlyState* st = pos->state;
  EXPECT_EQ(st, root + 1);
  EXPECT_EQ(pos->nodes, nodes + 1);
  EXPECT_EQ(pos->side_to_move, WHITE);
  EXPECT_EQ(pos->height, 1);
  EXPECT_EQ(st->move, 0);
  EXPECT_EQ(st->ep_square, 0);
  EXPECT_EQ(st->rule50, 5);
  // Two things leave or enter the key: the side to move and the en-passant right on the d-file,
  // file 3, which lapses with the pass.
  EXPECT_EQ(st->key, root->key ^ side_key ^ ep_keys[3]);
  EXPECT_TRUE(state_is_fresh(pos));
  // The evaluation is turned to the other side and lowered by 5: -37 - 5 = -42. The positional
  // score just below is copied with its sign unchanged.
  EXPECT_EQ(st->static_eval, -42);
  EXPECT_EQ(st->positional_score, -12);
  EXPECT_EQ(st->lazy_count, 2);
  // The two low bits are cleared from the flags already in this PlyState: 0xF3 becomes 0xF0. The
  // parent's 0x13 is not copied.
  EXPECT_EQ(st->material_flags, 0xF0);  // no null-move permission for either side
  EXPECT_EQ(st->white_attacks, 0x1234u);
  EXPECT_EQ(st->black_xray_blockers, 0x99u);
  // The killer move belongs to the height rather than to the node, so the null move must leave it
  // alone.
  EXPECT_EQ(st->killer1, 0x123);
  // The root's flags are set aside at the make, because the unmake has to bring them back.
  EXPECT_EQ(root->saved_material_flags, 0x13);

  // Clearing the field shows that the unmake really writes the saved value back, since an
  // untouched 0x13 would pass unnoticed.
  root->material_flags = 0;  // what the search below may have left here
  unmake_null_move(pos);
  EXPECT_EQ(root->material_flags, 0x13);
  PositionSnapshot expected = before;
  PlyState s = expected.ply_state();
  // The saved copy stays behind after the unmake, so the expected position gets it too; apart from
  // that the snapshot from before the null move has to match.
  s.saved_material_flags = 0x13;
  expected.set_ply_state(s);
  EXPECT_TRUE(same_position(expected, take_snapshot(pos)));
}

struct PseudoLegalCase {
  const char* name;
  const char* fen;
  const char* move;
  int kind;  // -1: the kind the move has in the position
  // Written into the opponent's attack set by the test, so a row can claim an attack without a
  // piece on the board to give it.
  Bitboard enemy_attacks;
  bool expected;
};

constexpr Bitboard at(Square sq) { return Bitboard{1} << sq; }

// For castling, the king's start, path and destination must not be attacked, but b1 need only be
// empty: an attack on it is accepted, a knight on it is not. Rows with an explicit kind model a
// move code that does not fit the position. The across-the-edge rows use square differences that
// look like captures: h2 is 15 and a4 is 24, a step of 9 just like e2 to f3, and a4 to h4 is 7
// like e2 to d3. A check of the difference alone would let them through.
const PseudoLegalCase PSEUDO_LEGAL_CASES[] = {
    {"EmptyOrigin", START, "e3e4", -1, 0, false},
    {"EnemyPiece", START, "e7e5", -1, 0, false},
    {"OwnPieceOnDestination", START, "d1d2", -1, 0, false},
    {"RookAlongFile", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h1h8", -1, 0, true},
    {"CaptureOfKing", "7k/8/8/8/8/8/8/4K2R w - - 0 1", "h1h8", -1, 0, false},
    {"SinglePush", START, "e2e3", -1, 0, true},
    {"DoublePush", START, "e2e4", -1, 0, true},
    {"DoublePushOntoPiece", "4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", "e2e4", -1, 0, false},
    {"DoublePushThroughPiece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", -1, 0, false},
    {"DoublePushNotFromSecondRank", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3e5", -1, 0, false},
    {"PushOntoPiece", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", "e2e3", -1, 0, false},
    {"PawnCapture", "4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2d3", -1, 0, true},
    {"PawnDiagonalToEmpty", START, "e2d3", -1, 0, false},
    {"PushToLastRankNeedsPromotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", -1, 0, false},
    {"Promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1, 0, true},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", -1, 0, true},
    {"EnPassantGone", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", MOVE_EN_PASSANT, 0, false},
    {"StaleEnPassantOntoPiece", "4k3/8/3n4/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", MOVE_EN_PASSANT, 0, false},
    {"StalePromotionKindOnRook", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1, 0, false},
    {"KnightJump", START, "g1f3", -1, 0, true},
    {"KnightNoJump", START, "g1g3", -1, 0, false},
    {"BishopBlocked", START, "f1c4", -1, 0, false},
    {"BishopOpen", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1a6", -1, 0, true},
    {"RookBlocked", START, "a1a3", -1, 0, false},
    {"QueenDiagonal", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1h5", -1, 0, true},
    {"QueenNotALine", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1e3", -1, 0, false},
    {"KingStep", BARE_KINGS_FEN, "e1e2", -1, 0, true},
    {"KingIntoAttack", BARE_KINGS_FEN, "e1e2", -1, at(E2), false},
    {"ShortCastle", WHITE_CASTLES_FEN, "e1g1", -1, 0, true},
    {"ShortCastleThroughAttack", WHITE_CASTLES_FEN, "e1g1", -1, at(F1), false},
    {"ShortCastleIntoAttack", WHITE_CASTLES_FEN, "e1g1", -1, at(G1), false},
    {"ShortCastleOutOfCheck", WHITE_CASTLES_FEN, "e1g1", -1, at(E1), false},
    {"LongCastleOutOfCheck", WHITE_CASTLES_FEN, "e1c1", -1, at(E1), false},
    {"ShortCastleWithoutRight", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", -1, 0, false},
    {"ShortCastleBlocked", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1g1", -1, 0, false},
    {"LongCastleWithB1Attacked", WHITE_CASTLES_FEN, "e1c1", -1, at(B1), true},
    {"LongCastleThroughAttack", WHITE_CASTLES_FEN, "e1c1", -1, at(D1), false},
    {"LongCastleB1Occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", -1, 0, false},
    {"BlackDoublePush", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", -1, 0, true},
    {"BlackDoublePushOntoPiece", "4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", "e7e5", -1, 0, false},
    {"BlackBackwardPush", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1", "e5e6", -1, 0, false},
    {"BlackEnPassant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", -1, 0, true},
    {"BlackCaptureOfKing", "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2e1", -1, 0, false},
    {"BlackLongCastle", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", -1, at(B8), true},
    {"BlackLongCastleThroughAttack", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", -1, at(C8), false},
    {"BlackShortCastleThroughAttack", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", -1, at(F8), false},
    {"BlackKingIntoAttack", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8d7", -1, at(D7), false},
    // A castle-kind move is only the castling of the king from its start square: make would
    // move a rook that is not there.
    {"CastleKindRookFromAttackedE1", "7k/8/8/8/1b6/8/8/K3R3 w - - 0 1", "e1g1", MOVE_CASTLE, at(E1), false},
    {"CastleKindQueenFromAttackedE1", "7k/8/8/8/8/8/8/K3Q3 w - - 0 1", "e1c1", MOVE_CASTLE, at(E1), false},
    {"BlackCastleKindRookFromAttackedE8", "k3r3/8/8/1B6/8/8/8/7K b - - 0 1", "e8g8", MOVE_CASTLE, at(E8), false},
    {"CastleKindRookFromA1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1c1", MOVE_CASTLE, 0, false},
    {"CastleKindKnightToC1", "4k3/8/8/8/8/8/4N3/R3K3 w Q - 0 1", "e2c1", MOVE_CASTLE, 0, false},
    {"CastleKindKingStep", WHITE_CASTLES_FEN, "e1f1", MOVE_CASTLE, 0, false},
    {"CastleKindPawnPush", START, "e2e3", MOVE_CASTLE, 0, false},
    {"UnusedKind", START, "g1f3", 2, 0, false},
    {"PromotionKindBeforeLastRank", START, "e2e3", MOVE_PROMO_QUEEN, 0, false},
    // A pawn capture moves one file, never across the board's edge.
    {"PawnCaptureAcrossEdge", "7k/8/8/8/n7/8/7P/K7 w - - 0 1", "h2a4", -1, 0, false},
    {"PawnCaptureAlongRank", "7k/8/8/8/P6n/8/8/K7 w - - 0 1", "a4h4", -1, 0, false},
    {"BlackPawnCaptureAcrossEdge", "k7/8/8/p7/8/7N/8/7K b - - 0 1", "a5h3", -1, 0, false},
    {"EnPassantAcrossEdge", "4k3/8/8/p7/7P/8/8/4K3 w - a6 0 1", "h4a6", MOVE_EN_PASSANT, 0, false},
};

class PseudoLegal : public ::testing::TestWithParam<PseudoLegalCase> {};

TEST_P(PseudoLegal, Accepts) {
  const PseudoLegalCase& c = GetParam();
  OwnedPosition owned;
  Position* pos = owned.get();
  place_fen(pos, c.fen);
  Move m = move_in(pos, c.move);
  // From and to are kept and the kind is replaced, which produces codes that move_in would not
  // derive from this board.
  if (c.kind >= 0) m = make_move_code(move_from(m), move_to(m), c.kind);
  // The attacks of the side to move must not matter.
  if (pos->side_to_move == WHITE) {
    pos->state->black_attacks = c.enemy_attacks;
    // With every square marked as attacked by its own side, a check that read the wrong set would
    // refuse legal king steps and castlings such as e1e2.
    pos->state->white_attacks = ~Bitboard{0};
    EXPECT_EQ(move_is_pseudo_legal_white(pos, m), c.expected);
  } else {
    pos->state->white_attacks = c.enemy_attacks;
    // The same for Black, with the two sets exchanged.
    pos->state->black_attacks = ~Bitboard{0};
    EXPECT_EQ(move_is_pseudo_legal_black(pos, m), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Board, PseudoLegal, ::testing::ValuesIn(PSEUDO_LEGAL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Chess960: whatever the start squares, the king ends on g1/c1 and the rook on f1/d1, also
// when either already stands on its destination or each starts on the other's.
TEST(Chess960Castling, KingAndRookEndOnTheirSquares) {
  struct Case {
    const char* fen;
    int king_from, king_to, rook_from, rook_to;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", B1, C1, A1, D1},
      {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", G1, G1, H1, F1},  // king already on g1
      {"4k3/8/8/8/8/8/8/R4KR1 w GA - 0 1", F1, G1, G1, F1},  // king and rook change places
      {"4k3/8/8/8/8/8/8/2RK3R w HC - 0 1", D1, C1, C1, D1},
      {"4k3/8/8/8/8/8/8/3RK2R w HD - 0 1", E1, C1, D1, D1},  // rook already on d1
      {"rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", B8, C8, A8, D8},
      {"1rk4r/8/8/8/8/8/8/4K3 b hb - 0 1", C8, C8, B8, D8},  // king already on c8
  };
  // The object lives until the end of the test, so the positions are set up and played while it is
  // in scope.
  tarvelo::testing::Chess960Mode on;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    tarvelo::testing::PositionPtr owned = tarvelo::testing::position_from_fen(c.fen);
    Position* pos = owned.get();
    pos->thread_index = 1;  // no input poll from a test
    const bool white = pos->side_to_move == WHITE;
    // The code is built from king squares directly: move_in knows castling by a two-file step and
    // would miss b1c1 or the standing king of g1g1.
    const Move m = make_move_code(c.king_from, c.king_to, MOVE_CASTLE);
    Move legal[MOVE_LIST_SIZE];
    const int count = generate_legal_moves(pos, legal);
    // Found among the legal moves first, so that the make below runs on a move the generator
    // really produces.
    EXPECT_NE(std::find(legal, legal + count, m), legal + count) << "castling not generated";
    const PositionSnapshot before = take_snapshot(pos);

    make_for_side(pos, m);
    ASSERT_TRUE(board_is_consistent(pos));
    EXPECT_TRUE(state_is_fresh(pos));
    EXPECT_EQ(pos->board[c.king_to], white ? WHITE_KING : BLACK_KING);
    EXPECT_EQ(pos->board[c.rook_to], white ? WHITE_ROOK : BLACK_ROOK);
    // A start square is empty afterwards unless one of the two pieces ends there. When king and
    // rook change places on f1 and g1, neither square is checked for emptiness.
    if (c.king_from != c.king_to && c.king_from != c.rook_to) {
      EXPECT_EQ(pos->board[c.king_from], EMPTY);
    }
    if (c.rook_from != c.rook_to && c.rook_from != c.king_to) {
      EXPECT_EQ(pos->board[c.rook_from], EMPTY);
    }
    // The side not castling has no rights in these FENs, so nothing may remain.
    EXPECT_EQ(pos->state->castling, 0);
    EXPECT_EQ(pos->state->rule50, 0);
    // A king moving onto its own rook's square must not record that rook as captured.
    EXPECT_EQ(pos->state->captured, EMPTY);

    unmake_for_side(pos, m);
    EXPECT_TRUE(same_position(before, take_snapshot(pos)));
  }
}

// Castling needs every square either piece passes or lands on empty (the two pieces aside)
// and no square of the king's path, its start and destination included, attacked. A stale
// castle-kind move of another game's squares is refused.
TEST(Chess960Castling, GeneratedAndAcceptedByRule) {
  // The two answers are kept apart: pseudo_legal is what the test of a single move code returns,
  // legal is whether the generator lists the move.
  struct Case {
    const char* name;
    const char* fen;
    int king_from, king_to;
    bool pseudo_legal, legal;
  };
  // The rank-attack row is where the answers differ. The rook on b1 shields c1 from the black rook
  // on a1, so no square of the king's path is attacked beforehand; once it has gone to d1, the
  // king on c1 is in check. An attack on the rook's start or destination does not matter, as the
  // a1 and f1 rows show.
  const Case cases[] = {
      {"rook path blocked", "4k3/8/8/8/8/8/8/RNK4R w HA - 0 1", C1, C1, false, false},
      {"king destination taken", "4k3/8/8/8/8/8/8/1RK3NR w HB - 0 1", C1, G1, false, false},
      {"rook destination taken", "4k3/8/8/8/8/8/8/5BKR w H - 0 1", G1, G1, false, false},
      {"king path attacked", "4k3/8/8/8/8/8/5r2/1RK4R w HB - 0 1", C1, G1, false, false},
      {"king in check", "1r2k3/8/8/8/8/8/8/RK5R w HA - 0 1", B1, C1, false, false},
      {"king on g1 attacked", "4k3/8/8/8/8/8/6r1/R5KR w HA - 0 1", G1, G1, false, false},
      {"rook square attacked", "r3k3/8/8/8/8/8/8/R1K4R w HA - 0 1", C1, C1, true, true},
      {"rook destination attacked", "4k3/8/8/8/8/8/5r2/R5KR w HA - 0 1", G1, G1, true, true},
      {"rook stops a rank attack", "4k3/8/8/8/8/8/8/rR3K2 w B - 0 1", F1, C1, true, false},
      {"right not held", "4k3/8/8/8/8/8/8/RK5R w H - 0 1", B1, C1, false, false},
      {"another game's king square", "4k3/8/8/8/8/8/8/RK5R w HA - 0 1", E1, G1, false, false},
      {"black, inner rook", "rr1k3r/8/8/8/8/8/8/4K3 b hb - 0 1", D8, C8, true, true},
  };
  tarvelo::testing::Chess960Mode on;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tarvelo::testing::PositionPtr owned = tarvelo::testing::position_from_fen(c.fen);
    Position* pos = owned.get();
    const Move m = make_move_code(c.king_from, c.king_to, MOVE_CASTLE);
    Move legal[MOVE_LIST_SIZE];
    const int count = generate_legal_moves(pos, legal);
    // Compares presence with the expected value, so a castling listed wrongly fails just like one
    // left out.
    EXPECT_EQ(std::find(legal, legal + count, m) != legal + count, c.legal);
    // No attack sets are planted here, unlike in the PseudoLegal test: the answer rests on what
    // the set-up and the generator left in the state.
    const bool accepted = pos->side_to_move == WHITE ? move_is_pseudo_legal_white(pos, m)
                                                      : move_is_pseudo_legal_black(pos, m);
    EXPECT_EQ(accepted, c.pseudo_legal);
  }
}

// A right goes with its own rook: moving or losing the other rook of that side keeps it.
TEST(Chess960Castling, RightsLeaveWithTheirKingOrRook) {
  struct Case {
    const char* fen;
    const char* move;
    uint8_t castling_after;
  };
  // The letter b names the rook that carries the long right. With rooks on a1 and b1, moving the
  // a1 rook costs nothing, while moving or losing the b1 rook removes WHITE_OOO. Likewise the
  // short right belongs to g8 and not to the outer rook on h8.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", "a1a2", WHITE_OO | WHITE_OOO},
      {"4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", "b1b2", WHITE_OO},
      {"4k3/8/8/8/8/8/b7/RR1K3R b KB - 0 1", "a2b1", WHITE_OO},
      {"4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", "d1d2", 0},
      {"1r1k2rr/8/8/8/8/8/8/4K3 b gb - 0 1", "h8h5", BLACK_OO | BLACK_OOO},
      {"1r1k2rr/8/8/8/8/8/8/4K3 b gb - 0 1", "g8g5", BLACK_OOO},
  };
  tarvelo::testing::Chess960Mode on;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    tarvelo::testing::PositionPtr owned = tarvelo::testing::position_from_fen(c.fen);
    Position* pos = owned.get();
    pos->thread_index = 1;
    make_for_side(pos, make_move_code(square_from_text(c.move), square_from_text(c.move + 2)));
    EXPECT_EQ(pos->state->castling, c.castling_after);
    // The key depends on the rights, so it has to have followed the change just checked.
    EXPECT_TRUE(state_is_fresh(pos));
  }
}

}  // namespace
