/*
 * Stores the quiet-move history and refills it by thread slice.
 */
#include "search/history.h"

namespace tarvelo {

uint16_t history_table[MAX_THREADS][16][64];

// The table starts zeroed, so a new slice needs this fill first.
void history_reset_rows(int first, int end) {
  for (int t = first; t < end; ++t)
    for (auto& piece : history_table[t])
      for (auto& entry : piece) entry = HISTORY_INITIAL;
}

void history_reset() { history_reset_rows(0, thread_rows_used); }

}  // namespace tarvelo
