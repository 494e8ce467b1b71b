// Move texts: writing moves, and the "moves" list of the "position" command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/side.h"
#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "support/chess960_mode.h"
#include "support/child_process.h"

namespace tarvelo {
namespace {

TEST(MoveText, CoordinateNotation) {
  struct Case {
    Move move;
    const char* text;
  };
  const Case cases[] = {
      {0, "NULL"},
      {make_move_code(E2, E4), "e2e4"},
      {make_move_code(E1, G1, MOVE_CASTLE), "e1g1"},
      {make_move_code(E5, D6, MOVE_EN_PASSANT), "e5d6"},
      {make_move_code(E7, E8, MOVE_PROMO_QUEEN), "e7e8q"},
      {make_move_code(B2, A1, MOVE_PROMO_KNIGHT), "b2a1n"},
      {make_move_code(H7, H8, MOVE_PROMO_ROOK), "h7h8r"},
      {make_move_code(A7, B8, MOVE_PROMO_BISHOP), "a7b8b"},
  };
  for (const Case& c : cases) {
    char buffer[6];
    EXPECT_STREQ(move_to_text(c.move, buffer), c.text);
  }
}

struct Placed {
  int square;
  PieceCode piece;
};

// With UCI_Chess960 on, castling is the king taking its own rook, both ways; the rooks are
// the game's (root_position's). The standard start is no exception: e1h1, not e1g1.
TEST(MoveText, Chess960CastlingIsTheKingTakingItsRook) {
  struct Case {
    const char* command;
    const char* text;  // the castling as read and written
    Placed placed[2];  // where king and rook stand after it
  };
  const Case cases[] = {
      {"fen 4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", {{C1, WHITE_KING}, {D1, WHITE_ROOK}}},
      {"fen 4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", {{G1, WHITE_KING}, {F1, WHITE_ROOK}}},
      {"fen 4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", {{G1, WHITE_KING}, {F1, WHITE_ROOK}}},
      {"fen 4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", "d1b1", {{C1, WHITE_KING}, {D1, WHITE_ROOK}}},
      {"fen rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", "b8a8", {{C8, BLACK_KING}, {D8, BLACK_ROOK}}},
      {"startpos moves g1f3 g8f6 g2g3 g7g6 f1g2 f8g7", "e1h1", {{G1, WHITE_KING}, {F1, WHITE_ROOK}}},
  };
  testing::Chess960Mode on;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.text);
    handle_position_command(&root_position, c.command);
    const Position* pos = &root_position;
    const int king = pos->side_to_move == WHITE ? pos->white_king_square : pos->black_king_square;
    const int king_to = c.placed[0].square;
    char buffer[6];
    EXPECT_STREQ(move_to_text(make_move_code(king, king_to, MOVE_CASTLE), buffer), c.text);
    handle_position_command(&root_position, (std::string(c.command) +
                                             (std::strstr(c.command, " moves ") ? " " : " moves ") + c.text).c_str());
    for (const Placed& p : c.placed) EXPECT_EQ(root_position.board[p.square], p.piece) << p.square;
  }
}

// The engine's own output: castling is the only legal move here, with the king already on g1.
TEST(MoveText, Chess960BestmoveOfTheEngine) {
  auto r = testing::run_engine_in_steps(
      {"setoption name UCI_Chess960 value true\nposition fen k7/8/8/8/8/5q1p/7P/6KR w H - 0 1\n"
       "go depth 3\n",
       "quit\n"},
      "bestmove");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("\nbestmove g1h1"), std::string::npos) << r.out;
}

// The list texts need the move generators; without them every move is unknown.
TEST(MoveList, SpecialMovesAreFoundByTheirText) {
  struct Case {
    const char* command;
    Placed placed[4];
  };
  const Case cases[] = {
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       {{G1, WHITE_KING}, {F1, WHITE_ROOK}, {C8, BLACK_KING}, {D8, BLACK_ROOK}}},
      {"fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6",
       {{D6, WHITE_PAWN}, {D5, EMPTY}, {E5, EMPTY}, {E8, BLACK_KING}}},
      {"fen 4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1 moves b7b8n g2g1q",
       {{B8, WHITE_KNIGHT}, {B7, EMPTY}, {G1, BLACK_QUEEN}, {G2, EMPTY}}},
      {"startpos moves  e2e4  e7e5 ",
       {{E4, WHITE_PAWN}, {E5, BLACK_PAWN}, {E2, EMPTY}, {E7, EMPTY}}},
  };
  for (const Case& c : cases) {
    handle_position_command(&root_position, c.command);
    for (const Placed& p : c.placed)
      EXPECT_EQ(root_position.board[p.square], p.piece) << c.command << " square " << p.square;
  }
}

// 600 moves per side of knight shuffles: far more plies than the stack has records. The
// positions since the last irreversible move must all still be in the key history.
TEST(MoveList, LongGameKeepsTheRepetitionWindow) {
  std::string command = "startpos moves e2e4 e7e5";
  for (int i = 0; i < 300; ++i) command += " g1f3 g8f6 f3g1 f6g8";
  handle_position_command(&root_position, command.c_str());
  Position* pos = &root_position;
  int64_t depth = pos->state - pos->state_stack;
  EXPECT_LT(depth, GAME_STACK_LIMIT);
  EXPECT_EQ(pos->key_count, depth);
  EXPECT_EQ(pos->key_history[pos->key_count], pos->state->key);
  // 1200 reversible plies: the 8-bit counter has wrapped to 1200 mod 256.
  int window = pos->state->rule50;
  EXPECT_EQ(window, 1200 % 256);
  ASSERT_GT(depth, window);
  for (int i = 4; i <= window; i += 4)
    EXPECT_EQ(pos->key_history[pos->key_count - i], pos->state->key) << i;
  for (int i = 0; i <= window; ++i)
    EXPECT_EQ(pos->key_history[pos->key_count - i], (pos->state - i)->key) << i;
}

// The moves of "position" and of a printed variation are played with the same silent walk,
// which is no search: it leaves the selective depth where it was.
TEST(MoveList, PlayedMovesLeaveTheSelectiveDepthAlone) {
  for (int before : {0, 1}) {
    SCOPED_TRACE(before);
    handle_position_command(&root_position, "startpos");
    root_position.deepest_height.store(static_cast<uint8_t>(before));
    apply_move_list(&root_position, "e2e4 e7e5 g1f3");
    EXPECT_EQ(root_position.deepest_height.load(), before);
  }
}

TEST(MoveList, LongGameThroughTheEngine) {
  std::string input = "position startpos moves";
  for (int i = 0; i < 300; ++i) input += " b1c3 b8c6 c3b1 c6b8";
  input += "\nisready\n";
  auto r = testing::run_engine(input);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(testing::after_banner(r.out), "readyok\n");
}

// Every move text the engine cannot play ends it with the word of the move.
TEST(MoveList, UnplayableMoveEndsTheProcess) {
  struct Case {
    std::string position;
    std::string word;
  };
  const std::string long_word(300, 'e');
  const Case cases[] = {
      {"startpos", "e2e5"},
      {"startpos", "e2"},
      {"startpos", "e2e4xy"},
      {"startpos", "i2i4"},
      {"startpos", long_word},
      {"fen k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8"},                   // letter missing
      {"fen k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8Q"},                  // upper case
      {"fen 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6"},                // no ep square
      {"fen 7k/8/8/8/3q4/8/8/K3R3 w - - 0 1", "e1e4"},                // ignores the check
      {"fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},               // pinned bishop
      {"fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1f1"},                  // stays in check
      {"fen 4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1d2"},                  // king into check
      {"fen 4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", "d2d3"},               // pinned pawn
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1"},            // the Chess960 text
      {"960 fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},        // the standard text
      {"960 fen 4k3/8/8/8/8/8/8/RR1K3R w KB - 0 1", "d1a1"},           // not the castling rook
      {"960 fen 4k3/8/8/8/8/8/8/RK5R w H - 0 1", "b1a1"},              // no right
  };
  std::vector<std::string> inputs;
  for (const Case& c : cases) {
    // "960 ": with UCI_Chess960 on.
    const bool chess960 = c.position.rfind("960 ", 0) == 0;
    inputs.push_back(std::string(chess960 ? "setoption name UCI_Chess960 value true\n" : "") +
                     "position " + c.position.substr(chess960 ? 4 : 0) + " moves " + c.word + "\nisready\n");
  }
  auto results = testing::run_engines(inputs);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& word = cases[i].word;
    EXPECT_EQ(results[i].exit_status, 1) << word;
    EXPECT_EQ(testing::after_banner(results[i].out),
              "*** ERRORE ***\nmoves? " + word.substr(0, 255) + "\n")
        << word;
  }
}

}  // namespace
}  // namespace tarvelo
