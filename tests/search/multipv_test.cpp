// Several best lines ("MultiPV") as a GUI reads them: each iteration's block of lines, their
// first moves and scores, "bestmove" and "ponder" from line 1, fewer legal moves than lines,
// a search stopped in the middle of an iteration, the root moves of "searchmoves", several
// threads, and the single-line output.
// GCC's std::regex trips a false maybe-uninitialized warning in sanitizer builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#pragma GCC diagnostic pop

#include "support/child_process.h"
#include "support/move_pattern.h"

using tarvelo::testing::ChildResult;
using tarvelo::testing::run_engine_in_steps;
using tarvelo::testing::split_lines;

namespace {

const std::string& MOVE = tarvelo::testing::MOVE_PATTERN;
// An exact line: no bound word.
const std::regex LINE("info depth (\\d+) seldepth \\d+ multipv (\\d+) time \\d+ nodes \\d+ nps \\d+ hashfull \\d+ score "
                      "(cp|mate) (-?\\d+) pv ((" + MOVE + ")( " + MOVE + ")*)");

struct Line {
  int depth, number;
  long value;  // centipawns; mates far above or below every centipawn score
  std::string first, second;
};

struct Search {
  std::vector<std::vector<Line>> blocks;  // the lines, cut into blocks starting at "multipv 1"
  std::string bestmove;
};

std::vector<Search> searches_of(const ChildResult& r) {
  std::vector<Search> result(1);
  for (const std::string& text : split_lines(r.out)) {
    if (text.rfind("bestmove", 0) == 0) {
      result.back().bestmove = text;
      result.emplace_back();
      continue;
    }
    if (text.rfind("info depth", 0) != 0 || text.find(" pv ") == std::string::npos) continue;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(text, m, LINE)) << text;
    if (m.empty()) continue;
    std::istringstream pv(m[5].str());
    Line line{std::stoi(m[1]), std::stoi(m[2]), std::stol(m[4]), "", ""};
    if (m[3] == "mate") line.value = line.value > 0 ? 100000 - line.value : -100000 - line.value;
    pv >> line.first >> line.second;
    if (line.number == 1) result.back().blocks.emplace_back();
    EXPECT_FALSE(result.back().blocks.empty()) << text;
    if (!result.back().blocks.empty()) result.back().blocks.back().push_back(line);
  }
  result.pop_back();
  return result;
}

// Every block holds `lines` lines numbered 1..lines, of one depth, with distinct first moves
// and scores best first; "bestmove" and "ponder" are the last block's line 1.
void expect_well_formed(const Search& s, size_t lines, const std::string& where) {
  ASSERT_FALSE(s.blocks.empty()) << where;
  for (const std::vector<Line>& block : s.blocks) {
    ASSERT_EQ(block.size(), lines) << where << " at depth " << block[0].depth;
    std::set<std::string> firsts;
    for (size_t i = 0; i < block.size(); ++i) {
      EXPECT_EQ(block[i].number, static_cast<int>(i) + 1) << where;
      EXPECT_EQ(block[i].depth, block[0].depth) << where;
      firsts.insert(block[i].first);
      if (i > 0) {
        EXPECT_LE(block[i].value, block[i - 1].value) << where << " at depth " << block[0].depth;
      }
    }
    EXPECT_EQ(firsts.size(), lines) << where << " at depth " << block[0].depth;
  }
  const Line& top = s.blocks.back()[0];
  EXPECT_EQ(s.bestmove, "bestmove " + top.first + " ponder " + (top.second.empty() ? "NULL" : top.second))
      << where;
}

// Qxa4 wins a rook; anything else leaves the queen facing a back-rank check.
const std::string FREE_ROOK = "position fen 6k1/5ppp/8/3n3b/r7/8/5PPP/3Q2K1 w - - 0 1";

TEST(MultiPv, EveryIterationReportsTheBestLinesInOrder) {
  const struct {
    const char* threads;
    const char* position;
    const char* lines;
    size_t expected;  // lines per block
    const char* best;
    const char* searchmoves;  // the root moves allowed, or nullptr for all
  } cases[] = {
      {"1", FREE_ROOK.c_str(), "3", 3, "d1a4", nullptr},
      {"4", FREE_ROOK.c_str(), "3", 3, "d1a4", nullptr},
      {"1", "position startpos moves e2e4 c7c5", "4", 4, nullptr, nullptr},
      {"3", "position startpos moves e2e4 c7c5", "2", 2, nullptr, nullptr},
      // More lines than legal moves: one line for each of the king's three moves.
      {"1", "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1", "5", 3, nullptr, nullptr},
      {"2", "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1", "256", 3, nullptr, nullptr},
      // More lines than listed moves: the lines are the listed moves; the rook is not taken.
      {"1", FREE_ROOK.c_str(), "4", 3, nullptr, "h2h3 g2g3 d1e2"},
      {"4", "position startpos", "2", 2, nullptr, "a2a3 b1c3 g1f3"},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.position) + ", MultiPV " + c.lines + ", NumCPUs " + c.threads;
    ChildResult r = run_engine_in_steps({std::string("setoption name NumCPUs value ") + c.threads +
                                             "\nsetoption name MultiPV value " + c.lines + "\n" + c.position +
                                             "\ngo depth 9" + (c.searchmoves ? std::string(" searchmoves ") + c.searchmoves : "") +
                                             "\n"},
                                        "bestmove");
    std::vector<Search> s = searches_of(r);
    ASSERT_EQ(s.size(), 1u) << where << r.out;
    expect_well_formed(s[0], c.expected, where);
    EXPECT_EQ(s[0].blocks.back()[0].depth, 9) << where;
    if (c.searchmoves) {
      const std::string listed = std::string(" ") + c.searchmoves + " ";
      for (const std::vector<Line>& block : s[0].blocks)
        for (const Line& line : block) EXPECT_NE(listed.find(" " + line.first + " "), std::string::npos) << where;
    }
    if (c.best) {
      for (const std::vector<Line>& block : s[0].blocks)
        if (block[0].depth >= 3) {
          EXPECT_EQ(block[0].first, c.best) << where;
        }
      // A rook up against a lost queen: the lines are far apart.
      EXPECT_GT(s[0].blocks.back()[0].value - s[0].blocks.back()[1].value, 400) << where;
    }
  }
}

// Stopped by the clock in the middle of an iteration, the search still reports as many lines
// as asked for, each move once, and plays line 1.
TEST(MultiPv, StoppedSearchReportsDistinctLines) {
  for (const char* threads : {"1", "4"}) {
    ChildResult r = run_engine_in_steps({std::string("setoption name NumCPUs value ") + threads +
                                             "\nsetoption name MultiPV value 3\nposition startpos\ngo movetime 300\n"},
                                        "bestmove");
    std::vector<Search> s = searches_of(r);
    ASSERT_EQ(s.size(), 1u) << r.out;
    ASSERT_FALSE(s[0].blocks.empty()) << r.out;
    const std::vector<Line>& last = s[0].blocks.back();
    ASSERT_EQ(last.size(), 3u) << r.out;
    std::set<std::string> firsts;
    for (const Line& line : last) firsts.insert(line.first);
    EXPECT_EQ(firsts.size(), 3u) << r.out;
    EXPECT_EQ(s[0].bestmove.rfind("bestmove " + last[0].first + " ponder ", 0), 0u) << r.out;
  }
}

// "MultiPV 1" is the single-line search: the same lines as without the option, no "multipv".
TEST(MultiPv, OneLineIsTheSingleLineSearch) {
  auto session = [](const std::string& option) {
    ChildResult r = run_engine_in_steps({"setoption name NumCPUs value 1\n" + option + FREE_ROOK +
                                             "\ngo depth 10\n", "position startpos moves d2d4\ngo depth 10\n"},
                                        "bestmove");
    std::string out;
    for (const std::string& line : split_lines(r.out)) {
      if (line.rfind("info depth", 0) != 0 && line.rfind("bestmove", 0) != 0) continue;
      EXPECT_EQ(line.find("multipv"), std::string::npos) << line;
      out += std::regex_replace(line, std::regex(" time \\d+ | nps \\d+ "), " ") + "\n";
    }
    return out;
  };
  const std::string plain = session("");
  EXPECT_NE(plain.find("bestmove"), std::string::npos);
  EXPECT_EQ(session("setoption name MultiPV value 1\n"), plain);
}

}  // namespace
