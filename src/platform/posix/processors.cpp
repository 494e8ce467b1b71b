/*
 * Counts the affinity mask's processors; a mask too large for cpu_set_t falls back to
 * processor_count.
 */
#include "platform/processors.h"

#include <sched.h>

namespace tarvelo {

int usable_processor_count() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return processor_count();
  const int n = CPU_COUNT(&allowed);
  return n < 1 ? 1 : n;
}

}  // namespace tarvelo
