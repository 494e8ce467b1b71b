#include "smp/split.h"

namespace tarvelo {

std::atomic<int> idle_thread_count{0};

bool smp_split(Position*, MovePicker*, int, int, int, int, int*) { return false; }

}  // namespace tarvelo
