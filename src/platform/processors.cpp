#include "platform/processors.h"

#include <thread>

namespace tarvelo {

int processor_count() {
  unsigned n = std::thread::hardware_concurrency();  // 0 when the system cannot tell
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace tarvelo
