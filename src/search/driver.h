// The search driver: preparing the root position, iterative deepening with the aspiration
// window, the hash-move shortcut, and the "info depth" and "bestmove" reports.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// The current result, set by the root move loop, the hash-move shortcut and the aspiration
// loop. root_depth is in half-plies.
extern Move root_best_move;
extern int root_score;
extern int root_depth;
// The second move of the last principal variation printed; 0 at the start of a search.
extern Move ponder_move;
// root_score at the end of the previous iteration (-30000 at the start of a search).
extern int prev_iteration_score;
// root_depth at the end of the previous search; 1000 after a new game.
extern int prev_search_depth;
// The next search may play the table's move at once (never twice in a row).
extern bool hash_shortcut_allowed;
// The running search has no time limit: no table hit ends a PV node, and the root shows
// every move it searches.
extern bool analysis_mode;
// Read by the time control at the ends of iterations: the best move lost ground in this
// iteration, another move threatened to replace it, or the move is clearly the only one.
extern bool root_fail_low;
extern bool root_unstable;
extern bool easy_move;
// Set during a silent search: the root loop prints nothing.
extern bool search_silent;
// Process CPU time in milliseconds at the start of the search (for "cpuload").
extern int64_t cpu_clock_start;

// The aspiration window of one iteration. After a pass that returned `v` at or outside a
// bound, that bound moves out by `delta` and `delta` grows by half; a bound moved past the
// mate region opens fully, as the first window of an iteration does. Returns the score the
// iteration keeps until a later pass finishes: the moved bound, or, where the window opened
// fully, `v` itself (the bound the pass proved), since the limit is no score.
struct AspirationWindow {
  int alpha;
  int beta;
  int delta;
};
int widen_aspiration_window(AspirationWindow* w, int v);

// Called by run_search when the search has ended, before its report: keeps the answer back
// while the GUI wants it held (pondering, "infinite"). Installed by the front end.
extern void (*answer_hold)(Position* pos);

// Searches `pos` (normally root_position) under the limits set by "go" and prints the final
// "info depth" line and the "bestmove" line. A stop unwinds the search back to here.
void run_search(Position* pos);

// A silent search of `pos` to `plies` (at most 125), one thread, no clock and no input: the
// same preparation and root search as run_search, without polls, stops or reports. For the
// bench and the tests; the result is in the globals above.
void search_fixed_depth(Position* pos, int plies);

// Root search for the side to move: root list, hash-move shortcut, iteration loop.
template <Color Us>
void search_root(Position* pos);
inline void search_root_white(Position* pos) { search_root<WHITE>(pos); }
inline void search_root_black(Position* pos) { search_root<BLACK>(pos); }

// One iteration's search of the line whose moves start at root_moves[first] (root_line_loop):
// one pass with the full window, or passes in an aspiration window around *score, which
// follows the widened bounds. Returns the score of the last pass.
template <Color Us>
int search_iteration_line(Position* pos, int first, int depth, int* score);

// Whether root_score proves a mate in at most `moves` moves for the side to move.
bool root_mate_within(int moves);

// Nodes searched so far (all search threads of the running search).
uint64_t search_node_count();
// The selective depth of the iteration in progress: the greatest height from the root that
// a move of any search thread reached in it, quiescence included.
int search_deepest_height();

// Prints "info depth ... pv ..." for root_best_move; the principal variation is read from the
// PvTable and the transposition table by playing it out on `pos` and taking it back.
void report_pv(Position* pos, int64_t elapsed, int alpha, int score, int beta);
// The same for the line that starts with `first` and was searched to `depth` (half-plies),
// with "multipv <multipv>" after "seldepth" when `multipv` is above 0. "seldepth" is the
// iteration's selective depth, never less than the depth printed; "hashfull" the table's fill
// in the current search. Only the line of root_best_move sets ponder_move.
void report_line(Position* pos, int64_t elapsed, Move first, int depth, int multipv, int alpha, int score,
                 int beta);
// Prints "bestmove <move> ponder <move>" or "bestmove NULL".
void report_bestmove(Position* pos);

// The score part of an "info depth" line: "cp 25", "mate 3 lowerbound", "cp -40 upperbound"
// (the score text and, for a bound, its word). `out` needs 32 bytes.
char* format_score(int alpha, int score, int beta, char* out);

}  // namespace tarvelo
