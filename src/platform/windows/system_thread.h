// The system's own threads on Windows, for the platform code that must wait for a thread it
// started (start_thread's threads are never waited for).
#pragma once

#include <windows.h>

#include "platform/thread.h"

namespace tarvelo {

// Starts a thread running entry(argument) and returns its handle, which the caller closes or
// waits on; when no thread can be started the process ends with a message and status 1.
HANDLE start_system_thread(ThreadEntry entry, int argument);

}  // namespace tarvelo
