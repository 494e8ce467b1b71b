#include "movegen/move_list.h"

namespace tarvelo {

uint32_t capture_order[16][16];

void init_capture_order() {}

}  // namespace tarvelo
