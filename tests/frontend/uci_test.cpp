// The engine binary as a GUI sees it: the start-up banner, the "uci" reply, the matching of
// command words and how the process ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace tarvelo {
namespace {

using testing::after_banner;
using testing::run_engine;
using testing::split_lines;

std::string expected_uci_reply(int cpus) {
  return "id name Tarvelo " TARVELO_VERSION "\n"
         "id author " TARVELO_AUTHOR "\n"
         TARVELO_ID_LINE_1 "\n"
         TARVELO_ID_LINE_2 "\n"
         "option name Hash type spin default 128 min 4 max 16384\n"
         "option name Pawn Hash type spin min 1 max 1024 default 2\n"
         "option name MultiProcessing type check default true\n"
         "option name NumCPUs type spin min 1 max 64 default " +
         std::to_string(cpus) +
         "\n"
         "option name Threads type spin default " +
         std::to_string(cpus) +
         " min 1 max 64\n"
         "option name Ponder type check default false\n"
         "option name Move on Ponderhit type combo var Never var Sometimes var Always default "
         "Sometimes\n"
         "option name Move Overhead type spin default 0 min 0 max 5000\n"
         "option name Clear Hash type button\n"
         "option name UCI_Chess960 type check default false\n"
         "option name MultiPV type spin default 1 min 1 max 256\n"
         "option name UCI_LimitStrength type check default false\n"
         "option name UCI_Elo type spin default 2300 min 1350 max 2300\n"
         "uciok\n";
}

TEST(UciLoop, BannerThenUciReplyLineForLine) {
  auto r = run_engine("uci\nquit\n");
  EXPECT_EQ(r.exit_status, 0);
  auto lines = split_lines(r.out);
  // Stops the test here if the banner is short, as the indexing below would run past the end.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Tarvelo " TARVELO_VERSION);
  EXPECT_EQ(lines[1], "compiled with PREFETCH");
  EXPECT_EQ(lines[2], "Capitalist multicore mode compiled");
  EXPECT_EQ(lines[3], TARVELO_BANNER_LINE);
  // hardware_concurrency() may return 0 when the count is unknown, so it is raised to 1 and then
  // capped at the option's maximum: 0 gives 1, 4 stays 4, 16 gives 8.
  int cpus = static_cast<int>(std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u));
  EXPECT_EQ(after_banner(r.out), expected_uci_reply(cpus));
}

// Setting NumCPUs must show in the Threads line too. With no "quit", the end of input ends the
// process.
TEST(UciLoop, ReplyShowsTheCurrentNumCpus) {
  auto r = run_engine("setoption name NumCPUs value 3\nuci\n");
  EXPECT_EQ(after_banner(r.out), expected_uci_reply(3));
}

// Each input is followed by the end of input, which must end the process with status 0.
struct LoopCase {
  const char* name;
  std::string input;
  std::string output;  // after the banner
};

TEST(UciLoop, MatchingRulesAndEndOfInput) {
  // With 65535 characters, "isready" appended makes a line of 65542. If the reader handed its tail
  // on as a new line, a second "readyok" would appear. Followed by a newline instead, the same
  // text is one unknown line and the next command is still answered.
  const std::string long_tail(65535, 'x');
  const LoopCase cases[] = {
      {"empty input ends with 0", "", ""},
      {"isready", "isready\n", "readyok\n"},
      {"CRLF line end", "isready\r\n", "readyok\n"},
      {"last line without newline", "isready", "readyok\n"},
      {"exact and case-sensitive", "uci \nUCI\n uci\nIsready\nisready \nreadyok\n", ""},
      {"unknown lines ignored", "hello\n\nsetoption\nsetoption name Foo value 1\nisready\n",
       "readyok\n"},
      {"quit ends at once", "isready\nquit\nisready\n", "readyok\n"},
      {"overlong line: its tail is no command", long_tail + "isready\nisready\n", "readyok\n"},
      {"line of the longest length is whole", long_tail + "\nisready\n", "readyok\n"},
  };
  std::vector<std::string> inputs;
  for (const LoopCase& c : cases) inputs.push_back(c.input);
  auto results = testing::run_engines(inputs);
  // Results are matched to cases by index, so they must come back in input order.
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(results[i].exit_status, 0) << cases[i].name;
    EXPECT_EQ(after_banner(results[i].out), cases[i].output) << cases[i].name;
  }
}

// "go" is matched on its first two characters: "gox" starts a search without limits, which the
// next "stop" ends with the best move.
TEST(UciLoop, GoIsAPrefixCommand) {
  auto r = run_engine("position startpos\ngox\nstop\n");
  EXPECT_EQ(r.exit_status, 0);
  auto lines = split_lines(r.out);
  // Calling back() on an empty vector is undefined, hence the fatal check.
  ASSERT_FALSE(lines.empty());
  // Searching from position 0 makes rfind a prefix test, so any move passes.
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
}

// A script pipes its commands in and ends its input after the last "go": the search ends as at
// "stop", its one bestmove line is printed, and the process ends with status 0. Without a
// search running, the end of input ends the process at once (the cases above).
TEST(UciLoop, EndOfInputDuringASearchAnswersThenEnds) {
  const std::vector<std::string> inputs = {
      "position startpos\ngo depth 8\n",
      "position startpos\ngo infinite\n",
      "position startpos\ngo ponder wtime 60000 btime 60000\n",
      "setoption name NumCPUs value 1\nposition startpos moves e2e4\ngo movetime 60000",
  };
  auto results = testing::run_engines(inputs);
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(results[i].exit_status, 0) << inputs[i];
    auto lines = split_lines(results[i].out);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; }),
              1)
        << inputs[i] << results[i].out;
    ASSERT_FALSE(lines.empty()) << inputs[i];
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << inputs[i] << lines.back();
  }
}

}  // namespace
}  // namespace tarvelo
