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
      execl(TARVELO_ENGINE_PATH, TARVELO_ENGINE_PATH, static_cast<char*>(nullptr));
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
      lines.push_back(pending.substr(0, end));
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
  EXPECT_TRUE(std::regex_match(info, std::regex("info time 1\\d\\d\\d nodes \\d+ nps \\d+000 cpuload \\d+")))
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
// option is not set (so "go ponder" is still an unknown word afterwards).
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
  engine.send("setoption name Ponder value true");
  best = engine.wait_for("bestmove", 1000);
  EXPECT_TRUE(std::regex_match(best, black_move)) << best;
  engine.send("go ponder depth 1");
  EXPECT_EQ(engine.wait_for("go string", 1000), "go string: ponder");
  EXPECT_EQ(engine.wait_exit(1000), 1);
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

}  // namespace
}  // namespace tarvelo
