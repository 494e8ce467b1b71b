// Several best lines in one search ("MultiPV"): each iteration finds the best root move as a
// single-line search does, then the best of the moves not yet taken, and so on, each line with
// an exact score; the lines are reported together at the end of the iteration and of the
// search. The strength limit chooses its move among such lines.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

constexpr int MAX_MULTIPV = 256;

// Lines asked for ("MultiPV", 1..MAX_MULTIPV).
extern int multipv_setting;
// Lines the running search finds in each iteration: the lines asked for, or more when the
// strength limit wants lines to choose among. 1 is the single-line search, which alone may
// use the hash-move shortcut and the easy move.
extern int search_line_count;

// One line: its first move, its exact score and the depth (half-plies) of its iteration.
struct RootLine {
  Move move;
  int score;
  int depth;
};

// Set at the start of every search (before the root search is entered).
void begin_line_search();

// Lines 1, 2, ... of the iteration at `depth`, once line 0 (the pass of the single-line
// search) has been searched; then the iteration's lines are kept and reported. Only called
// when search_line_count > 1.
template <Color Us>
void search_further_lines(Position* pos, int depth);

// The lines of the last completed iteration whose node count stayed within `node_budget`
// (always at least the first completed one); their number, 0 when no iteration completed.
int lines_within_budget(const RootLine** lines);
// The node budget for lines_within_budget: iterations that end beyond it are not kept there.
void set_line_node_budget(uint64_t nodes);

// The lines as they stand when the search ends (stopped or finished): the first is the
// current result (root_best_move, root_score, root_depth), the others are the further lines
// finished in the current iteration and then those of the last completed one, without
// repeating a move. Returns their number (at most search_line_count).
int final_lines(RootLine* out);

// Prints "info depth ... multipv i ... pv" for `count` lines (the first is line 1); the
// "multipv" word only when MultiPV is above 1.
void report_lines(Position* pos, int64_t elapsed, const RootLine* lines, int count);
// The report at the end of a search with several lines or the strength limit: the final
// lines (as many as MultiPV asks for); under the strength limit the move to play is chosen
// first and its line is printed last, as line 1.
void report_search_end(Position* pos, int64_t elapsed);

}  // namespace tarvelo
