// Locks: a spin lock for the short critical sections of the parallel search, held through a
// scoped guard so that an exception leaving a search (a stop) never leaves a lock taken.
#pragma once

#include <atomic>
#include <mutex>

namespace tarvelo {

// Every section it guards lasts at most a few microseconds (a split's set-up, a move taken
// from a shared picker, a helper count changed), so a waiter spins on the lock word instead
// of sleeping: a contended std::mutex put its waiter to sleep in the kernel, and waking it
// again cost a searching thread about 4% of its time at 8 threads. A waiter still hands its
// processor over now and then, in case the holder has been preempted (more threads than
// processors). Acquire and release order the guarded data as a mutex would.
class SpinLock {
 public:
  void lock() noexcept {
    while (locked_.exchange(true, std::memory_order_acquire)) wait_while_locked();
  }
  bool try_lock() noexcept {
    return !locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire);
  }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  // Reads the word until it looks free (reads keep the cache line shared among waiters).
  void wait_while_locked() noexcept;
  std::atomic<bool> locked_{false};
};

using Lock = SpinLock;
using LockGuard = std::lock_guard<Lock>;

}  // namespace tarvelo
