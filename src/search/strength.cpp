/*
 * Turns a rating into weaker play. Before a search, begin_strength_search converts the rating to a
 * node budget and a margin, raises the line count and hands the budget to the line search;
 * afterwards play_limited_strength_move draws one of the lines within that budget and overwrites
 * the root result with it. The draws advance one shared stream, so the same seed and the same
 * calls repeat the same choices.
 */
#include "search/strength.h"

#include <cmath>
#include <iterator>

#include "board/types.h"
#include "search/driver.h"
#include "search/node_common.h"

namespace tarvelo {

bool strength_limited = false;
int strength_elo = MAX_STRENGTH_ELO;
bool strength_in_play = false;

namespace {

uint64_t draw_state = 0x9E3779B97F4A7C15u;

// splitmix64: a full-period stream of well-mixed 64-bit values.
uint64_t next_draw() {
  uint64_t z = (draw_state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

// Finds the table interval holding the rating and interpolates: 1625 lies halfway between 1500 and
// 1750, giving a budget of 2^12.75, cut to 6888 nodes, and a margin of 146. Ratings below the
// table are raised to its start; those at or past its end fall through to full strength.
StrengthLevel strength_level(int elo) {
  if (elo < MIN_STRENGTH_ELO) elo = MIN_STRENGTH_ELO;
  for (size_t i = 1; i < std::size(STRENGTH_SCALE); ++i) {
    const StrengthPoint &low = STRENGTH_SCALE[i - 1], &high = STRENGTH_SCALE[i];
    if (elo >= high.elo) continue;
    const double x = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    const double budget = std::exp2(low.budget_log2 + x * (high.budget_log2 - low.budget_log2));
    const long margin = std::lround(low.margin + x * (high.margin - low.margin));
    // A margin of 0 would mean full strength to the callers, so ratings just under the top, such
    // as 2299 with 0.11 rounded to 0, get 1.
    return StrengthLevel{static_cast<uint64_t>(budget), margin > 0 ? static_cast<int>(margin) : 1};
  }
  return StrengthLevel{UINT64_MAX, 0};
}

bool shortcuts_allowed() { return search_line_count == 1 && !strength_in_play; }

void begin_strength_search() {
  strength_in_play = false;
  if (!strength_limited) return;
  const StrengthLevel level = strength_level(strength_elo);
  if (level.margin == 0) return;
  strength_in_play = true;
  if (search_line_count < STRENGTH_LINES) search_line_count = STRENGTH_LINES;
  set_line_node_budget(level.node_budget);
}

void seed_strength_draws(uint64_t seed) { draw_state = seed; }

// With margin 32 and a best score of 40, a line at 8 sums to at most 39 and cannot win; one at 9
// can only tie at 40, and a tie stays with the earlier line.
int choose_line(const RootLine* lines, int count, int margin) {
  // A mate found (within the deepest line the search can see) is not given away.
  if (count <= 1 || margin <= 0 || lines[0].score >= MATE - MAX_SEARCH_HEIGHT) return 0;
  int chosen = 0;
  int64_t best = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const int64_t value = lines[i].score + static_cast<int64_t>(next_draw() % static_cast<uint64_t>(margin));
    if (value > best) {
      best = value;
      chosen = i;
    }
  }
  return chosen;
}

RootLine play_limited_strength_move() {
  const RootLine* lines;
  const int count = lines_within_budget(&lines);
  if (count == 0 || root_best_move == 0) return RootLine{root_best_move, root_score, root_depth};
  const RootLine played = lines[choose_line(lines, count, strength_level(strength_elo).margin)];
  root_best_move = played.move;
  root_score = played.score;
  return played;
}

}  // namespace tarvelo
