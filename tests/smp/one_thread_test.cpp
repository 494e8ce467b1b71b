// One thread searches the same tree with and without the thread machinery: with
// "MultiProcessing" the search runs on a slot copy of the root, which must not change a node.
// GCC's std::regex trips a false maybe-uninitialized warning in sanitizer builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>
#pragma GCC diagnostic pop

#include "support/child_process.h"

namespace tarvelo {
namespace {

// The node count of the last "info depth" line before each "bestmove".
std::vector<std::string> final_node_counts(const std::string& out) {
  static const std::regex nodes(" nodes (\\d+) ");
  std::vector<std::string> counts;
  std::string last;
  for (const std::string& line : testing::split_lines(out)) {
    std::smatch m;
    if (line.rfind("info depth", 0) == 0 && std::regex_search(line, m, nodes)) last = m[1];
    if (line.rfind("bestmove", 0) == 0) counts.push_back(last);
  }
  return counts;
}

TEST(OneThread, SameNodeCountWithAndWithoutTheThreadMachinery) {
  // Searches one after another in one game, so that what a search leaves behind (killers,
  // tables, the driver's memory) counts too.
  const std::vector<std::string> searches = {
      "position startpos\ngo depth 9\n",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 7\n",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 12\n",
      "position startpos moves e2e4 e7e5 g1f3\ngo depth 9\n",
  };
  std::vector<std::string> counts[2];
  for (int machinery = 0; machinery < 2; ++machinery) {
    std::vector<std::string> steps = searches;
    steps.front() = std::string("setoption name NumCPUs value 1\nsetoption name MultiProcessing value ") +
                    (machinery ? "true" : "false") + "\n" + steps.front();
    testing::ChildResult r = testing::run_engine_in_steps(steps, "bestmove");
    EXPECT_EQ(r.exit_status, 0);
    counts[machinery] = final_node_counts(r.out);
    ASSERT_EQ(counts[machinery].size(), searches.size()) << r.out;
  }
  for (size_t i = 0; i < searches.size(); ++i) {
    EXPECT_FALSE(counts[0][i].empty()) << searches[i];
    EXPECT_EQ(counts[0][i], counts[1][i]) << searches[i];
  }
}

}  // namespace
}  // namespace tarvelo
