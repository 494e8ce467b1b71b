#include "frontend/time_control.h"

#include "frontend/settings.h"

namespace tarvelo {

uint64_t poll_counter = 0;
int64_t search_start_time = 0;

void poll_input_and_time(Position*, int) {
  if (!search_running) return;
}

}  // namespace tarvelo
