/*
 * Defines the gain table; clearing zeroes one contiguous prefix of per-thread rows.
 */
#include "eval/gain.h"

#include <cstring>

namespace tarvelo {

int16_t gain_table[MAX_THREADS][16][4096];

void gain_table_clear() { std::memset(gain_table, 0, static_cast<size_t>(thread_rows_used) * sizeof gain_table[0]); }

}  // namespace tarvelo
