/*
 * Counts processors, falling back from the affinity mask to the hardware count, then to 1.
 */
#include "platform/processors.h"

#include <sched.h>

#include <thread>

namespace tarvelo {

int processor_count() {
  unsigned n = std::thread::hardware_concurrency();  // 0 when the system cannot tell
  return n == 0 ? 1 : static_cast<int>(n);
}

int usable_processor_count() {
  cpu_set_t allowed;
  // Pid 0 reads the calling thread's own mask.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return processor_count();
  const int n = CPU_COUNT(&allowed);
  return n < 1 ? 1 : n;
}

}  // namespace tarvelo
