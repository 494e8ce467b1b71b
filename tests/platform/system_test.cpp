// Clocks and the processor count.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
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

TEST(Clock, ProcessClockCountsWork) {
  int64_t start = process_cpu_ms();
  int64_t wall_start = now_us();
  volatile uint64_t sink = 0;
  while (process_cpu_ms() < start + 5 && now_us() - wall_start < 2000000) sink = sink + 1;
  EXPECT_GE(process_cpu_ms(), start + 5);
}

TEST(Processors, AtLeastOne) {
  EXPECT_GE(processor_count(), 1);
  EXPECT_EQ(processor_count(), static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)));
}

}  // namespace
}  // namespace tarvelo
