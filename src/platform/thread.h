// Threads of the process. A thread is started once and runs until the process ends; it is
// never joined or destroyed.
#pragma once

namespace tarvelo {

using ThreadEntry = void (*)(int argument);

// Whether this build can start threads: the one-thread WebAssembly build cannot, and searches
// on its one thread whatever "Threads" is set to.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool THREADS_AVAILABLE = false;
#else
constexpr bool THREADS_AVAILABLE = true;
#endif

// Starts a thread running entry(argument).
void start_thread(ThreadEntry entry, int argument);
// Lets another thread run; called inside busy waits.
void yield_processor();
// Tells the processor that this is a busy wait (it saves power and frees the core's shared
// resources); does nothing where there is no such hint.
inline void pause_processor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace tarvelo
