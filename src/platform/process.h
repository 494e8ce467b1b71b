// Ending the process.
#pragma once

namespace tarvelo {

// Flushes standard output and ends the process at once with `status`, without running
// static destructors (worker threads may still be using the shared tables).
[[noreturn]] void exit_process(int status);

}  // namespace tarvelo
