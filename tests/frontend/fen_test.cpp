#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/consistency.h"
#include "board/position.h"
#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "movegen/perft.h"
#include "support/chess960_mode.h"
#include "support/fresh_state.h"

namespace tarvelo {
namespace {

const char* const KINGS_ONLY = "4k3/8/8/8/8/8/8/4K3";

// The exact text as an anchored POSIX regular expression.
std::string exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    if (std::strchr(".[]{}()\\*+?^$|", c) != nullptr) re += '\\';
    re += c;
  }
  return re + "$";
}

// The set-up of `fen` on a fresh position, with standard output sent to standard error,
// where death tests look for the message.
void set_up_with_output_on_stderr(const std::string& fen) {
  std::fflush(stdout);
  dup2(2, 1);
  test::OwnedPosition owned;
  setup_from_fen(owned.get(), fen.c_str());
}

struct ErrorCase {
  std::string fen;
  std::string message;
};

void expect_failures(const char* first_line, const ErrorCase* begin, const ErrorCase* end) {
  for (const ErrorCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->fen.substr(0, 80));
    EXPECT_EXIT(set_up_with_output_on_stderr(c->fen), ::testing::ExitedWithCode(1),
                exactly(std::string(first_line) + c->message));
  }
}

TEST(FenSetupDeathTest, MalformedFieldsNameTheField) {
  const std::string kings = KINGS_ONLY;
  const std::string long_rights(2000, 'K');
  const ErrorCase cases[] = {
      {"45/8/8/8/8/8/8/8 w - - 0 1", "FEN 45/8/8/8/8/8/8/8 col: 9 tra: 7\n"},
      {"8p w - - 0 1", "FEN 8p col: 8 tra: 7 pez: 112\n"},
      {"4k3/x7 w - - 0 1", "FEN 4k3/x7 col:0 tra:6 pez:120\n"},
      {"0 w - - 0 1", "FEN 0 col:0 tra:7 pez:48\n"},
      {"4k9 w - - 0 1", "FEN 4k9 col:5 tra:7 pez:57\n"},
      {"8/8/8/8/8/8/8// w - - 0 1", "FEN 8/8/8/8/8/8/8// col: 0 tra: -1\n"},
      {kings + " x - - 0 1", "FEN wb x\n"},
      {kings + " w kqKQ - 0 1", "FEN oo kqKQ\n"},
      {kings + " w KQkqK - 0 1", "FEN oo KQkqK\n"},
      // Rook files are Chess960 castling fields, read only with UCI_Chess960 on.
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "FEN oo HAha\n"},
      {kings + " w - i9 0 1", "FEN ep i9\n"},
      {kings + " w - e 0 1", "FEN ep e\n"},
      // Fields missing at the end of the line.
      {kings, "FEN wb \n"},
      {kings + " w", "FEN oo \n"},
      {kings + " w -", "FEN ep \n"},
      // Over-long words are cut to the word buffer and refused.
      {kings + " " + std::string(1500, 'w') + " - - 0 1", "FEN wb " + std::string(1023, 'w') + "\n"},
      {kings + " w " + long_rights + " - 0 1", "FEN oo " + long_rights.substr(0, 1023) + "\n"},
      {kings + " w - e3" + std::string(1100, '3') + " 0 1",
       "FEN ep e3" + std::string(1021, '3') + "\n"},
  };
  expect_failures("*** FEN ERR ***\n", std::begin(cases), std::end(cases));
}

// With UCI_Chess960 on, a castling field whose rights do not name rooks of their colour on the
// back rank, on their side of a king on that rank, is a malformed field.
TEST(FenSetupDeathTest, Chess960CastlingFieldsNeedTheirRooks) {
  const std::string frc = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w ";
  const ErrorCase cases[] = {
      {frc + "HAha - 2 9", "FEN oo HAha\n"},    // no rooks on the a-file
      {frc + "HFhH - 2 9", "FEN oo HFhH\n"},    // a right twice
      {frc + "KH - 2 9", "FEN oo KH\n"},        // K is the h1 rook again
      {frc + "GF - 2 9", "FEN oo GF\n"},        // g1 holds the king
      {frc + "HF- - 2 9", "FEN oo HF-\n"},
      {frc + "X - 2 9", "FEN oo X\n"},
      {"4k3/8/8/8/8/8/8/R2K2RR w HG - 0 1", "FEN oo HG\n"},  // two rooks for one right
      {"4k3/8/8/8/8/8/4K3/R6R w A - 0 1", "FEN oo A\n"},      // king off the back rank
      {"4k3/8/8/8/8/8/8/R3K2r w H - 0 1", "FEN oo H\n"},      // a rook of the other colour
      {"4k2R/8/8/8/8/8/8/4K3 b k - 0 1", "FEN oo k\n"},
      {"r3k3/8/8/8/8/8/8/4K2R w Q - 0 1", "FEN oo Q\n"},
  };
  testing::Chess960Mode on;
  expect_failures("*** FEN ERR ***\n", std::begin(cases), std::end(cases));
}

TEST(FenSetupDeathTest, ImpossiblePositionsAreRefused) {
  auto error = [](const char* text) { return std::string("errore posizionale: ") + text + "\n"; };
  const ErrorCase cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", error("re bianco != 1")},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", error("re bianco != 1")},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", error("re nero != 1")},
      {"4k3/8/8/8/8/2QQQQQQ/QQQQ4/4K3 w - - 0 1", error("donna bianca > 9")},
      {"4k3/rrrrrrrr/rrr5/8/8/8/8/4K3 w - - 0 1", error("torre nero > 10")},
      {"4k3/8/8/8/B1B5/1B1B1B1B/B1B1B1B1/4K3 w - - 0 1", error("chiaro bianco > 9")},
      {"4k3/8/8/8/8/BBBBBBBB/BBBBBBBB/4K3 w - - 0 1", error("alfiere bianco > 10")},
      {"4k3/nnnnnnnn/nnn5/8/8/8/8/4K3 w - - 0 1", error("cavallo nero > 10")},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", error("pedone bianco > 8")},
      {"4k3/8/8/8/NNNNNNNN/PPPPPPPP/8/4K3 w - - 0 1", error("pezzo bianco > 16")},
      {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", error("pedone traversa prima o ottava")},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", error("pedone traversa prima o ottava")},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", error("arrocco illegale")},
      {"r3k2r/8/8/8/8/8/8/R2K3R w Q - 0 1", error("arrocco illegale")},
      {"r2k3r/8/8/8/8/8/8/R3K2R w q - 0 1", error("arrocco illegale")},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", error("bianco cattura re")},
      {"4r1k1/8/8/8/8/8/8/4K3 b - - 0 1", error("nero catture re")},
  };
  expect_failures("*** ERRORE ***\n", std::begin(cases), std::end(cases));
}


TEST(FenSetup, StartposAndStartFenGiveTheSameFreshPosition) {
  test::OwnedPosition by_word, by_fen;
  handle_position_command(by_word.get(), "startpos");
  ASSERT_TRUE(position_valid);
  handle_position_command(by_fen.get(), (std::string("fen ") + START_FEN).c_str());
  ASSERT_TRUE(position_valid);
  for (Position* pos : {by_word.get(), by_fen.get()}) {
    const PlyState* s = pos->state;
    EXPECT_EQ(s->key, 0x9A06F9C22B5AD318ULL);
    EXPECT_EQ(s->pawn_key, 0x148305DB2ED790FAULL);
    EXPECT_EQ(s->material, 0x06683F20u);
    EXPECT_EQ(s->psq, 0);
    EXPECT_EQ(s->castling, 15);
    EXPECT_EQ(pos->side_to_move, WHITE);
    EXPECT_EQ(pos->board[C1], WHITE_DARK_BISHOP);
    EXPECT_EQ(pos->board[F1], WHITE_LIGHT_BISHOP);
    EXPECT_EQ(pos->board[C8], BLACK_LIGHT_BISHOP);
    EXPECT_EQ(pos->board[F8], BLACK_DARK_BISHOP);
    EXPECT_TRUE(test::board_is_consistent(pos));
    EXPECT_TRUE(test::state_is_fresh(pos));
  }
}

struct AcceptCase {
  const char* fen;
  uint8_t side_to_move;
  int castling, ep_square, rule50;
  bool unusual;  // counts outside the material table's radices
};

TEST(FenSetup, AcceptedFieldsAndDerivedState) {
  const AcceptCase cases[] = {
      // En passant only where a pawn of the side to move can take.
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", WHITE, 15, 0, 0, false},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", WHITE, 15, D6, 0, false},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", BLACK, 0, D3, 0, false},
      {"4k3/8/8/8/6pP/8/8/4K3 b - h3 0 1", BLACK, 0, H3, 0, false},
      {"4k3/8/8/8/8/8/8/4K3 w - a1 0 1", WHITE, 0, 0, 0, false},
      // A pawn could take onto the square, but no double push has just passed it: the wrong
      // rank, no enemy pawn in front of it, or the square taken.
      {"4k3/8/8/8/8/8/3P4/4K3 w - e3 0 1", WHITE, 0, 0, 0, false},
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", WHITE, 0, 0, 0, false},
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", WHITE, 0, 0, 0, false},
      {"4k3/3p4/8/8/8/8/8/4K3 b - e6 0 1", BLACK, 0, 0, 0, false},
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", BLACK, 0, 0, 0, false},
      {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", BLACK, 0, 0, 0, false},
      // Every other condition holds, but the square is not on the rank a double push passes.
      {"4k3/8/8/8/3Pp3/8/8/4K3 w - e5 0 1", WHITE, 0, 0, 0, false},
      {"4k3/8/8/3pP3/8/8/8/4K3 b - e4 0 1", BLACK, 0, 0, 0, false},
      // Squares next to the board's edge, where a neighbour lies off the board.
      {"4k3/8/8/8/8/8/8/4K3 w - b1 0 1", WHITE, 0, 0, 0, false},
      {"4k3/8/8/8/8/8/8/4K3 b - g8 0 1", BLACK, 0, 0, 0, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 37 80", BLACK, 9, 0, 37, false},
      {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", WHITE, 0, 0, 300 & 255, false},
      // Missing counters read as 0 and 1; a board with seven ranks leaves the last empty.
      {"4k3/8/8/8/8/8/8/4K3 b - -", BLACK, 0, 0, 0, false},
      {"4k3/8/8/8/8/8/4K3 w - - 5", WHITE, 0, 0, 5, false},
      {"4k3/8/8/8/8/8/8/QQ2K3 b - - 0 1", BLACK, 0, 0, 0, true},
      {"4k3/8/8/8/8/8/8/NNN1K3 b - - 0 1", BLACK, 0, 0, 0, true},
      {"4k3/8/8/8/8/8/8/B1B1K3 b - - 0 1", BLACK, 0, 0, 0, true},
      {"rr2k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", WHITE, 0, 0, 0, false},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.fen);
    test::OwnedPosition owned;
    Position* pos = owned.get();
    setup_from_fen(pos, c.fen);
    ASSERT_TRUE(position_valid);
    EXPECT_EQ(pos->side_to_move, c.side_to_move);
    EXPECT_EQ(pos->state->castling, c.castling);
    EXPECT_EQ(pos->state->ep_square, c.ep_square);
    EXPECT_EQ(pos->state->rule50, c.rule50);
    EXPECT_EQ((pos->state->material & MATERIAL_UNUSUAL) != 0, c.unusual);
    EXPECT_TRUE(test::board_is_consistent(pos));
    EXPECT_TRUE(test::state_is_fresh(pos));
    // So are the positions one legal move away: an en-passant square that no double push
    // has passed would let a capture remove a pawn that is not there.
    Move moves[256];
    const int count = generate_legal_moves(pos, moves);
    for (int i = 0; i < count; ++i) {
      char text[8];
      test::make_for_side(pos, moves[i]);
      EXPECT_EQ(position_inconsistency(pos), "") << "after " << move_to_text(moves[i], text);
      test::unmake_for_side(pos, moves[i]);
    }
  }
}

TEST(FenSetup, EveryCastlingTextHasItsRights) {
  const char* texts[16] = {"-",  "K",  "Q",  "KQ",  "k",  "Kk",  "Qk",  "KQk",
                           "q",  "Kq", "Qq", "KQq", "kq", "Kkq", "Qkq", "KQkq"};
  for (int rights = 0; rights < 16; ++rights) {
    test::OwnedPosition owned;
    setup_from_fen(owned.get(), (std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + texts[rights] + " - 0 1").c_str());
    EXPECT_EQ(owned->state->castling, rights) << texts[rights];
    EXPECT_TRUE(test::state_is_fresh(owned.get())) << texts[rights];
  }
}

// Shredder-FEN file letters and X-FEN KQkq (the outermost rook of that side), in any order.
TEST(FenSetup, Chess960CastlingFieldsNameTheRooks) {
  struct Case {
    const char* fen;
    int castling;
    int rooks[4];  // the castling rook of each held right, by right index
    int white_king, black_king;
  };
  const Case cases[] = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 15, {H1, F1, H8, F8}, G1, G8},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w fhFH - 2 9", 15, {H1, F1, H8, F8}, G1, G8},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 15, {H1, F1, H8, F8}, G1, G8},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 3, {G1, E1, 0, 0}, F1, G8},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 12, {0, 0, H8, F8}, F2, G8},
      // Two rooks on one side: X-FEN names the inner one by its file.
      {"4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", 3, {H1, B1, 0, 0}, D1, E8},
      {"4k3/8/8/8/8/8/8/RR1K3R w KQ - 0 1", 3, {H1, A1, 0, 0}, D1, E8},
      {"4k3/8/8/8/8/8/8/R2K1RR1 w KQ - 0 1", 3, {G1, A1, 0, 0}, D1, E8},
      {"4k3/8/8/8/8/8/8/R2K1RR1 w FQ - 0 1", 3, {F1, A1, 0, 0}, D1, E8},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, {H1, A1, H8, A8}, E1, E8},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 15, {H1, A1, H8, A8}, E1, E8},
  };
  testing::Chess960Mode on;
  for (const Case& c : cases) {
    testing::PositionPtr owned = testing::position_from_fen(c.fen);
    const Position* pos = owned.get();
    EXPECT_EQ(pos->state->castling, c.castling) << c.fen;
    for (int i = 0; i < 4; ++i) {
      if (!((c.castling >> i) & 1)) continue;
      EXPECT_EQ(pos->castling_rules.rook_from[i], c.rooks[i]) << c.fen << " right " << i;
      EXPECT_EQ(pos->castling_rules.king_from[i], i < 2 ? c.white_king : c.black_king) << c.fen << " right " << i;
    }
    EXPECT_TRUE(test::state_is_fresh(pos)) << c.fen;
  }
}

TEST(FenSetup, SetUpStartsAFreshStackAndReturnsTheRestOfTheLine) {
  test::OwnedPosition owned;
  Position* pos = owned.get();
  std::memset(static_cast<void*>(pos->state_stack), 0xA5, 300 * sizeof(PlyState));
  pos->state = pos->state_stack + 7;
  pos->key_count = 7;

  std::string line = std::string(START_FEN) + " moves e2e4";
  const char* rest = setup_from_fen(pos, line.c_str());
  EXPECT_STREQ(rest, "moves e2e4");
  EXPECT_EQ(pos->state, pos->state_stack);
  EXPECT_EQ(pos->key_count, 0);
  EXPECT_EQ(pos->key_history[0], pos->state->key);
  EXPECT_EQ(pos->state->move, 0);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pos->state_stack + 1);
  size_t cleared = 255 * sizeof(PlyState);
  EXPECT_EQ(std::count(bytes, bytes + cleared, 0), static_cast<long>(cleared));

  // The text pointer stops at the end of a line that ends with the FEN, or lacks fields.
  for (const char* fen : {START_FEN, "4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"}) {
    const char* end = setup_from_fen(pos, fen);
    EXPECT_EQ(end, fen + std::strlen(fen)) << fen;
  }
}

TEST(FenSetup, PositionCommandAppliesMovesAndResets) {
  test::OwnedPosition owned;
  Position* pos = owned.get();
  pos->height = 5;
  handle_position_command(pos, "startpos moves e2e4 e7e5");
  EXPECT_EQ(pos->height, 0);
  EXPECT_EQ(pos->key_count, 2);
  EXPECT_EQ(pos->board[E4], WHITE_PAWN);
  EXPECT_EQ(pos->board[E5], BLACK_PAWN);
  EXPECT_TRUE(test::state_is_fresh(pos));

  // Without "startpos" or "fen" the moves go on top of the current position.
  handle_position_command(pos, "moves g1f3");
  EXPECT_EQ(pos->key_count, 3);
  EXPECT_EQ(pos->board[F3], WHITE_KNIGHT);

  // A FEN followed by anything but "moves" ends the command there.
  poll_counter = 123;
  handle_position_command(pos, "fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 e2e4");
  EXPECT_EQ(poll_counter, 0u);
  EXPECT_EQ(pos->key_count, 0);
  EXPECT_EQ(popcount(pos->occupied), 2);
}

}  // namespace
}  // namespace tarvelo
