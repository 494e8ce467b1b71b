// Piece-square tables: one PackedScore per piece code and square, White's view (Black
// entries are negative).
#pragma once

#include "board/packed_score.h"

namespace tarvelo {

extern PackedScore psq_table[16][64];

// Builds psq_table; called once at start-up.
void psq_init();

}  // namespace tarvelo
