/*
 * Starts detached threads: destroying a std::thread that is still joinable would terminate the
 * process.
 */
#include "platform/thread.h"

#include <thread>

namespace tarvelo {

void start_thread(ThreadEntry entry, int argument) { std::thread(entry, argument).detach(); }

void yield_processor() { std::this_thread::yield(); }

}  // namespace tarvelo
