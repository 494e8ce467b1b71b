// The transposition table shared by all search threads, and the table of exact PV results.
#pragma once

#include <cstdint>

namespace tarvelo {

// Allocates the table for "Hash": the largest power of two not above `megabytes`, zero
// filled; a failed allocation keeps the old table. Returns the megabytes allocated.
int tt_allocate(int megabytes);
// Zero-fills the table and the PvTable and sets the age to 0 (new game).
void tt_clear();

}  // namespace tarvelo
