// The engine binary while it thinks: time limits, "stop", "ponderhit", and the commands that
// are served or ignored during a search. The engine runs as a child process that is fed one
// line at a time, so that a line can arrive in the middle of a search.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the
// <regex> compiler (seen in the sanitizer builds); the headers are read with it off.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#pragma GCC diagnostic pop

#include "support/child_result.h"
#include "support/engine_path.h"
#include "support/process_stat.h"

namespace tarvelo {
namespace {

using Clock = std::chrono::steady_clock;

int64_t ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// An engine process with a pipe on each side; every line it prints is kept.
struct EngineSession {
  pid_t pid = -1;
  int to_child = -1;
  int from_child = -1;
  std::string pending;             // output not yet split into lines
  std::vector<std::string> lines;  // every complete line so far
  size_t next_line = 0;            // the first line wait_for has not looked at
  int exit_status = -1;

  EngineSession() {
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(testing::engine_path(), testing::engine_path(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_child = in_pipe[1];
    from_child = out_pipe[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~EngineSession() {
    if (to_child >= 0) close(to_child);
    if (from_child >= 0) close(from_child);
    if (pid > 0 && exit_status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void send(const std::string& line) { send_text(line + "\n"); }
  void send_text(const std::string& text) {
    ASSERT_EQ(write(to_child, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Reads output for at most `timeout_ms`; false at the time-out or the end of output.
  bool read_some(int timeout_ms) {
    pollfd fd = {from_child, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(from_child, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      lines.push_back(testing::without_windows_line_end(pending.substr(0, end)));
      pending.erase(0, end + 1);
    }
    return true;
  }

  // Waits until a line starting with `prefix` is printed and returns it; "" when none came
  // within `timeout_ms`. Lines before it are passed over (they stay in `lines`).
  std::string wait_for(const std::string& prefix, int timeout_ms) {
    Clock::time_point start = Clock::now();
    for (;;) {
      for (; next_line < lines.size(); ++next_line)
        if (lines[next_line].rfind(prefix, 0) == 0) return lines[next_line++];
      int left = timeout_ms - static_cast<int>(ms_since(start));
      if (left <= 0 || !read_some(left)) return "";
    }
  }

  // Sets up the position and waits until the engine has started and read it, so that the
  // time of the next "go" is measured from when the engine sees it.
  void ready(const std::vector<std::string>& setup) {
    for (const std::string& line : setup) send(line);
    send("isready");
    ASSERT_EQ(wait_for("readyok", 10000), "readyok");
  }

  // Closes standard input and waits for the process to end; its exit status, or -1.
  int wait_exit(int timeout_ms) {
    close(to_child);
    to_child = -1;
    Clock::time_point start = Clock::now();
    while (ms_since(start) < timeout_ms) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
        while (read_some(0)) {
        }
        return exit_status;
      }
      read_some(10);
    }
    return -1;
  }

  size_t count_prefix(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0;
    }));
  }
};


// The nodes of an "info depth ... nodes N ..." line, or -1.
int64_t nodes_of(const std::string& line) {
  static const std::regex nodes(".* nodes (\\d+) .*");
  std::smatch m;
  return std::regex_match(line, m, nodes) ? std::stoll(m[1]) : -1;
}

// The last "info depth ... pv" line before the first "bestmove" (the search's final report).
std::string final_report(const EngineSession& engine) {
  std::string last;
  for (const std::string& line : engine.lines) {
    if (line.rfind("bestmove", 0) == 0) break;
    if (line.rfind("info depth", 0) == 0 && line.find(" pv ") != std::string::npos) last = line;
  }
  return last;
}

bool is_start_position_move(const std::string& bestmove_line) {
  static const std::regex startpos_move("bestmove ([a-h]2[a-h][34]|[bg]1[a-h]3) ponder \\S+");
  return std::regex_match(bestmove_line, startpos_move);
}

TEST(SearchProtocol, MovetimeAnswersAfterAboutThatTime) {
  EngineSession engine;
  engine.ready({"position startpos"});
  Clock::time_point start = Clock::now();
  engine.send("go movetime 1000");
  std::string best = engine.wait_for("bestmove", 5000);
  int64_t took = ms_since(start);
  EXPECT_TRUE(is_start_position_move(best)) << best;
  EXPECT_GE(took, 990);
  EXPECT_LE(took, 1400);
}

// A GUI may write a line in pieces: the search's poll must not wait for the rest of it, or
// the time limit would pass unnoticed.
TEST(SearchProtocol, LineArrivingInPiecesDoesNotHoldUpTheSearch) {
  EngineSession engine;
  engine.ready({"position startpos"});
  engine.send("go movetime 300");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the search has started
  engine.send_text("isre");
  EXPECT_TRUE(is_start_position_move(engine.wait_for("bestmove", 3000)));
  engine.send_text("ady\n");
  EXPECT_EQ(engine.wait_for("readyok", 1000), "readyok");
}

TEST(SearchProtocol, DepthLimitEndsAfterThatIteration) {
  EngineSession engine;
  engine.ready({"position startpos"});
  engine.send("go depth 2");
  std::string best = engine.wait_for("bestmove", 5000);
  EXPECT_TRUE(is_start_position_move(best)) << best;
  static const std::regex depth_line("info depth (\\d+)( .*)?");
  int deepest = 0;
  for (const std::string& line : engine.lines) {
    std::smatch m;
    if (std::regex_match(line, m, depth_line)) deepest = std::max(deepest, std::stoi(m[1]));
  }
  EXPECT_EQ(deepest, 2);
}

// "go infinite" ends only by "stop"; "isready" is answered meanwhile and the search goes on;
// after a second the "info time" line shows how fast it goes.
TEST(SearchProtocol, InfiniteServesIsreadyAndEndsOnlyByStop) {
  EngineSession engine;
  engine.ready({"position startpos"});
  engine.send("go infinite");
  EXPECT_EQ(engine.wait_for("bestmove", 300), "");
  engine.send("isready");
  EXPECT_EQ(engine.wait_for("readyok", 500), "readyok");
  std::string info = engine.wait_for("info time", 1500);
  EXPECT_TRUE(std::regex_match(info, std::regex("info time 1\\d\\d\\d nodes \\d+ nps \\d+000 hashfull \\d+ cpuload \\d+")))
      << info;
  EXPECT_EQ(engine.count_prefix("bestmove"), 0u);
  Clock::time_point stop = Clock::now();
  engine.send("stop");
  std::string best = engine.wait_for("bestmove", 1000);
  EXPECT_LE(ms_since(stop), 200);
  EXPECT_TRUE(is_start_position_move(best)) << best;
  EXPECT_EQ(engine.wait_exit(2000), 0);
}

TEST(SearchProtocol, QuitDuringSearchExitsAtOnce) {
  EngineSession engine;
  engine.ready({"position startpos"});
  engine.send("go infinite");
  EXPECT_EQ(engine.wait_for("bestmove", 100), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(500), 0);
  EXPECT_EQ(engine.count_prefix("bestmove"), 0u);
}

// A "position" or "go" line during a search changes nothing: the search goes on with its
// position, and no second search starts.
TEST(SearchProtocol, PositionAndGoDuringSearchAreIgnored) {
  EngineSession engine;
  engine.ready({"position startpos"});
  engine.send("go infinite");
  engine.send("position fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  engine.send("go depth 1");
  engine.send("isready");
  EXPECT_EQ(engine.wait_for("readyok", 1000), "readyok");
  EXPECT_EQ(engine.count_prefix("bestmove"), 0u);
  engine.send("stop");
  EXPECT_TRUE(is_start_position_move(engine.wait_for("bestmove", 1000)));
  engine.send("go depth 1");
  EXPECT_TRUE(is_start_position_move(engine.wait_for("bestmove", 1000)));
  engine.send("isready");
  EXPECT_EQ(engine.wait_for("readyok", 1000), "readyok");
  EXPECT_EQ(engine.count_prefix("bestmove"), 2u);
}

// "ucinewgame" and "setoption" during a search only end it: the game is not reset and the
// option is not set (so "ponderhit" afterwards still counts the pondering time instead of
// moving at once).
TEST(SearchProtocol, NewGameAndSetoptionDuringSearchOnlyEndIt) {
  const std::regex black_move("bestmove [a-h][78][a-h][1-8] ponder \\S+");
  EngineSession engine;
  engine.ready({"position startpos moves e2e4"});
  engine.send("go infinite");
  EXPECT_EQ(engine.wait_for("bestmove", 100), "");
  engine.send("ucinewgame");
  std::string best = engine.wait_for("bestmove", 1000);
  EXPECT_TRUE(std::regex_match(best, black_move)) << best;
  engine.send("go infinite");
  EXPECT_EQ(engine.wait_for("bestmove", 100), "");
  engine.send("setoption name Move on Ponderhit value Always");
  best = engine.wait_for("bestmove", 1000);
  EXPECT_TRUE(std::regex_match(best, black_move)) << best;
  engine.send("go ponder movetime 2000");
  EXPECT_EQ(engine.wait_for("bestmove", 100), "");
  Clock::time_point hit = Clock::now();
  engine.send("ponderhit");
  best = engine.wait_for("bestmove", 5000);
  EXPECT_TRUE(std::regex_match(best, black_move)) << best;
  EXPECT_GE(ms_since(hit), 1000);
  EXPECT_EQ(engine.wait_exit(1000), 0);
}

// While pondering no time limit applies and no "info time" is printed; "ponderhit" then
// counts the pondering time (Sometimes), restarts the clock (Never) or stops (Always).
TEST(SearchProtocol, PonderhitByMode) {
  struct PonderCase {
    const char* mode;
    const char* go;
    int ponder_ms;
    int64_t min_after_hit, max_after_hit;  // when "bestmove" comes after "ponderhit"
  };
  // Each window is about a second away from the answer of the wrong rule, so that a loaded
  // machine that is slow to schedule the engine cannot blur them. Sometimes: the pondering
  // time is already past the movetime, so the answer comes at once; a restarted clock would
  // answer only after the whole movetime (2000 ms). Never: the whole movetime again (3000 ms)
  // after "ponderhit"; counting the pondering time would answer after 1500 ms.
  const PonderCase cases[] = {
      {"Sometimes", "go ponder movetime 2000", 2200, 0, 1000},
      {"Never", "go ponder movetime 3000", 1500, 2500, 4500},
      {"Always", "go ponder movetime 60000", 300, 0, 1000},
  };
  std::vector<std::thread> runs;
  for (const PonderCase& c : cases)
    runs.emplace_back([&c] {
      SCOPED_TRACE(c.mode);
      EngineSession engine;
      engine.ready({"setoption name Ponder value true",
                    std::string("setoption name Move on Ponderhit value ") + c.mode,
                    "position startpos moves e2e4"});
      engine.send(c.go);
      EXPECT_EQ(engine.wait_for("bestmove", c.ponder_ms), "");
      EXPECT_EQ(engine.count_prefix("info time"), 0u);
      Clock::time_point hit = Clock::now();
      engine.send("ponderhit");
      std::string best = engine.wait_for("bestmove", 5000);
      int64_t after = ms_since(hit);
      EXPECT_TRUE(std::regex_match(best, std::regex("bestmove \\S+ ponder \\S+"))) << best;
      EXPECT_GE(after, c.min_after_hit);
      EXPECT_LE(after, c.max_after_hit);
    });
  for (std::thread& t : runs) t.join();
}

// "go nodes": the search stops once the nodes reach the budget, a little past it at one
// thread, where the move and the count are the same in every fresh engine; with several
// threads at the first check past it. A depth limit reached first ends it as usual. At one
// thread the budget's own poll (every 64th White move, some 130 nodes) holds the overshoot
// far below 500; the poll of every 4096th move alone overshoots by thousands.
TEST(SearchProtocol, NodeBudget) {
  struct BudgetCase {
    const char* threads;
    const char* go;
    int64_t min_nodes, max_nodes;
  };
  const BudgetCase cases[] = {
      {"1", "go nodes 20000", 20000, 20500},
      {"1", "go depth 40 nodes 20000", 20000, 20500},
      {"1", "go nodes 1", 1, 501},
      {"1", "go nodes 300000", 300000, 300500},
      {"4", "go nodes 300000", 300000, 400000},
      {"1", "go nodes 100000000 depth 3", 1, 100000},
  };
  std::vector<std::thread> runs;
  for (const BudgetCase& c : cases)
    runs.emplace_back([&c] {
      SCOPED_TRACE(std::string(c.go) + " at " + c.threads);
      std::string report[2], best[2];
      for (int run = 0; run < 2; ++run) {
        EngineSession engine;
        engine.ready({std::string("setoption name NumCPUs value ") + c.threads, "position startpos moves e2e4"});
        engine.send(c.go);
        best[run] = engine.wait_for("bestmove", 20000);
        report[run] = final_report(engine);
        EXPECT_GE(nodes_of(report[run]), c.min_nodes) << report[run];
        EXPECT_LE(nodes_of(report[run]), c.max_nodes) << report[run];
      }
      EXPECT_TRUE(std::regex_match(best[0], std::regex("bestmove [a-h][78][a-h][56] ponder \\S+"))) << best[0];
      if (std::string(c.threads) == "1") {
        EXPECT_EQ(best[0], best[1]);
        EXPECT_EQ(nodes_of(report[0]), nodes_of(report[1]));
      }
    });
  for (std::thread& t : runs) t.join();
}

// "go mate N": the search ends at the first iteration that proves a mate in at most N moves;
// a mate it cannot prove leaves the other limits in force.
TEST(SearchProtocol, MateLimit) {
  const std::string mate_in_4 = "position fen 8/8/8/3qk3/8/8/8/4K3 b - - 0 1";
  EngineSession engine;
  engine.ready({"setoption name NumCPUs value 1", mate_in_4});
  engine.send("go mate 4");
  ASSERT_NE(engine.wait_for("bestmove", 20000), "");
  const std::regex depth_and_score("info depth (\\d+) .* score (\\S+ -?\\d+)( \\w+bound)? pv .*");
  int first_mate_depth = 0, deepest = 0;
  for (const std::string& line : engine.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, depth_and_score)) continue;
    deepest = std::max(deepest, std::stoi(m[1]));
    if (first_mate_depth == 0 && m[2] == "mate 4" && m[3] == "") first_mate_depth = std::stoi(m[1]);
  }
  EXPECT_GT(first_mate_depth, 0);
  EXPECT_EQ(deepest, first_mate_depth);

  EngineSession longer;
  longer.ready({"setoption name NumCPUs value 1", mate_in_4});
  longer.send("go mate 3 depth 12");
  ASSERT_NE(longer.wait_for("bestmove", 20000), "");
  EXPECT_EQ(final_report(longer).rfind("info depth 12 ", 0), 0u) << final_report(longer);
}

// "go searchmoves": only the listed moves are searched, at any thread count and when
// pondering; words that are no legal move are left out, and with none left every move is
// searched. The hash-move shortcut, which would answer with the table's move, is off.
TEST(SearchProtocol, SearchMovesAreObeyed) {
  struct ListCase {
    std::vector<std::string> setup;
    const char* earlier_go;  // a search whose answer comes first, or ""
    std::string position;
    const char* go;
    const char* expected;  // a regular expression for the "bestmove" line
    bool needs_stop;
  };
  const std::string fork = "position fen q3kb2/3ppp2/8/1N6/8/8/8/4K3 w - - 0 1";
  const ListCase cases[] = {
      {{"setoption name NumCPUs value 1"}, "", "position startpos", "go depth 6 searchmoves a2a3", "bestmove a2a3 .*", false},
      {{"setoption name NumCPUs value 4"}, "", "position startpos", "go depth 9 searchmoves h2h4 g1h3 h7h5",
       "bestmove (h2h4|g1h3) .*", false},
      {{}, "", "position startpos", "go depth 4 searchmoves e7e5 zz", "bestmove ([a-h]2[a-h][34]|[bg]1[a-h]3) .*", false},
      {{"setoption name NumCPUs value 4"}, "", "position startpos", "go ponder searchmoves b2b3 nodes 50000",
       "bestmove b2b3 .*", true},
      // Without the list the shortcut answers c7a8 at once (see the fixed session).
      {{"setoption name NumCPUs value 1", fork}, "go depth 10", fork + " moves b5c7 e8d8",
       "go wtime 60000 btime 60000 searchmoves c7e6", "bestmove c7e6 .*", false},
  };
  std::vector<std::thread> runs;
  for (const ListCase& c : cases)
    runs.emplace_back([&c] {
      SCOPED_TRACE(c.go);
      EngineSession engine;
      engine.ready(c.setup);
      if (*c.earlier_go) {
        engine.send(c.earlier_go);
        ASSERT_NE(engine.wait_for("bestmove", 20000), "");
      }
      engine.send(c.position);
      engine.send(c.go);
      if (c.needs_stop) {
        EXPECT_EQ(engine.wait_for("bestmove", 1000), "");
        engine.send("stop");
      }
      std::string best = engine.wait_for("bestmove", 20000);
      EXPECT_TRUE(std::regex_match(best, std::regex(c.expected))) << best;
    });
  for (std::thread& t : runs) t.join();
}

// A search started with "ponder" or "infinite" that finishes by itself holds its "bestmove":
// it serves "isready" and drops "position" and "go", with its threads parked and the main
// thread blocked on input (no processor time), until "stop", a line that ends a search, or
// (for pondering only) "ponderhit". "go ponder" needs no "Ponder" option.
TEST(SearchProtocol, FinishedPonderAndInfiniteSearchesHoldTheirAnswer) {
  struct HoldCase {
    const char* go;
    std::vector<std::string> ignored;  // lines that must not release it
    const char* release;
  };
  const HoldCase cases[] = {
      {"go ponder depth 3", {}, "ponderhit"},
      {"go ponder depth 3", {}, "stop"},
      {"go infinite depth 3", {"ponderhit"}, "stop"},
      {"go infinite nodes 5000", {}, "stop"},
      {"go ponder mate 4", {}, "setoption name Hash value 16"},
      {"go infinite depth 5", {}, "ucinewgame"},
  };
  std::vector<std::thread> runs;
  for (const HoldCase& c : cases)
    runs.emplace_back([&c] {
      SCOPED_TRACE(c.go);
      EngineSession engine;
      engine.ready({"setoption name NumCPUs value 4", "position fen 8/8/8/3qk3/8/8/8/4K3 b - - 0 1"});
      engine.send(c.go);
      EXPECT_EQ(engine.wait_for("bestmove", 1500), "");
      ASSERT_FALSE(engine.lines.empty());
      const long before = testing::cpu_ticks_of(engine.pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_LE(testing::cpu_ticks_of(engine.pid) - before, 5);  // 4 spinning threads would take 200
      for (const std::string& line : c.ignored) engine.send(line);
      engine.send("position startpos");
      engine.send("go depth 1");
      engine.send("isready");
      EXPECT_EQ(engine.wait_for("readyok", 1000), "readyok");
      EXPECT_EQ(engine.count_prefix("bestmove"), 0u);
      Clock::time_point release = Clock::now();
      engine.send(c.release);
      std::string best = engine.wait_for("bestmove", 1000);
      EXPECT_LE(ms_since(release), 300);
      EXPECT_TRUE(std::regex_match(best, std::regex("bestmove d5[a-h][1-8] ponder \\S+"))) << best;
      engine.send("isready");
      EXPECT_EQ(engine.wait_for("readyok", 1000), "readyok");
      EXPECT_EQ(engine.count_prefix("bestmove"), 1u);
    });
  for (std::thread& t : runs) t.join();
}

}  // namespace
}  // namespace tarvelo
