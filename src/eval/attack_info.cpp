#include "eval/attack_info.h"

namespace tarvelo {

void compute_attack_info(Position*) {}

}  // namespace tarvelo
