// Search limits set by "go" and the input and time poll of the running search.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvelo {

// Moves made by the main thread with White's make; reset by "position" and at search start.
extern uint64_t poll_counter;
// now_us at the start of the running search (moved by "ponderhit" in the Never mode).
extern int64_t search_start_time;

// Checks the limits, prints "info time" about once a second and executes waiting input.
// `depth` is the completed depth in plies, or 0 from the move-count poll.
void poll_input_and_time(Position* pos, int depth);

}  // namespace tarvelo
