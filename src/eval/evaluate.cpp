#include "eval/evaluate.h"

#include "eval/attack_info.h"

namespace tarvelo {

uint64_t eval_cache[EVAL_CACHE_SIZE];

void eval_cache_clear() {}

void evaluate(Position* pos, int, int, Move) { compute_attack_info(pos); }

}  // namespace tarvelo
