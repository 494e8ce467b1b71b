// The soft time limits that the poll checks at the ends of iterations: the target time, a
// quarter of it for an easy move, three quarters of it when the root is stable, none while
// the root fails low, and none before the eighth ply or in the move-count polls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/abort.h"
#include "search/driver.h"

namespace tarvelo {
namespace {

// The poll runs as inside a search on one thread: standard input is a pipe that stays open
// and empty (so no line is executed and the input never ends), no hard limit or depth limit
// applies, and the last "info time" is recent (so none is printed).
class SoftLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(pipe_), 0);
    saved_stdin_ = dup(STDIN_FILENO);
    dup2(pipe_[0], STDIN_FILENO);
    line_reader_init(stdin_reader(), STDIN_FILENO);
    saved_smp_ = smp_enabled;
    smp_enabled = false;
    search_running = true;
    pondering = false;
    depth_limit = 255;
    hard_limit = UNLIMITED;
  }
  void TearDown() override {
    search_running = false;
    smp_enabled = saved_smp_;
    root_fail_low = root_unstable = easy_move = false;
    target_time = quarter_target_time = three_quarter_target_time = UNLIMITED;
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    close(pipe_[0]);
    close(pipe_[1]);
    line_reader_init(stdin_reader(), STDIN_FILENO);
  }
  int pipe_[2];
  int saved_stdin_;
  bool saved_smp_;
};

TEST_F(SoftLimits, StopOrGoOnAtTheEndOfAnIteration) {
  constexpr int64_t TARGET = 1000000;  // microseconds
  struct Case {
    const char* what;
    int depth;        // completed plies; 0 from the move-count poll
    int64_t elapsed;  // microseconds since the start of the search
    bool easy, unstable, fail_low;
    bool stops;
  };
  const Case cases[] = {
      {"the target is reached", 8, TARGET * 11 / 10, false, true, false, true},
      {"below the target, root unstable", 8, TARGET * 9 / 10, false, true, false, false},
      {"three quarters, root stable", 8, TARGET * 8 / 10, false, false, false, true},
      {"below three quarters, root stable", 8, TARGET * 7 / 10, false, false, false, false},
      {"a quarter with an easy move", 8, TARGET * 3 / 10, true, true, false, true},
      {"below a quarter with an easy move", 8, TARGET * 2 / 10, true, false, false, false},
      {"past the target while the root fails low", 9, TARGET * 12 / 10, false, false, true, false},
      {"past the target before the eighth ply", 7, TARGET * 12 / 10, true, false, false, false},
      {"past the target in a move-count poll", 0, TARGET * 12 / 10, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target_time = TARGET;
    quarter_target_time = TARGET / 4;
    three_quarter_target_time = TARGET * 3 / 4;
    easy_move = c.easy;
    root_unstable = c.unstable;
    root_fail_low = c.fail_low;
    search_start_time = now_us() - c.elapsed;
    last_info_time = c.elapsed;
    bool stopped = false;
    try {
      poll_input_and_time(&root_position, c.depth);
    } catch (const SearchAbort&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.stops);
  }
}

}  // namespace
}  // namespace tarvelo
