// Worker threads of the parallel search.
#pragma once

namespace tarvelo {

// Initialises locks, slot Positions, events and split points; no thread is created yet.
void smp_init();
// Stops every search Position and waits until all worker threads have parked.
void stop_workers();

}  // namespace tarvelo
