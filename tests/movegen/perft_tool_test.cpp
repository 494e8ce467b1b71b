// tarvelo-tool perft and legal: output formats, position arguments and usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/positions.h"

namespace tarvelo {
namespace {

using testing::run_tool;
using testing::split_lines;

// Depth 2 from the initial position gives each of White's 20 moves 20 replies, so the total is
// 400. The output is 20 move lines (0 to 19), a blank line and three summary lines, 24 in all. The
// size check is an ASSERT because the fixed indexes below would run past a shorter list.
TEST(PerftTool, DividesByRootMoveInGeneratorOrder) {
  auto r = run_tool({"perft", "2"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 24u) << r.out;
  EXPECT_EQ(lines[0], "a2a4: 20");
  EXPECT_EQ(lines[1], "a2a3: 20");
  EXPECT_EQ(lines[19], "g1h3: 20");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "nodes=400");
  // Time and speed differ from run to run, so only the start of the line is compared: rfind with
  // position 0 can match nowhere else.
  EXPECT_EQ(lines[22].rfind("time_ms=", 0), 0u);
  EXPECT_EQ(lines[23].rfind("nps=", 0), 0u);
}

TEST(PerftTool, PositionFromFenAndMoves) {
  // After 1. e4 d5 2. e5 f5 White can take en passant.
  auto r = run_tool({"perft", "1", "startpos", "moves", "e2e4", "d7d5", "e4e5", "f7f5"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // At depth 1 each root move counts one leaf. The newline in the pattern closes the number, so a
  // count such as 12 would not match.
  EXPECT_NE(r.out.find("e5f6: 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("nodes=31\n"), std::string::npos) << r.out;

  // The FEN is passed as one argument. The leading newline ties "nodes=" to the start of a line.
  r = run_tool({"perft", "3", ROOK_PAWN_ENDGAME_FEN});
  EXPECT_NE(r.out.find("\nnodes=2812\n"), std::string::npos) << r.out;
}

TEST(LegalTool, SortedCoordinateMoves) {
  auto r = run_tool({"legal", "4k3/1P6/8/8/8/8/8/4K2R w K - 0 1"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const char* m : {"e1g1", "b7b8q", "b7b8n", "b7b8r", "b7b8b", "h1h8"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), m), lines.end()) << m;
  // The king has d1, d2, e2, f2 and f1; the rook has h2 to h8 plus g1 and f1.
  EXPECT_EQ(lines.size(), 4u + 5u + 9u + 1u) << r.out;  // promotions, king, rook, castling

  // Checkmated: nothing.
  r = run_tool({"legal", "startpos", "moves", "f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(r.out, "");
}

// Chess960 positions: a castling field with files turns Chess960 on by itself, --chess960
// does it for X-FEN; castling then reads and writes as the king taking its rook.
TEST(LegalTool, Chess960Positions) {
  const std::string frc = "4k3/8/8/8/8/8/8/RK5R w ";
  const std::vector<std::string> fianchettoes = {"startpos", "moves", "g1f3", "g8f6", "g2g3", "g7g6", "f1g2", "f8g7"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> present, absent;
  };
  std::vector<std::string> frc_startpos = {"--chess960", "legal"}, startpos = {"legal"};
  // Both lists reach the same position, with f1 and g1 empty and White to move, so the two cases
  // differ only in how castling is written.
  frc_startpos.insert(frc_startpos.end(), fianchettoes.begin(), fianchettoes.end());
  startpos.insert(startpos.end(), fianchettoes.begin(), fianchettoes.end());
  const Case cases[] = {
      {{"legal", frc + "HA - 0 1"}, {"b1a1", "b1h1"}, {"b1g1"}},
      {{"--chess960", "legal", frc + "KQ - 0 1"}, {"b1a1", "b1h1"}, {}},
      {{"legal", frc + "HA - 0 1", "moves", "b1h1", "e8e7"}, {"g1h1", "f1b1"}, {"g1a1"}},
      {frc_startpos, {"e1h1"}, {"e1g1"}},
      {startpos, {"e1g1"}, {"e1h1"}},
  };
  for (const Case& c : cases) {
    auto r = run_tool(c.args);
    ASSERT_EQ(r.exit_status, 0) << c.args.back() << r.err << r.out;
    const std::vector<std::string> lines = split_lines(r.out);
    for (const std::string& m : c.present)
      EXPECT_NE(std::find(lines.begin(), lines.end(), m), lines.end()) << m << " in\n" << r.out;
    for (const std::string& m : c.absent)
      EXPECT_EQ(std::find(lines.begin(), lines.end(), m), lines.end()) << m << " in\n" << r.out;
  }
  auto perft = run_tool({"perft", "4", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"});
  EXPECT_NE(perft.out.find("\nnodes=326672\n"), std::string::npos) << perft.out;
}

TEST(PerftTool, BadArgumentsPrintTheUsage) {
  // "2x" makes sure that a depth with trailing characters is refused, not read as 2.
  const std::vector<std::vector<std::string>> cases = {
      {"perft"}, {"perft", "x"}, {"perft", "0"}, {"perft", "2x"}};
  for (const auto& args : cases) {
    auto r = run_tool(args);
    EXPECT_EQ(r.exit_status, 2) << args.back();
    EXPECT_NE(r.err.find("usage"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace tarvelo
