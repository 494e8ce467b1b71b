#include "smp/threads.h"

namespace tarvelo {

void smp_init() {}
void stop_workers() {}

}  // namespace tarvelo
