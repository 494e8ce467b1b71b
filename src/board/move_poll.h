// The poll that the moves of the main thread drive. White's make on thread 0 counts its
// moves in `poll_counter` and calls `move_poll` whenever the count has no bit of `poll_mask`
// set (every 4096 moves with INPUT_POLL_MASK; a node budget asks for a finer mask); the engine installs the
// running search's input and time check there, which may leave the search by an exception
// (make calls it before it changes anything). Until a poll is installed none is called.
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
// On the counter's cache line: read by the same moves.
extern uint64_t& poll_mask;
extern MovePoll move_poll;

}  // namespace tarvelo
