// A strength a player can set ("UCI_LimitStrength", "UCI_Elo"). The limited engine searches
// several lines as MultiPV does and, when the search ends, plays one of the lines of the last
// iteration that finished within a node budget: the budget keeps its view short, and a seeded
// random draw lets it prefer a move up to a margin worse than the best. Budget and margin
// shrink as the rating rises; the top of the range is the full engine itself. The clock is
// kept as by the full engine (the search runs to the same time limits).
#pragma once

#include <cstdint>

#include "search/multipv.h"

namespace tarvelo {

// The ratings are Stockfish 15.1's "UCI_Elo" at 10+0.1, measured by matches; the top is where
// the full engine stands on that scale, to the nearest multiple of 50.
constexpr int MIN_STRENGTH_ELO = 1350;
constexpr int MAX_STRENGTH_ELO = 2300;
// Lines the limited engine chooses among.
constexpr int STRENGTH_LINES = 4;

extern bool strength_limited;  // "UCI_LimitStrength"
extern int strength_elo;       // "UCI_Elo", MIN_STRENGTH_ELO..MAX_STRENGTH_ELO
// Whether the running search plays under the limit: set by begin_strength_search, false with
// the limit off and at the top of the range, where the search is the full engine's.
extern bool strength_in_play;

// What a rating means to the search: the node budget of the lines chosen among and the margin
// (centipawns) by which a chosen move may fall short of the best. A margin of 0 is full
// strength: one line, no budget.
struct StrengthLevel {
  uint64_t node_budget;
  int margin;
};
StrengthLevel strength_level(int elo);

// The rating scale, set by matches against Stockfish's own limit at the same rating: at each
// rating of the table the node budget (as a power of two) and the margin, linearly
// interpolated between them (a rating between two points gets a budget between theirs on a
// logarithmic scale). The last rating is the top of the range and the full engine (margin 0:
// one line, no budget); just below it the margin is 1 and the budget about 2 million nodes.
struct StrengthPoint {
  int elo;
  double budget_log2;
  double margin;
};
constexpr StrengthPoint STRENGTH_SCALE[] = {
    {MIN_STRENGTH_ELO, 9.6, 236},  // about 780 nodes
    {1500, 11.1, 184},             // about 2,200
    {1750, 14.4, 108},             // about 21,600
    {2000, 17.6, 32},              // about 199,000
    {MAX_STRENGTH_ELO, 21, 0},
};

// Whether the search may play the table's move at once or stop early on an easy move: only a
// single-line search at full strength may.
bool shortcuts_allowed();

// Sets strength_in_play and, under the limit, the search's line count and node budget (after
// begin_line_search).
void begin_strength_search();

// The draws come from a stream started from `seed`; the engine seeds it from the clock at
// start-up, so that games differ, and a test seeds it to repeat a choice.
void seed_strength_draws(uint64_t seed);

// Among `count` lines (best first, exact scores), the index of the line to play with the given
// margin: each line's score gets a draw in [0, margin) added and the highest sum wins. A mate
// score for the side to move is always played.
int choose_line(const RootLine* lines, int count, int margin);

// At the end of a limited search: chooses among the lines within the budget, makes the choice
// the result (root_best_move, root_score) and returns its line. Without such lines (no
// iteration finished, or full strength) the result stays as it is.
RootLine play_limited_strength_move();

}  // namespace tarvelo
