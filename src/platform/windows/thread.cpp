// Threads are the system's own: the C++ library's threads on this system go through a
// POSIX emulation whose start-up takes an internal spin lock, and under heavy load a new
// worker was seen spinning on it for good while the main thread waited for the worker to
// start. The engine's threads need nothing of that layer.
#include "platform/thread.h"

#include <windows.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/windows/system_thread.h"

namespace tarvelo {

namespace {

struct ThreadStart {
  ThreadEntry entry;
  int argument;
};

DWORD WINAPI run_thread(LPVOID start_record) {
  const ThreadStart start = *static_cast<ThreadStart*>(start_record);
  delete static_cast<ThreadStart*>(start_record);
  start.entry(start.argument);
  return 0;
}

}  // namespace

HANDLE start_system_thread(ThreadEntry entry, int argument) {
  auto* start = new ThreadStart{entry, argument};
  HANDLE thread = CreateThread(nullptr, 0, run_thread, start, 0, nullptr);
  if (thread == nullptr) {
    delete start;
    std::fprintf(stderr, "cannot start a thread (error %lu)\n", GetLastError());
    exit_process(1);
  }
  return thread;
}

void start_thread(ThreadEntry entry, int argument) {
  CloseHandle(start_system_thread(entry, argument));  // the thread runs on; it is never joined
}

void yield_processor() { SwitchToThread(); }

}  // namespace tarvelo
