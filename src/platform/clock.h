// Clocks: a monotonic wall clock for time control and the process CPU time for "cpuload".
#pragma once

#include <cstdint>

namespace tarvelo {

// Microseconds since an arbitrary fixed point; never goes backwards.
int64_t now_us();
// CPU time used by all threads of the process, in milliseconds.
int64_t process_cpu_ms();

}  // namespace tarvelo
