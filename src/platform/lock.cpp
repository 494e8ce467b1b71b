#include "platform/lock.h"

#include "platform/thread.h"

namespace tarvelo {

namespace {
// Polls between two offers of the processor: a few to some tens of microseconds of pauses
// (a pause lasts 10 to 150 cycles, by processor), longer than any guarded section and far
// shorter than a scheduler's time slice.
constexpr int POLLS_PER_YIELD = 1024;
}  // namespace

void SpinLock::wait_while_locked() noexcept {
  int polls = 0;
  while (locked_.load(std::memory_order_relaxed)) {
    pause_processor();
    if (++polls == POLLS_PER_YIELD) {
      yield_processor();
      polls = 0;
    }
  }
}

}  // namespace tarvelo
