#include "platform/event.h"

#include <chrono>

namespace tarvelo {

void event_signal(Event* event) {
  {
    std::lock_guard<std::mutex> hold(event->mutex);
    event->signalled = true;
  }
  event->condition.notify_one();
}

void event_wait(Event* event) {
  std::unique_lock<std::mutex> hold(event->mutex);
  event->condition.wait(hold, [event] { return event->signalled; });
  event->signalled = false;
}

bool event_wait_for(Event* event, int64_t timeout_us) {
  std::unique_lock<std::mutex> hold(event->mutex);
  bool set = event->condition.wait_for(hold, std::chrono::microseconds(timeout_us),
                                       [event] { return event->signalled; });
  event->signalled = false;
  return set;
}

}  // namespace tarvelo
