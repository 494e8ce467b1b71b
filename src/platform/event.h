// Auto-reset events: a signal wakes one waiter (or the next one to wait, if nobody waits yet)
// and is consumed by that wake-up. A waiter must still re-test its own condition after
// every return, since a signal may be left over from an earlier, already handled change.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvelo {

struct Event {
  std::mutex mutex;
  std::condition_variable condition;
  // Set under mutex (so that a sleeper cannot miss it); a spinning waiter reads and clears it
  // without the mutex.
  std::atomic<bool> signalled{false};
};

// Sets the event; a waiting thread (or the next wait) returns.
void event_signal(Event* event);
// Waits until the event is set, and clears it.
void event_wait(Event* event);
// The same, giving up after `timeout_us` microseconds; true when the event was set.
bool event_wait_for(Event* event, int64_t timeout_us);
// Watches the event without sleeping for up to `spin_us` microseconds: true (and the event
// cleared) as soon as it is set, false if it was not set in that time. For waits that are
// usually short, where a sleep and a wake-up by the system would cost more than the wait.
// The watcher offers its processor to others every 100 us, so that a thread with work that
// shares it is not held up for long. Only the event's single waiter may call it.
bool event_spin(Event* event, int64_t spin_us);

}  // namespace tarvelo
