#include "frontend/time_control.h"

#include <cinttypes>

#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/abort.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/tt.h"
#include "smp/threads.h"

namespace tarvelo {

int depth_limit = 255;
int64_t hard_limit = UNLIMITED;
int64_t target_time = UNLIMITED;
int64_t quarter_target_time = UNLIMITED;
int64_t three_quarter_target_time = UNLIMITED;
int64_t last_info_time = 0;

int64_t search_start_time = 0;

namespace {

// Under a node budget the moves poll every 64th White move of the main thread (about 130
// nodes), so that a search overshoots its budget by little: each poll moves the counter on
// to 64 moves before its next multiple of 4096, and every 64th poll is the usual one.
constexpr uint64_t NODE_POLL_INTERVAL = 64;

// Time comparisons are made unsigned, so that a clock that went backwards reads as a very
// long time and stops the search rather than letting it run on forever.
bool at_least(int64_t elapsed, int64_t mark) {
  return static_cast<uint64_t>(elapsed) >= static_cast<uint64_t>(mark);
}
bool beyond(int64_t elapsed, int64_t mark) {
  return static_cast<uint64_t>(elapsed) > static_cast<uint64_t>(mark);
}

}  // namespace

void report_time(int64_t elapsed) {
  uint64_t nodes = search_node_count();  // the same count as the "info depth" line
  last_info_time = elapsed;
  int64_t ms = elapsed / 1000;
  int64_t rate = ms > 0 ? static_cast<int64_t>(nodes / static_cast<uint64_t>(ms)) : 0;
  int cpuload = ms > 0 ? static_cast<int>((process_cpu_ms() - cpu_clock_start) * 1000 / ms) : 0;
  print_line("info time %" PRIu64 " nodes %" PRIu64 " nps %" PRId64 " hashfull %d cpuload %d\n",
             static_cast<uint64_t>(ms), nodes, rate * 1000, tt_hashfull(), cpuload);
}

void poll_input_and_time(Position* pos, int depth) {
  if (!search_running) return;
  if (search_limits.nodes != 0 && search_node_count() >= search_limits.nodes) stop_search();
  if (search_limits.mate != 0 && depth > 0 && root_mate_within(search_limits.mate)) stop_search();
  int64_t elapsed = pondering ? 0 : now_us() - search_start_time;
  if (depth == depth_limit) stop_search();
  if (beyond(elapsed - last_info_time, 1000000)) report_time(elapsed);
  if (beyond(elapsed, hard_limit)) stop_search();
  // The soft marks are for the ends of iterations from the eighth ply on; the move-count
  // polls pass depth 0.
  if (depth < 0 || depth >= 8) {
    if (!root_fail_low && at_least(elapsed, target_time)) stop_search();
    if (easy_move && at_least(elapsed, quarter_target_time)) stop_search();
    if (!root_unstable && !root_fail_low && at_least(elapsed, three_quarter_target_time))
      stop_search();
  }
  // The lines are served on the Position being searched; "stop", "quit" and the commands
  // that end a search leave from here.
  while (input_available()) read_and_execute_line(pos);
}

namespace {

constexpr uint64_t NODE_POLL_START = INPUT_POLL_MASK + 1 - NODE_POLL_INTERVAL;

// The move poll under a node budget. The White moves counted since the search began are
// kept apart from the counter, which the polls move on.
uint64_t budget_polls = 0;
void poll_node_budget(Position* pos, int depth) {
  poll_counter += NODE_POLL_START;
  if (!search_running) return;
  if (search_node_count() >= search_limits.nodes) stop_search();
  if (++budget_polls % ((INPUT_POLL_MASK + 1) / NODE_POLL_INTERVAL) == 0) poll_input_and_time(pos, depth);
}

}  // namespace

void select_move_poll(bool node_budget) {
  poll_counter_start = node_budget ? NODE_POLL_START : 0;
  budget_polls = 0;
  move_poll = node_budget ? poll_node_budget : poll_input_and_time;
}

namespace {
bool answer_is_held() { return (search_limits.infinite || pondering) && !stop_commanded; }
}  // namespace

void hold_answer(Position* pos) {
  if (!answer_is_held()) return;
  // Under pondering the opponent needs the processors: the workers park, and the main
  // thread waits in the blocking read.
  if (smp_enabled) stop_workers();
  while (answer_is_held()) {
    try {
      read_and_execute_line(pos);
    } catch (const SearchAbort&) {
      // A line that ends a search has released the answer.
    }
  }
}

}  // namespace tarvelo
