#include "board/move_poll.h"

namespace tarvelo {

namespace {
struct alignas(64) PollCounterLine {
  uint64_t value = 0;
  uint64_t mask = INPUT_POLL_MASK;
};
PollCounterLine poll_counter_line;
}  // namespace

uint64_t& poll_counter = poll_counter_line.value;
uint64_t& poll_mask = poll_counter_line.mask;
MovePoll move_poll = nullptr;

}  // namespace tarvelo
