#include "platform/thread.h"

#include <thread>

namespace tarvelo {

#ifdef __EMSCRIPTEN_PTHREADS__
// A thread is a Web Worker (a worker thread in Node), started by the thread that loaded the
// program; the engine's own loop runs on a thread of its own, so that one is free to do so
// while a search waits for its helpers.
void start_thread(ThreadEntry entry, int argument) { std::thread(entry, argument).detach(); }
void yield_processor() { std::this_thread::yield(); }
#else
// The one-thread build searches on one thread whatever "Threads" says (THREADS_AVAILABLE).
void start_thread(ThreadEntry, int) { __builtin_trap(); }
void yield_processor() {}
#endif

}  // namespace tarvelo
