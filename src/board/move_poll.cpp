/*
 * Defines the process-wide poll counter and hook.
 */
#include "board/move_poll.h"

namespace tarvelo {

namespace {
// The alignment also pads the size to 64 bytes.
struct alignas(64) PollCounterLine {
  uint64_t value = 0;
};
PollCounterLine poll_counter_line;
}  // namespace

uint64_t& poll_counter = poll_counter_line.value;
uint64_t poll_counter_start = 0;
MovePoll move_poll = nullptr;

}  // namespace tarvelo
