// The poll that the moves of the main thread drive. White's make on thread 0 counts its
// moves in `poll_counter` and calls `move_poll` every 4096 of them (whenever the count's
// bits of INPUT_POLL_MASK are all 0); the engine installs the running search's input and
// time check there, which may leave the search by an exception (make calls it before it
// changes anything). Until a poll is installed none is called. A poll may move the counter
// on to be called again sooner; a search starts counting at `poll_counter_start`.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvelo {

using MovePoll = void (*)(Position* pos, int depth);

constexpr uint64_t INPUT_POLL_MASK = 4095;

// Reset by "position" and at the start of a search. It has a cache line of its own: written
// at every other node of the main thread, it would otherwise take its neighbours (the table
// age, read by every thread at every store) away from the other threads' processor caches.
extern uint64_t& poll_counter;
extern uint64_t poll_counter_start;
extern MovePoll move_poll;

}  // namespace tarvelo
