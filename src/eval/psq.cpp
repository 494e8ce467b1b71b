#include "eval/psq.h"

namespace tarvelo {

PackedScore psq_table[16][64];

void psq_init() {}

}  // namespace tarvelo
