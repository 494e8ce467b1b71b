// The number of processors the search may use.
#pragma once

namespace tarvelo {

// Logical processors reported by the system, at least 1.
int processor_count();
// Processors this process is allowed to run on (its affinity mask), at least 1.
int usable_processor_count();

}  // namespace tarvelo
