#include "eval/pawn_ending.h"

namespace tarvelo {

uint8_t kpk_pawn_to_move[64][64][6];
uint8_t kpk_defender_to_move[64][64][6];

void kpk_init() {}

}  // namespace tarvelo
