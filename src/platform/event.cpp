#include "platform/event.h"

#include <chrono>
#include <thread>

#include "platform/thread.h"

namespace tarvelo {

namespace {
// How long a spinning thread keeps its processor before it offers it to others.
constexpr std::chrono::microseconds YIELD_INTERVAL{100};
}  // namespace

void event_signal(Event* event) {
  {
    std::lock_guard<std::mutex> hold(event->mutex);
    event->signalled.store(true, std::memory_order_release);
  }
  event->condition.notify_one();
}

void event_wait(Event* event) {
  std::unique_lock<std::mutex> hold(event->mutex);
  event->condition.wait(hold, [event] { return event->signalled.load(std::memory_order_acquire); });
  event->signalled.store(false, std::memory_order_relaxed);
}

bool event_wait_for(Event* event, int64_t timeout_us) {
  std::unique_lock<std::mutex> hold(event->mutex);
  bool set = event->condition.wait_for(hold, std::chrono::microseconds(timeout_us), [event] {
    return event->signalled.load(std::memory_order_acquire);
  });
  event->signalled.store(false, std::memory_order_relaxed);
  return set;
}

bool event_spin(Event* event, int64_t spin_us) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::microseconds(spin_us);
  auto next_yield = start + YIELD_INTERVAL;
  for (;;) {
    // The clock is read once per batch of polls: a read costs more than a poll.
    for (int i = 0; i < 64; ++i) {
      if (event->signalled.load(std::memory_order_relaxed) &&
          event->signalled.exchange(false, std::memory_order_acquire))
        return true;
      pause_processor();
    }
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // A processor wanted by another thread (more threads than processors, or other
    // programs) is handed over now and then; a yield is a system call, so not at every batch.
    if (now >= next_yield) {
      std::this_thread::yield();
      next_yield = now + YIELD_INTERVAL;
    }
  }
}

}  // namespace tarvelo
