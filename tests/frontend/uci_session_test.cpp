// A fixed UCI session through the engine binary at one thread, as a check of the defaults
// that the bench cannot give: the bench skips the "go" handler, the polls, the reports and
// the hash-move shortcut. Several positions are searched to a fixed depth in one process
// (the tables carried from search to search), and the reply position of the last one is
// then searched with a clock, which the shortcut answers at once. The "info ... pv" lines
// (without their time and speed, and without the selective depth and the table's fill, which
// other tests hold) and the "bestmove" lines must stay exactly these.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using tarvelo::testing::ChildResult;
using tarvelo::testing::run_engine_in_steps;
using tarvelo::testing::split_lines;

// The line without its " time N" and " nps N" fields, which depend on the machine, and its
// " seldepth N" and " hashfull N".
std::string without_timing(std::string line) {
  for (const std::string field : {" time ", " nps ", " seldepth ", " hashfull "}) {
    size_t at = line.find(field);
    if (at == std::string::npos) continue;
    size_t end = line.find(' ', at + field.size());
    line.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return line;
}

// The session's steps; each is sent once the engine has answered the one before.
const std::vector<std::string> SESSION = {
    "setoption name NumCPUs value 1\nsetoption name Hash value 16\nposition startpos\ngo depth 9\n",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 8\n",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\ngo depth 9\n",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 12\n",
    // The lost side can repeat: the table holds the line after the repeating move from the
    // search before, but the printed variation ends with the third occurrence (main's engine
    // printed "pv f1g1 b6b2 h2h3 c7c1" here).
    "position fen 6k1/2q5/1r6/8/8/8/7P/5K2 w - - 0 1\ngo depth 8\n",
    "position fen 6k1/2q5/1r6/8/8/8/7P/6K1 b - - 0 1 moves g8h8 g1f1 h8g8 f1g1 g8h8 g1f1 h8g8\ngo depth 8\n",
    // The knight fork, then its expected reply on the clock: the table's move at once.
    "position fen q3kb2/3ppp2/8/1N6/8/8/8/4K3 w - - 0 1\ngo depth 10\n",
    "position fen q3kb2/3ppp2/8/1N6/8/8/8/4K3 w - - 0 1 moves b5c7 e8d8\ngo wtime 60000 btime 60000\n",
};

const char* const EXPECTED = R"(info depth 7 nodes 3057 score cp 7 pv g1f3 b8c6 b1c3 g8f6 h2h3 d7d6 d2d3 c8e6 c1e3 h7h6 f3d4
info depth 8 nodes 4195 score cp 7 pv g1f3 b8c6 b1c3 g8f6 h2h3 d7d6 d2d3 c8e6 c1e3 h7h6 f3d4
info depth 9 nodes 8202 score cp 15 lowerbound pv g1f3 b8c6 b1c3 g8f6 h2h3 d7d6 d2d3 e7e5 e2e4 c8e6 c1e3 h7h6
info depth 9 nodes 11711 score cp 17 pv g1f3 b8c6 b1c3 g8f6 d2d4 d7d6 d4d5 c6b4 e2e4 h7h6 h2h3 c8d7 f3d4 a7a6 c1e3 e7e6
info depth 9 nodes 13677 score cp 17 pv g1f3 b8c6 b1c3 g8f6 d2d4 d7d6 d4d5 c6b4 e2e4 h7h6 h2h3 c8d7 f3d4 a7a6 c1e3 e7e6
bestmove g1f3 ponder b8c6
info depth 6 nodes 28403 score cp -40 pv e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 f3g2 d5e4 g4f6 g7f6 c3f6 e7f6 g2e4 f6e6
info depth 7 nodes 55275 score cp -64 pv e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 f3g2 h8h4 c3f6 g7f6 g4f6 e7f6
info depth 8 nodes 75713 score cp -75 pv e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 f3g2 h8h4 c3f6 g7f6 g4f6 e7f6 e4d5 f6b2
info depth 8 nodes 81355 score cp -75 pv e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 f3g2 h8h4 c3f6 g7f6 g4f6 e7f6 e4d5 f6b2
bestmove e2a6 ponder b4c3
info depth 6 nodes 4586 score cp 28 pv b5c6 d7c6 b1c3 g8f6 e1g1 f6g4 d2d4 e5d4 f3d4
info depth 7 nodes 8291 score cp 29 pv b5c6 d7c6 e1g1 g8f6 b1c3 f8d6 d2d4 e5d4 d1d4
info depth 8 nodes 15559 score cp 18 pv b5c6 d7c6 e1g1 g8f6 b1c3 f8d6 d2d4 e5d4 d1d4 e8g8 e4e5
info depth 9 nodes 23070 score cp 18 pv b5c6 d7c6 e1g1 g8f6 b1c3 f8d6 d2d4 e5d4 d1d4 e8g8 e4e5
info depth 9 nodes 27124 score cp 18 pv b5c6 d7c6 e1g1 g8f6 b1c3 f8d6 d2d4 e5d4 d1d4 e8g8 e4e5
bestmove b5c6 ponder d7c6
info depth 6 nodes 3698 score cp 7 pv b4f4 h4g3 f4c4 h5h7 b5b6 c7b6 a5b6 g3g2
info depth 7 nodes 5576 score cp 18 pv b4c4 h5c5 c4f4 h4g3 f4f7 g3g2 a5b4 g2g3
info depth 8 nodes 11222 score cp 7 pv b4c4 h5c5 c4f4 h4g3 f4f6 g3g2 a5b4 c5c2 e2e4
info depth 9 nodes 14069 score cp 10 pv b4c4 h5c5 c4f4 h4g3 f4f6 g3g2 a5b4 c5c2 e2e4 c2b2 b4c4
info depth 9 nodes 19643 score cp 15 lowerbound pv b4f4 h4g3 f4c4 h5h7 b5b6 c7b6 a5b6 g3g2
info depth 9 nodes 20530 score cp 23 lowerbound pv b4f4 h4g3 f4c4 h5h7 a5a6 d6d5 c4d4 h7h5 a6b7
info depth 9 nodes 22168 score cp 35 lowerbound pv b4f4 h4g3 f4c4 h5h7 a5a6 d6d5 c4d4 h7d7 e2e4 d7d6 a6a5 d5e4 d4e4 g3g2
info depth 9 nodes 24845 score cp 35 pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 b5b6 d6d5 b6b5 c4c5
info depth 10 nodes 46839 score cp 43 lowerbound pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 b5b6 d6c5 b6e6 e2e4 g2f3 c5d5
info depth 10 nodes 59810 score cp 47 pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 b5b6 d6c5 b6b8 e2e4 b8c8 c5d5 c8d8 d5e6 d8e8 e6f5 e8f8 f5e5
info depth 11 nodes 79844 score cp 47 pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 g2g3 e2e4 g3f4 e4e5 f4f5 c4h4 b5b6 d6c5 b6e6
info depth 12 nodes 103583 score cp 55 lowerbound pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 g2g3 e2e4 g3f4 e4e5 f4f5 c4h4 b5b6 d6c5 b6e6 h4h5 f5e4
info depth 12 nodes 117704 score cp 51 pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 b5b6 d6c5 b6b8 e2e4 b8c8 c5d4 c8d8 d4e3 d8e8 c4c2 g2g3
info depth 12 nodes 121438 score cp 51 pv b4f4 h4g3 f4c4 h5h7 a5a6 g3g2 a6b7 h7h5 b7c7 h5b5 c7d6 b5b6 d6c5 b6b8 e2e4 b8c8 c5d4 c8d8 d4e3 d8e8 c4c2 g2g3
bestmove b4f4 ponder h4g3
info depth 7 nodes 23162 score mate -6 pv f1f2 c7f4 f2e2 b6b2 e2d3 b2d2 d3c3 f4d4 c3b3 d2b2 b3a3 d4b4
info depth 8 nodes 25152 score mate -6 pv f1f2 c7f4 f2e2 b6b2 e2d3 b2d2 d3c3 f4d4 c3b3 d2b2 b3a3 d4b4
info depth 8 nodes 26415 score mate -6 pv f1f2 c7f4 f2e2 b6b2 e2d3 b2d2 d3c3 f4d4 c3b3 d2b2 b3a3 d4b4
bestmove f1f2 ponder c7f4
info depth 7 nodes 50 score cp 0 pv f1g1
info depth 8 nodes 57 score cp 0 pv f1g1
info depth 8 nodes 63 score cp 0 pv f1g1
bestmove f1g1 ponder b6b2
info depth 6 nodes 1410 score cp -368 pv b5c7 e8d8 c7a8 e7e6 e1e2 f8c5 e2f3 d7d5
info depth 7 nodes 2698 score cp -368 pv b5c7 e8d8 c7a8 e7e6 e1d2 f8c5 d2e2 c5d4 e2d3
info depth 8 nodes 5292 score cp -386 pv b5c7 e8d8 c7a8 e7e6 e1d2 f8c5 d2e2 d7d6 e2d3 d8d7 d3e4
info depth 9 nodes 14762 score cp -387 pv b5c7 e8d8 c7a8 f7f5 e1e2 e7e5 a8b6 d8e7 b6d5 e7e6 d5c7 e6d6 c7b5 d6d5
info depth 10 nodes 25022 score cp -379 lowerbound pv b5c7 e8d8 c7a8 f7f5 e1e2 e7e5 a8b6 d8e7 b6d5 e7d6 d5b6 d6e6 b6c4 e5e4 e2e3 f8c5 e3f4
info depth 10 nodes 42988 score cp -397 pv b5c7 e8d8 c7a8 e7e5 a8b6 d8e7 e1e2 f7f5 b6d5 e7d6 d5e3 f5f4 e3c4 d6d5 c4b6 d5c6
info depth 10 nodes 43131 score cp -397 pv b5c7 e8d8 c7a8 e7e5 a8b6 d8e7 e1e2 f7f5 b6d5 e7d6 d5e3 f5f4 e3c4 d6d5 c4b6 d5c6
bestmove b5c7 ponder e8d8
info depth 9 nodes 1 score cp -397 pv c7a8 e7e5 a8b6 d8e7 e1e2 f7f5 b6d5 e7d6 d5e3 f5f4 e3c4 d6d5 c4b6 d5c6
bestmove c7a8 ponder e7e5
)";

TEST(UciSession, FixedSessionAnswersAsBefore) {
  ChildResult r = run_engine_in_steps(SESSION, "bestmove");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::string seen;
  for (const std::string& line : split_lines(r.out)) {
    if (line.rfind("bestmove", 0) == 0 || (line.rfind("info depth", 0) == 0 && line.find(" pv ") != std::string::npos))
      seen += without_timing(line) + "\n";
  }
  EXPECT_EQ(seen, EXPECTED);
}

}  // namespace
