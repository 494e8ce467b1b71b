// Clocks, events, the spin lock, the processor count and the memory of the large tables.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/lock.h"
#include "platform/memory.h"
#include "platform/processors.h"

namespace tarvelo {
namespace {

TEST(Clock, WallClockIsMonotonicMicroseconds) {
  int64_t start = now_us();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  int64_t end = now_us();
  EXPECT_GE(end - start, 3000);
  EXPECT_LT(end - start, 3000000);
}

// One thread spinning is counted in milliseconds of processor time, no faster than the wall
// clock runs (the "cpuload" of the reports divides the one by the other). A busy machine only
// makes the spin take longer: it ends when 150 ms have been counted, or after 10 s. The
// process clock is read once a millisecond (under Wine each read is a call to its server,
// which the thread would otherwise spend its time waiting for).
TEST(Clock, ProcessClockCountsWork) {
  const int64_t start = process_cpu_ms();
  const int64_t wall_start = now_us();
  volatile uint64_t sink = 0;
  while (process_cpu_ms() < start + 150 && now_us() - wall_start < 10000000)
    for (const int64_t until = now_us() + 1000; now_us() < until;) sink = sink + 1;
  const int64_t counted = process_cpu_ms() - start;
  const int64_t wall_ms = (now_us() - wall_start) / 1000;
  EXPECT_GE(counted, 150) << "in " << wall_ms << " ms";
  EXPECT_LE(counted, wall_ms + 50) << "in " << wall_ms << " ms";  // the clock's steps may be 16 ms
}

// A spinning waiter sees a signal set by another thread, consumes it, and otherwise gives up
// after its time and not before.
TEST(Event, SpinSeesASignalOnceAndGivesUpOnTime) {
  Event event;
  std::thread signaller([&event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    event_signal(&event);
  });
  const int64_t start = now_us();
  EXPECT_TRUE(event_spin(&event, 10000000));
  EXPECT_LT(now_us() - start, 5000000);
  signaller.join();

  const int64_t idle_start = now_us();
  EXPECT_FALSE(event_spin(&event, 3000));  // the signal was consumed
  EXPECT_GE(now_us() - idle_start, 3000);

  event_signal(&event);
  EXPECT_TRUE(event_wait_for(&event, 0));  // a spin leaves the event usable by the sleepers
}

// More threads than this machine may have processors fight over one lock: no update of the
// guarded counter is lost, and try_lock refuses a held lock and takes a free one.
TEST(SpinLock, ExcludesAndHandsOverUnderContention) {
  Lock lock;
  uint64_t counter = 0;  // guarded by lock, deliberately not atomic
  constexpr int THREADS = 16, ROUNDS = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < ROUNDS; ++i) {
        LockGuard hold(lock);
        counter = counter + 1;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, uint64_t{THREADS} * ROUNDS);

  lock.lock();
  bool taken_elsewhere = true;
  std::thread([&] { taken_elsewhere = lock.try_lock(); }).join();
  EXPECT_FALSE(taken_elsewhere);
  lock.unlock();
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST(Processors, AtLeastOne) {
  EXPECT_GE(processor_count(), 1);
  EXPECT_EQ(processor_count(), static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)));
}

#ifndef _WIN32
// The count follows the affinity mask the process is given (Linux keeps one per thread; the
// engine asks from its main thread). The Windows test is in windows/input_windows_test.cpp.
TEST(Processors, UsableCountFollowsTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int lowest = 0;
  while (!CPU_ISSET(lowest, &allowed)) ++lowest;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(lowest, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_processor_count(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(usable_processor_count(), CPU_COUNT(&allowed));
}
#endif

// Sizes that are not multiples of the page size must work too (the pawn table may be 1 MB).
TEST(LargeTable, BlocksOfAnySizeAreAlignedAndUsable) {
  for (std::size_t bytes : {std::size_t{1}, std::size_t{1} << 20, (std::size_t{4} << 20) + 16}) {
    auto* block = static_cast<unsigned char*>(large_table_allocate(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << bytes;
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    large_table_free(block);
  }
  large_table_free(nullptr);
}

}  // namespace
}  // namespace tarvelo
