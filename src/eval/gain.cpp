#include "eval/gain.h"

namespace tarvelo {

int16_t gain_table[8][16][4096];

void gain_table_clear() {}

}  // namespace tarvelo
