// Several best lines. The root list keeps the lines of the iteration in its first entries:
// line i is searched over root_moves[i..] (root_line_loop), whose pass leaves its best move at
// root_moves[i], so the next line no longer sees it. A line can come out above one found
// before it (a move that failed low under the earlier line's window may score higher with a
// window of its own); the taken lines are then put back in order of score, and line 0 always
// holds the result the search plays.
#include "search/multipv.h"

#include <algorithm>
#include <cstdint>

#include "frontend/time_control.h"
#include "platform/clock.h"
#include "search/driver.h"
#include "search/root.h"
#include "search/score.h"
#include "search/strength.h"

namespace tarvelo {

int multipv_setting = 1;
int search_line_count = 1;

namespace {

// The iteration in progress: lines 0 .. finished_lines - 1 are done (0: line 0 is still
// being searched).
RootLine current_lines[MAX_MULTIPV];
int finished_lines = 0;
// The last completed iteration.
RootLine previous_lines[MAX_MULTIPV];
int previous_count = 0;
// The last completed iteration within the node budget.
RootLine budget_lines[MAX_MULTIPV];
int budget_count = 0;
uint64_t line_node_budget = UINT64_MAX;

int root_move_count() {
  int count = 0;
  while (root_moves[count] != 0) ++count;
  return count;
}

bool holds_move(const RootLine* lines, int count, Move m) {
  for (int i = 0; i < count; ++i)
    if (lines[i].move == m) return true;
  return false;
}

}  // namespace

void begin_line_search() {
  search_line_count = multipv_setting;
  finished_lines = 0;
  previous_count = 0;
  budget_count = 0;
  line_node_budget = UINT64_MAX;
}

void set_line_node_budget(uint64_t nodes) { line_node_budget = nodes; }

template <Color Us>
void search_further_lines(Position* pos, int depth) {
  const int count = std::min(search_line_count, root_move_count());
  current_lines[0] = RootLine{root_best_move, root_score, depth};
  finished_lines = 1;
  // The time control judges the first line: the further lines' passes leave its flags alone.
  const bool fail_low = root_fail_low;
  const bool unstable = root_unstable;
  for (int i = 1; i < count; ++i) {
    int score = i < previous_count ? previous_lines[i].score : current_lines[i - 1].score;
    const int v = search_iteration_line<Us>(pos, i, depth, &score);
    current_lines[i] = RootLine{static_cast<Move>(root_moves[i] & MOVE_MASK), v, depth};
    for (int j = i; j > 0 && current_lines[j].score > current_lines[j - 1].score; --j) {
      std::swap(current_lines[j], current_lines[j - 1]);
      std::swap(root_moves[j], root_moves[j - 1]);
    }
    root_best_move = current_lines[0].move;
    root_score = current_lines[0].score;
    finished_lines = i + 1;
  }
  root_fail_low = fail_low;
  root_unstable = unstable;

  std::copy(current_lines, current_lines + count, previous_lines);
  previous_count = count;
  finished_lines = 0;
  if (budget_count == 0 || search_node_count() <= line_node_budget) {
    std::copy(current_lines, current_lines + count, budget_lines);
    budget_count = count;
  }
  if (!search_silent)
    report_lines(pos, now_us() - search_start_time, current_lines, std::min(count, multipv_setting));
}

int lines_within_budget(const RootLine** lines) {
  *lines = budget_lines;
  return budget_count;
}

int final_lines(RootLine* out) {
  out[0] = RootLine{root_best_move, root_score, root_depth};
  int n = 1;
  if (root_best_move == 0) return n;
  for (int i = 1; i < finished_lines && n < search_line_count; ++i)
    if (!holds_move(out, n, current_lines[i].move)) out[n++] = current_lines[i];
  for (int i = 0; i < previous_count && n < search_line_count; ++i)
    if (!holds_move(out, n, previous_lines[i].move)) out[n++] = previous_lines[i];
  return n;
}

namespace {
void report_numbered_line(Position* pos, int64_t elapsed, const RootLine& line, int number) {
  report_line(pos, elapsed, line.move, line.depth, multipv_setting > 1 ? number : 0, -REPORT_WINDOW, line.score, REPORT_WINDOW);
}
}  // namespace

void report_lines(Position* pos, int64_t elapsed, const RootLine* lines, int count) {
  for (int i = 0; i < count; ++i) report_numbered_line(pos, elapsed, lines[i], i + 1);
}

void report_search_end(Position* pos, int64_t elapsed) {
  RootLine lines[MAX_MULTIPV];
  const int count = final_lines(lines);
  const int shown = std::min(count, multipv_setting);
  if (!strength_in_play) {
    report_lines(pos, elapsed, lines, shown);
    return;
  }
  // The move played is reported last, as line 1, so that the last line before "bestmove"
  // starts with it; the other lines keep their order.
  const RootLine played = play_limited_strength_move();
  int number = 2;
  for (int i = 0; i < count && number <= shown; ++i)
    if (lines[i].move != played.move) report_numbered_line(pos, elapsed, lines[i], number++);
  report_numbered_line(pos, elapsed, played, 1);
}

template void search_further_lines<WHITE>(Position*, int);
template void search_further_lines<BLACK>(Position*, int);

}  // namespace tarvelo
