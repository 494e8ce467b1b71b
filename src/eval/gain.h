// Learned positional gain of quiet moves, per thread, piece and from-to pair.
#pragma once

#include <cstdint>

namespace tarvelo {

extern int16_t gain_table[8][16][4096];
void gain_table_clear();

}  // namespace tarvelo
