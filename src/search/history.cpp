/*
 * Stores the history scores and refills every thread's slice at once.
 */
#include "search/history.h"

namespace tarvelo {

uint16_t history_table[MAX_THREADS][16][64];

// Until this first runs, entries start from zero, not HISTORY_INITIAL.
void history_reset() {
  for (auto& thread : history_table)
    for (auto& piece : thread)
      for (auto& entry : piece) entry = HISTORY_INITIAL;
}

}  // namespace tarvelo
