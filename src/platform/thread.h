// Threads of the process. A thread is started once and runs until the process ends; it is
// never joined or destroyed.
#pragma once

namespace tarvelo {

using ThreadEntry = void (*)(int argument);

// Starts a thread running entry(argument).
void start_thread(ThreadEntry entry, int argument);
// Lets another thread run; called inside busy waits.
void yield_processor();

}  // namespace tarvelo
