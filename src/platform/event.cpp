#include "platform/event.h"

#include <chrono>
#include <thread>

namespace tarvelo {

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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(spin_us);
  for (;;) {
    // The clock is read once per batch of polls: a read costs more than a poll.
    for (int i = 0; i < 64; ++i) {
      if (event->signalled.load(std::memory_order_relaxed) &&
          event->signalled.exchange(false, std::memory_order_acquire))
        return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A processor wanted by another thread (more threads than processors, or other
    // programs) is handed over; with nobody waiting for it this returns at once.
    std::this_thread::yield();
  }
}

}  // namespace tarvelo
