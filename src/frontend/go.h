// The "go" command: its words and the time marks derived from the clocks.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvelo {

// The least time a search on the clock is given, and the least planned time.
constexpr int64_t MIN_HARD_LIMIT = 10000;
constexpr int64_t MIN_TARGET_TIME = 5000;
// Time kept back from the remaining time for the reply to reach the GUI.
constexpr int64_t SAFETY_MARGIN = 50000;

// Parses a whole "go" line (its first word is skipped) and sets the limits of the next
// search for the side to move of `pos` (search_limits too), `pondering` and
// `analysis_mode`. The moves of "searchmoves" are read as "position ... moves" reads them;
// `pos` is left as it was. An unknown word ends the process.
void handle_go(Position* pos, const char* line);

}  // namespace tarvelo
