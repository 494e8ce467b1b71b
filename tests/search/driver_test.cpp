// The search driver: the score texts of the reports, the "info" and "bestmove" lines as a GUI
// reads them, roots without a legal move, the easy move, the hash-move shortcut between two
// searches, an interrupted search, and the bench's signature.
// GCC's std::regex trips a false maybe-uninitialized warning in sanitizer builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#pragma GCC diagnostic pop

#include "frontend/fen.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "frontend/go.h"
#include "search/driver.h"
#include "search/tt.h"
#include "smp/engine_session.h"
#include "support/child_process.h"
#include "support/move_pattern.h"
#include "support/fresh_state.h"
#include "support/search_setup.h"
#include "support/silent_search.h"
#include "support/positions.h"

using namespace tarvelo;
using tarvelo::testing::ChildResult;
using tarvelo::testing::EngineSession;
using tarvelo::testing::run_engine_in_steps;
using tarvelo::testing::run_tool;
using tarvelo::testing::split_lines;

namespace {

const std::string& MOVE = tarvelo::testing::MOVE_PATTERN;
const std::regex INFO_LINE("info depth (\\d+) seldepth \\d+ time (\\d+) nodes (\\d+) nps (\\d+) hashfull \\d+ score "
                           "(cp -?\\d+|mate -?\\d+)( lowerbound| upperbound)? pv (NULL|(" + MOVE +
                           ")( " + MOVE + ")*)");

struct Search {
  std::vector<std::string> infos;  // the full "info depth ... pv" lines
  std::string bestmove;
};

// The searches of the output, each ended by its "bestmove" line.
std::vector<Search> searches_of(const ChildResult& r) {
  std::vector<Search> result(1);
  for (const std::string& line : split_lines(r.out)) {
    if (line.rfind("info depth", 0) == 0 && line.find(" pv ") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(line, INFO_LINE)) << line;
      result.back().infos.push_back(line);
    } else if (line.rfind("bestmove", 0) == 0) {
      result.back().bestmove = line;
      result.emplace_back();
    }
  }
  result.pop_back();
  return result;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string pv_of(const std::string& info) { return info.substr(info.find(" pv ") + 4); }

// The number after `word` in an "info" line.
int field_of(const std::string& info, const std::string& word) {
  return std::stoi(info.substr(info.find(" " + word + " ") + word.size() + 2));
}

uint64_t nodes_of(const std::string& info) {
  std::smatch m;
  EXPECT_TRUE(std::regex_match(info, m, INFO_LINE));
  return std::stoull(m[3]);
}

TEST(ReportFormat, ScoreTextsAndBoundWords) {
  const struct {
    int alpha, score, beta;
    const char* text;
  } cases[] = {
      {-32767, 29995, 32767, "mate 3"},    // mate in 3: mating move at height 5
      {-32767, 29999, 32767, "mate 1"},
      {-32767, -29996, 32767, "mate -2"},  // mated at height 4
      {-32767, -30000, 32767, "mate 0"},   // mated at the root
      {-32767, 28976, 32767, "cp 28976"},  // the last score shown in centipawns
      {-32767, 28977, 32767, "mate 512"},
      {-32767, -28977, 32767, "mate -511"},
      {-10, 25, 40, "cp 25"},
      {-10, 40, 40, "cp 40 lowerbound"},
      {-10, -10, 40, "cp -10 upperbound"},
      {0, 29995, 29995, "mate 3 lowerbound"},
  };
  for (const auto& c : cases) {
    char text[32];
    EXPECT_STREQ(format_score(c.alpha, c.score, c.beta, text), c.text) << c.score;
  }
}

// A whole search as a GUI sees it: progress lines from the fifth ply, final line with the
// requested depth, and the bestmove and ponder moves taken from the principal variation.
TEST(ReportProtocol, InfoLinesAndBestmoveAgree) {
  ChildResult r = run_engine_in_steps(
      {"setoption name MultiProcessing value false\nposition startpos moves e2e4\ngo depth 6\n"}, "bestmove");
  std::vector<Search> s = searches_of(r);
  ASSERT_EQ(s.size(), 1u) << r.out;
  ASSERT_FALSE(s[0].infos.empty());
  const std::string& last = s[0].infos.back();
  EXPECT_EQ(last.rfind("info depth 6 ", 0), 0u) << last;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(last, m, INFO_LINE));
  EXPECT_EQ(std::stoull(m[4]) % 1000, 0u);
  std::vector<std::string> pv = words(pv_of(last));
  ASSERT_GE(pv.size(), 2u) << last;
  EXPECT_EQ(s[0].bestmove, "bestmove " + pv[0] + " ponder " + pv[1]);
  for (const char* progress : {"info depth 5", "info depth 6"})
    EXPECT_NE(r.out.find(std::string(progress) + "\n"), std::string::npos) << progress;
  EXPECT_EQ(r.out.find("info depth 4\n"), std::string::npos);
}

// The printed variation ends with the move that ends the game by the fifty-move rule or by a
// third occurrence (the game's positions counted, also in analysis, where the search forgets
// the positions seen once), though the table's line goes on from there; the move played and
// the ponder move are those of the whole line. The first search leaves that line in the table.
TEST(ReportProtocol, PrintedVariationEndsWhereTheGameEnds) {
  struct CutCase {
    std::string first, second;  // "position" and "go" lines
    std::string pv, bestmove;
  };
  const std::string rook_ending = "position fen 8/8/8/4k3/8/8/8/R3K3 w ";
  const std::string lost_rook = "position fen 6k1/2q5/1r6/8/8/8/7P/";
  const CutCase cases[] = {
      {rook_ending + "- - 0 80\ngo depth 8\n", rook_ending + "- - 97 80\ngo depth 8\n", "e1e2 e5e4 a1a4",
       "bestmove e1e2 ponder e5e4"},
      {lost_rook + "5K2 w - - 0 1\ngo depth 8\n",
       lost_rook + "6K1 b - - 0 1 moves g8h8 g1f1 h8g8 f1g1 g8h8 g1f1 h8g8\ngo depth 8\n", "f1g1",
       "bestmove f1g1 ponder b6b2"},
      {lost_rook + "5K2 w - - 0 1\ngo depth 8\n",
       lost_rook + "6K1 b - - 0 1 moves g8h8 g1f1 h8g8 f1g1 g8h8 g1f1 h8g8\ngo wtime 5000 btime 5000\n", "f1g1",
       "bestmove f1g1 ponder b6b2"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.second);
    ChildResult r = run_engine_in_steps({"setoption name NumCPUs value 1\n" + c.first, c.second}, "bestmove");
    std::vector<Search> s = searches_of(r);
    ASSERT_EQ(s.size(), 2u) << r.out;
    ASSERT_FALSE(s[1].infos.empty());
    EXPECT_EQ(pv_of(s[1].infos.back()), c.pv);
    EXPECT_EQ(s[1].bestmove, c.bestmove);
  }
}

// No legal move at the root: a depth-0 line with an empty variation, then "bestmove NULL".
TEST(ReportProtocol, RootWithoutLegalMove) {
  const struct {
    const char* fen;
    const char* score;
  } cases[] = {
      {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "mate 0"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"},
  };
  for (const auto& c : cases) {
    ChildResult r = run_engine_in_steps({std::string("position fen ") + c.fen + "\ngo depth 3\n"}, "bestmove");
    std::vector<Search> s = searches_of(r);
    ASSERT_EQ(s.size(), 1u) << r.out;
    ASSERT_EQ(s[0].infos.size(), 1u) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s[0].infos[0], m, INFO_LINE));
    EXPECT_EQ(s[0].infos[0].rfind("info depth 0 seldepth 0 time ", 0), 0u);
    EXPECT_EQ(field_of(s[0].infos[0], "hashfull"), 0);  // nothing written in this search
    EXPECT_NE(s[0].infos[0].find(std::string(" score ") + c.score + " pv NULL"), std::string::npos)
        << s[0].infos[0];
    EXPECT_EQ(s[0].bestmove, "bestmove NULL");
  }
}

// "seldepth" is the deepest ply the iteration reached, captures and checks included: never
// below the depth, above it where the line ends in exchanges. "hashfull" is the permille of
// the table written in the search: it grows while a search fills a small table, stays within
// 1000, and starts again with the next search.
TEST(ReportProtocol, SelectiveDepthAndTableFill) {
  ChildResult r = run_engine_in_steps(
      {"setoption name NumCPUs value 1\nsetoption name Hash value 4\nposition fen " + std::string(KIWIPETE_FEN) +
           "\ngo depth 11\n",
       "position startpos\ngo depth 2\n"},
      "bestmove");
  std::vector<Search> s = searches_of(r);
  ASSERT_EQ(s.size(), 2u) << r.out;
  const std::vector<std::string>& lines = s[0].infos;
  ASSERT_GE(lines.size(), 3u) << r.out;
  int deepest_beyond = 0;
  for (const std::string& line : lines) {
    const int depth = field_of(line, "depth"), seldepth = field_of(line, "seldepth");
    EXPECT_GE(seldepth, depth) << line;
    deepest_beyond = std::max(deepest_beyond, seldepth - depth);
    EXPECT_LE(field_of(line, "hashfull"), 1000) << line;
  }
  EXPECT_GE(deepest_beyond, 4) << r.out;
  EXPECT_GT(field_of(lines.back(), "hashfull"), 4 * field_of(lines.front(), "hashfull") + 100) << r.out;
  EXPECT_LT(field_of(s[1].infos.back(), "hashfull"), 10) << r.out;
}

// Each iteration, and each search, counts its own selective depth. One thread on the start
// position reaches 24 plies at depth 7 and only 12 at depth 8; four threads on Kiwipete go far
// deeper, and none of it may show in a short search after them (a fresh table, so that only
// the depth-3 search itself counts).
TEST(ReportProtocol, SelectiveDepthIsEachIterationsOwn) {
  ChildResult r = run_engine_in_steps(
      {"setoption name NumCPUs value 1\nsetoption name Hash value 16\nposition startpos\ngo depth 8\n",
       "setoption name NumCPUs value 4\nposition fen " + std::string(KIWIPETE_FEN) + "\ngo depth 13\n",
       "ucinewgame\nposition startpos\ngo depth 3\n"},
      "bestmove");
  std::vector<Search> s = searches_of(r);
  ASSERT_EQ(s.size(), 3u) << r.out;
  int deepest_before = 0;
  for (const std::string& line : s[0].infos)
    if (field_of(line, "depth") < 8) deepest_before = std::max(deepest_before, field_of(line, "seldepth"));
  EXPECT_LT(field_of(s[0].infos.back(), "seldepth"), deepest_before) << r.out;

  int deepest_of_many_threads = 0;
  for (const std::string& line : s[1].infos)
    deepest_of_many_threads = std::max(deepest_of_many_threads, field_of(line, "seldepth"));
  ASSERT_GE(deepest_of_many_threads, 24) << r.out;
  for (const std::string& line : s[2].infos) EXPECT_LE(field_of(line, "seldepth"), 12) << r.out;
}

// The line printed every second of a long search shows the table filling as well.
TEST(ReportProtocol, PeriodicTimeLineShowsTheTableFill) {
  EngineSession engine;
  engine.send("setoption name Hash value 16");
  engine.send("position startpos");
  engine.send("go infinite");
  std::string line;
  ASSERT_TRUE(engine.wait_for("info time ", 20000, &line)) << engine.report();
  engine.send("stop");
  EXPECT_TRUE(engine.wait_for("bestmove", 20000)) << engine.report();
  EXPECT_GT(field_of(line, "hashfull"), 0) << line;
  EXPECT_LE(field_of(line, "hashfull"), 1000) << line;
  EXPECT_EQ(engine.quit(), 0);
}

// A search stopped before the first iteration has searched a single move (here each root
// move takes about a second in a Release build) still answers with a legal move.
TEST(ReportProtocol, SearchStoppedBeforeAnyMoveWasSearchedPlaysALegalMove) {
  const std::string fen = "r1bqkqr1/8/1rPP4/r1RRb3/RrPP4/r1RRb3/RrPP4/RrR2K2 w - - 0 1";
  std::vector<std::string> legal = split_lines(run_tool({"legal", fen}).out);
  for (const char* threads : {"false", "true"}) {
    ChildResult r = run_engine_in_steps({std::string("setoption name MultiProcessing value ") + threads +
                                             "\nposition fen " + fen + "\ngo movetime 20\n"},
                                        "bestmove");
    std::vector<Search> s = searches_of(r);
    ASSERT_EQ(s.size(), 1u) << r.out;
    ASSERT_EQ(s[0].infos.size(), 1u) << r.out;  // only the final line: no move was searched
    EXPECT_EQ(s[0].infos[0].rfind("info depth 0 ", 0), 0u) << s[0].infos[0];
    std::vector<std::string> best = words(s[0].bestmove);
    ASSERT_GE(best.size(), 2u) << s[0].bestmove;
    EXPECT_NE(std::find(legal.begin(), legal.end(), best[1]), legal.end()) << s[0].bestmove;
    EXPECT_EQ(words(pv_of(s[0].infos[0]))[0], best[1]);
  }
}

// After the first iteration a lone legal move is an easy move, and so is a move that leads the
// second best by 200 (taking a loose queen); a quiet opening is not.
TEST(SearchDriver, LoneOrFarBestMoveIsAnEasyMove) {
  const struct {
    const char* fen;
    bool easy;
  } cases[] = {
      {"7k/8/8/8/8/8/7P/r6K w - - 0 1", true},  // only Kg2
      {"R6k/7p/8/8/8/8/8/7K b - - 0 1", true},  // only Kg7
      {"4k3/8/8/8/3q4/8/8/3RK3 w - - 0 1", true},  // Rxd4
      {"3rk3/8/8/3Q4/8/8/8/4K3 b - - 0 1", true},  // Rxd5
      {START_FEN, false},
  };
  for (const auto& c : cases) {
    new_game(&root_position);
    handle_position_command(&root_position, (std::string("fen ") + c.fen).c_str());
    search_fixed_depth(&root_position, 1);
    EXPECT_EQ(easy_move, c.easy) << c.fen;
    EXPECT_NE(root_best_move, 0);
  }
}

// A search whose principal variation is answered as expected leaves the reply's exact result
// in the table: the next search on the clock plays it at once, the one after searches again.
TEST(SearchDriver, HashMoveShortcutOnlyOnceInARow) {
  const std::string root = "position fen q3kb2/3ppp2/8/1N6/8/8/8/4K3 w - - 0 1";
  ChildResult r = run_engine_in_steps({"setoption name MultiProcessing value false\n" + root + "\ngo movetime 300\n",
                                       root + " moves b5c7 e8d8\ngo movetime 300\n", "go movetime 300\n"},
                                      "bestmove");
  std::vector<Search> s = searches_of(r);
  ASSERT_EQ(s.size(), 3u) << r.out;
  EXPECT_EQ(s[0].bestmove, "bestmove b5c7 ponder e8d8");
  for (int i = 1; i < 3; ++i) EXPECT_EQ(s[i].bestmove.rfind("bestmove c7a8 ponder ", 0), 0u) << s[i].bestmove;
  // The shortcut prints the final line only, for the table's depth.
  ASSERT_EQ(s[1].infos.size(), 1u) << r.out;
  EXPECT_GT(nodes_of(s[2].infos.back()), 10 * nodes_of(s[1].infos.back()));
  EXPECT_GT(s[2].infos.size(), 1u);
}

// Runs "go" on root_position in this process on one thread, standard input silent (the search
// polls it), and returns what the search printed.
std::string search_in_process(const char* go) {
  smp_enabled = false;
  handle_go(&root_position, go);
  const std::string out = tarvelo::testing::run_search_silently(&root_position);
  smp_enabled = true;
  return out;
}

// A table entry written field by field, as a store of another search may have left it.
void plant_entry(TransEntry* e, uint64_t key, uint8_t flags, int depth, int value, Move m) {
  *e = TransEntry{tt_lock_of(key), flags, static_cast<uint8_t>(tt_age), static_cast<uint8_t>(depth),
                  static_cast<uint8_t>(depth), static_cast<int16_t>(value), static_cast<int16_t>(value),
                  static_cast<uint16_t>(m), 0};
}

// The shortcut takes the last exact entry of the root's key in its bucket, and only when its
// move is also the move of the deepest lower bound there (several entries may share a key).
TEST(SearchDriver, HashMoveShortcutReadsEveryEntryOfTheRootKey) {
  const char* fen = "4k3/8/8/8/3q4/8/8/3RK3 w - - 0 1";
  const Move king_up = make_move_code(make_square(4, 0), make_square(4, 1));
  const Move takes_queen = make_move_code(make_square(3, 0), make_square(3, 3));
  const Move rook_up = make_move_code(make_square(3, 0), make_square(3, 1));
  const struct {
    const char* what;
    Move first_move, second_move;
    uint8_t second_flags;
    bool shortcut;
  } cases[] = {
      {"a shallower exact entry before the last one", king_up, takes_queen, TT_EXACT, true},
      {"a deeper lower bound with another move", takes_queen, rook_up, TT_LOWER, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tt_clear();
    handle_position_command(&root_position, (std::string("fen ") + fen).c_str());
    const uint64_t key = root_position.state->key;
    TransEntry* bucket = tt_bucket(key);
    plant_entry(bucket + 0, key, TT_EXACT, 20, 0, c.first_move);
    plant_entry(bucket + 1, key, c.second_flags, 22, 800, c.second_move);
    prev_search_depth = 22;
    hash_shortcut_allowed = true;
    const std::string out = search_in_process("go movetime 300");
    const std::vector<std::string> lines = split_lines(out);
    const size_t infos = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("info depth", 0) == 0 && l.find(" pv ") != std::string::npos;
    });
    EXPECT_NE(out.find("bestmove d1d4 "), std::string::npos) << out;
    if (c.shortcut) {
      EXPECT_EQ(infos, 1u) << out;  // the final line only, for the table's depth
      EXPECT_NE(out.find("info depth 11 "), std::string::npos) << out;
    } else {
      EXPECT_GT(infos, 1u) << out;
    }
  }
  tt_clear();
}

// The shortcut answers with the table's move without searching it, so a colliding or torn
// entry holding a move that is possible but leaves the king attacked must not be played:
// here the pinned bishop's e2a6, planted as a deep exact result for the root.
TEST(SearchDriver, HashMoveShortcutNeverPlaysAnIllegalMove) {
  handle_position_command(&root_position, "fen k3r3/8/8/8/8/8/4B3/4K3 w - - 0 1");
  const Move pinned_bishop_away = make_move_code(make_square(4, 1), make_square(0, 5));
  tt_store_exact(&root_position, pinned_bishop_away, 18, 100);
  prev_search_depth = 18;
  hash_shortcut_allowed = true;
  const std::string out = search_in_process("go movetime 200");
  const size_t at = out.rfind("bestmove ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string best = words(out.substr(at))[1];
  std::vector<std::string> legal = split_lines(run_tool({"legal", "k3r3/8/8/8/8/8/4B3/4K3 w - - 0 1"}).out);
  EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << best;
}

// The printed line follows the table from the root best move; a stale entry's move is played
// only when it is possible where it stands. Here the position after e1e2 holds an exact
// result with d7d5, and there is no pawn on d7: the line ends with e1e2 and the root is as
// it was.
TEST(SearchDriver, PrintedLineStopsAtAnImpossibleTableMove) {
  const char* fen = BARE_KINGS_FEN;
  const Move king_up = make_move_code(make_square(4, 0), make_square(4, 1));
  tt_clear();
  {
    tarvelo::testing::PositionPtr after = tarvelo::testing::search_position(fen, "e1e2");
    tt_store_exact(after.get(), make_move_code(make_square(3, 6), make_square(3, 4)), 10, 0);
  }
  smp_enabled = false;
  handle_position_command(&root_position, (std::string("fen ") + fen).c_str());
  const uint64_t key = root_position.state->key;
  root_best_move = king_up;
  ::testing::internal::CaptureStdout();
  report_pv(&root_position, 0, -32767, 0, 32767);
  const std::string out = ::testing::internal::GetCapturedStdout();
  smp_enabled = true;
  EXPECT_NE(out.find(" pv e1e2\n"), std::string::npos) << out;
  EXPECT_EQ(root_position.state->key, key);
  EXPECT_TRUE(test::board_is_consistent(&root_position));
  EXPECT_TRUE(test::state_is_fresh(&root_position));
  tt_clear();
}

// A search stopped by its time limit somewhere in the tree takes its moves back: the next
// search starts from the same root and answers with one of its legal moves.
TEST(SearchDriver, InterruptedSearchLeavesTheRootIntact) {
  const std::string fen = KIWIPETE_FEN;
  ChildResult legal = run_tool({"legal", fen});
  ChildResult r = run_engine_in_steps(
      {"setoption name MultiProcessing value false\nposition fen " + fen + "\ngo movetime 300\n", "go depth 4\n"},
      "bestmove");
  std::vector<Search> s = searches_of(r);
  ASSERT_EQ(s.size(), 2u) << r.out;
  for (const Search& search : s) {
    std::vector<std::string> best = words(search.bestmove);
    ASSERT_EQ(best.size(), 4u) << search.bestmove;
    std::vector<std::string> moves = split_lines(legal.out);
    EXPECT_NE(std::find(moves.begin(), moves.end(), best[1]), moves.end()) << best[1];
  }
  EXPECT_EQ(s[1].infos.back().rfind("info depth 4 ", 0), 0u);
}

// The bench's node count is its signature: the same on every run.
TEST(Bench, NodeCountIsDeterministic) {
  ChildResult first = run_tool({"bench", "6"});
  ChildResult second = run_tool({"bench", "6"});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  std::vector<std::string> a = split_lines(first.out), b = split_lines(second.out);
  ASSERT_GE(a.size(), 3u);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(std::regex_match(a[a.size() - 3], std::regex("nodes=[1-9]\\d*"))) << a[a.size() - 3];
  EXPECT_TRUE(std::regex_match(a[a.size() - 2], std::regex("time_ms=\\d+"))) << a[a.size() - 2];
  EXPECT_TRUE(std::regex_match(a[a.size() - 1], std::regex("nps=\\d+"))) << a[a.size() - 1];
  EXPECT_EQ(a[a.size() - 3], b[b.size() - 3]);
  for (size_t i = 0; i + 3 < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_NE(run_tool({"bench", "0"}).exit_status, 0);
}

}  // namespace
