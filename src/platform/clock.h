// Clocks: a monotonic wall clock for time control, the process CPU time for "cpuload", and a
// thread's CPU time for the parallel search's figures.
#pragma once

#include <cstdint>

namespace tarvelo {

// Microseconds since an arbitrary fixed point; never goes backwards.
int64_t now_us();
// CPU time used by all threads of the process, in milliseconds.
int64_t process_cpu_ms();
// CPU time used by the calling thread, in nanoseconds.
int64_t thread_cpu_ns();

}  // namespace tarvelo
