// Ending the process.
#pragma once

namespace tarvelo {

// Flushes standard output and ends the process at once with `status`, without running
// static destructors (worker threads may still be using the shared tables).
[[noreturn]] void exit_process(int status);

#ifdef TARVELO_FUZZ
// Fuzz builds only: after the flush, exit_process calls this handler instead of ending the
// process, so that a fuzz target can tell an orderly exit (with its status and message) from
// a crash and go on with the next input. The handler must not return (it throws).
using ExitHandler = void (*)(int status);
void set_exit_handler(ExitHandler handler);
#endif

}  // namespace tarvelo
