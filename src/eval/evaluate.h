// The static evaluation. It writes the score and its by-products (attack sets, checkers,
// x-ray blockers, material flags) into the current PlyState.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvelo {

constexpr int NO_LAZY_LOW = -2147418112;  // -32767 * 65536
constexpr int NO_LAZY_HIGH = 2147418112;
constexpr int EVAL_CACHE_SIZE = 32768;

// lazy_low / lazy_high: window seen from the side that made last_move; last_move is the
// 15-bit move that led here or 0.
void evaluate(Position* pos, int lazy_low, int lazy_high, Move last_move);

// Slot key & (EVAL_CACHE_SIZE - 1) holds (key with its low 16 bits cleared) | (static_eval &
// 0xffff). One cache per search thread, indexed by the Position's thread_index: a hit only
// saves work (its value is one an evaluation of the same key gave), so a thread loses little
// by not seeing the others' entries, while with one shared cache every store of one thread
// took the line away from the others' processor caches. Accesses stay whole-word relaxed
// AtomicRef loads and stores. eval_cache is thread 0's, the one a single thread uses.
extern uint64_t eval_caches[MAX_THREADS][EVAL_CACHE_SIZE];
extern uint64_t (&eval_cache)[EVAL_CACHE_SIZE];
void eval_cache_clear();

}  // namespace tarvelo
