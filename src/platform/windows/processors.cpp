#include "platform/processors.h"

#include <windows.h>

#include <bit>

namespace tarvelo {

// The affinity mask covers the process's processor group (up to 64 processors), which is
// where its threads run unless it moves them.
int usable_processor_count() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return processor_count();
  const int n = std::popcount(static_cast<unsigned long long>(process_mask));
  return n < 1 ? 1 : n;
}

}  // namespace tarvelo
