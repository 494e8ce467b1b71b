#include "search/strength.h"

#include <cmath>

#include "board/types.h"
#include "search/driver.h"
#include "search/node_common.h"

namespace tarvelo {

bool strength_limited = false;
int strength_elo = MAX_STRENGTH_ELO;

namespace {

// The rating scale: from the bottom of the range to the top the node budget doubles
// BUDGET_DOUBLINGS times from LOWEST_BUDGET, and the margin falls linearly from HIGHEST_MARGIN
// to 0.
constexpr double LOWEST_BUDGET = 500;
constexpr double BUDGET_DOUBLINGS = 13;
constexpr double HIGHEST_MARGIN = 250;

uint64_t draw_state = 0x9E3779B97F4A7C15u;

// splitmix64: a full-period stream of well-mixed 64-bit values.
uint64_t next_draw() {
  uint64_t z = (draw_state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

StrengthLevel strength_level(int elo) {
  if (elo >= MAX_STRENGTH_ELO) return StrengthLevel{UINT64_MAX, 0};
  if (elo < MIN_STRENGTH_ELO) elo = MIN_STRENGTH_ELO;
  const double x = static_cast<double>(elo - MIN_STRENGTH_ELO) / (MAX_STRENGTH_ELO - MIN_STRENGTH_ELO);
  const double budget = LOWEST_BUDGET * std::exp2(x * BUDGET_DOUBLINGS);
  const int margin = static_cast<int>(std::lround(HIGHEST_MARGIN * (1 - x)));
  return StrengthLevel{static_cast<uint64_t>(budget), margin > 0 ? margin : 1};
}

bool shortcuts_allowed() { return search_line_count == 1 && !strength_limited; }

void begin_strength_search() {
  if (!strength_limited) return;
  const StrengthLevel level = strength_level(strength_elo);
  if (level.margin == 0) return;
  if (search_line_count < STRENGTH_LINES) search_line_count = STRENGTH_LINES;
  set_line_node_budget(level.node_budget);
}

void seed_strength_draws(uint64_t seed) { draw_state = seed; }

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
