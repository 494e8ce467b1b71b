// The number of processors the search may use.
#pragma once

namespace tarvelo {

// Logical processors reported by the system, at least 1.
int processor_count();

}  // namespace tarvelo
