// tarvelo-tool: its usage errors and the "show" listing; the bench of the engine binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace tarvelo {
namespace {

using testing::run_child;
using testing::run_tool;
using testing::split_lines;

// The output without the time and speed lines, which differ from run to run.
std::string without_timing(const std::string& out) {
  std::string kept;
  for (const std::string& line : split_lines(out))
    if (line.rfind("time_ms=", 0) != 0 && line.rfind("nps=", 0) != 0) kept += line + "\n";
  return kept;
}

// "tarvelo bench [DEPTH]" is the tool's bench: the same lines, the node count among the last
// ones, status 0. Other arguments after "bench" are refused with the usage and status 2.
TEST(EngineBench, SameAsTheToolsBench) {
  auto engine = run_child(TARVELO_ENGINE_PATH, {"bench", "4"}, "");
  auto tool = run_tool({"bench", "4"});
  EXPECT_EQ(engine.exit_status, 0);
  EXPECT_EQ(tool.exit_status, 0);
  EXPECT_EQ(without_timing(engine.out), without_timing(tool.out));
  const std::vector<std::string> lines = split_lines(engine.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3].rfind("nodes=", 0), 0u);
  EXPECT_EQ(lines.back().rfind("nps=", 0), 0u);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"bench", "0"}, {"bench", "4x"},
                                               {"bench", "126"}, {"bench", "4", "5"}}) {
    auto r = run_child(TARVELO_ENGINE_PATH, args, "");
    EXPECT_EQ(r.exit_status, 2) << args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST(Tool, BadArgumentsPrintTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"show"},
      {"show", "moves", "e2e4"},
      {"show", "startpos", "e2e4"},
      {"show", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-", "0", "1"},
  };
  for (const auto& args : cases) {
    auto r = run_tool(args);
    EXPECT_EQ(r.exit_status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST(Tool, ShowListsTheFieldsInOrder) {
  auto r = run_tool({"show", "startpos"});
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<std::string> head = {
      "fen=rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "side=w",
      "key=0x9A06F9C22B5AD318",
      "pawn_key=0x148305DB2ED790FA",
      "material=0x06683F20",
      "psq=(0,0)",
      "material_value=0",
      "score_scale=128",
      "material_flags=0x03",
      "castling=15",
      "ep_square=0",
      "rule50=0",
  };
  const std::vector<std::string> later_names = {
      "static_eval",         "positional_score",    "pawn_score",
      "white_shelter",       "black_shelter",       "white_passed_files",
      "black_passed_files",  "white_attacks",       "black_attacks",
      "white_king_checkers", "black_king_checkers", "white_xray_blockers",
      "black_xray_blockers"};
  auto lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), head.size() + later_names.size());
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
  for (size_t i = 0; i < later_names.size(); ++i)
    EXPECT_EQ(lines[head.size() + i].rfind(later_names[i] + "=", 0), 0u) << lines[head.size() + i];
  EXPECT_EQ(lines[head.size() + 7], "white_attacks=0x0000000000FFFF7E");

  auto after_e4 = split_lines(run_tool({"show", "startpos", "moves", "e2e4"}).out);
  ASSERT_GT(after_e4.size(), 3u);
  EXPECT_EQ(after_e4[1], "side=b");
  EXPECT_EQ(after_e4[2], "key=0xF86D95A9E5A2DC23");
}

// The tool sets positions up through the engine's own "position" command, so bad input
// ends it with the engine's message and status.
TEST(Tool, BadPositionEndsLikeTheEngine) {
  const std::vector<std::vector<std::string>> cases = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"},
      {"8/8/8/8/8/8/8/8 w - - 0 1"},
      {"startpos", "moves", "e2e4", "e2e4"},
  };
  for (const auto& position : cases) {
    std::string command = "position ";
    if (position[0] != "startpos") command += "fen ";
    for (const auto& word : position) command += word + " ";
    auto engine = testing::run_engine(command + "\n");
    std::vector<std::string> args = {"show"};
    args.insert(args.end(), position.begin(), position.end());
    auto tool = run_tool(args);
    EXPECT_EQ(engine.exit_status, 1) << command;
    EXPECT_EQ(tool.exit_status, 1) << command;
    EXPECT_EQ(tool.out, testing::after_banner(engine.out)) << command;
  }
}

}  // namespace
}  // namespace tarvelo
