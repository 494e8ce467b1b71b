#include "platform/clock.h"

#include <windows.h>

namespace tarvelo {

namespace {

// FILETIME counts 100-nanosecond steps.
int64_t filetime_ns(const FILETIME& t) {
  ULARGE_INTEGER value;
  value.LowPart = t.dwLowDateTime;
  value.HighPart = t.dwHighDateTime;
  return static_cast<int64_t>(value.QuadPart) * 100;
}

int64_t counter_frequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);  // never fails on XP and later
  return frequency.QuadPart;
}

}  // namespace

// The performance counter is monotonic with steps well under a microsecond; the tick count
// moves in steps of 10 to 16 ms, too coarse for the shortest time limits and the node-poll
// timing.
int64_t now_us() {
  static const int64_t frequency = counter_frequency();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  // Split so that the product cannot overflow however long the machine has been up.
  const int64_t seconds = count.QuadPart / frequency;
  const int64_t rest = count.QuadPart % frequency;
  return seconds * 1000000 + rest * 1000000 / frequency;
}

int64_t process_cpu_ms() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  return (filetime_ns(kernel) + filetime_ns(user)) / 1000000;
}

int64_t thread_cpu_ns() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  return filetime_ns(kernel) + filetime_ns(user);
}

}  // namespace tarvelo
