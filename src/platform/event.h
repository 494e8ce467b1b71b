// Auto-reset events: a signal wakes one waiter (or the next one to wait, if nobody waits yet)
// and is consumed by that wake-up. A waiter must still re-test its own condition after
// every return, since a signal may be left over from an earlier, already handled change.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvelo {

struct Event {
  std::mutex mutex;
  std::condition_variable condition;
  bool signalled = false;  // guarded by mutex
};

// Sets the event; a waiting thread (or the next wait) returns.
void event_signal(Event* event);
// Waits until the event is set, and clears it.
void event_wait(Event* event);
// The same, giving up after `timeout_us` microseconds; true when the event was set.
bool event_wait_for(Event* event, int64_t timeout_us);

}  // namespace tarvelo
