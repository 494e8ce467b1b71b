// Attack sets, checkers and x-ray blockers without any score.
#pragma once

#include "board/position.h"

namespace tarvelo {

// Fills white_attacks, black_attacks, both x-ray blocker sets, both checker sets of the
// current PlyState and the two xray_source arrays.
void compute_attack_info(Position* pos);

}  // namespace tarvelo
