// Search limits set by "go" and the input and time poll of the running search.
#pragma once

#include <cstdint>

#include "board/move_poll.h"
#include "board/position.h"

namespace tarvelo {

// A time limit that is never reached.
constexpr int64_t UNLIMITED = 0x0FFFFFFFFFFFFFFF;

// Limits of the running search, set by "go". Times are elapsed microseconds since
// search_start_time; UNLIMITED when "go" set none.
extern int depth_limit;       // plies
extern int64_t hard_limit;    // any poll beyond it stops the search
extern int64_t target_time;   // planned time, checked at the ends of iterations
// target_time / 4 (enough for an easy move) and target_time x 3 / 4 (enough when the root
// is stable); unlimited with target_time.
extern int64_t quarter_target_time;
extern int64_t three_quarter_target_time;
extern int64_t last_info_time;  // elapsed time of the last "info time" line

// now_us at the start of the running search (moved by "ponderhit" in the Never mode).
extern int64_t search_start_time;

// Checks the limits, prints "info time" about once a second and executes waiting input.
// `depth` is the completed depth in plies, or 0 from the move-count poll (`move_poll`, which
// initialize_engine sets to this function). Does not return when the search has to stop
// (stop_search throws SearchAbort).
void poll_input_and_time(Position* pos, int depth);

// Prints the "info time" line for `elapsed` microseconds and remembers when it did.
void report_time(int64_t elapsed);

// Installs the move poll of the next search: with a node budget a finer one that checks the
// budget, and the input and the clock at the usual interval; without, the plain poll.
void select_move_poll(bool node_budget);

// When the search that has just ended must hold its "bestmove" (it was started with
// "infinite" or is still pondering, and the GUI has not ended it), serves input, blocked on
// it, until the answer is released ("stop", "ponderhit", or a line that ends a search), with
// the worker threads parked; "position" and "go" are dropped as during a search. Returns at
// once otherwise. The search driver's `answer_hold` (initialize_engine installs it).
void hold_answer(Position* pos);

}  // namespace tarvelo
