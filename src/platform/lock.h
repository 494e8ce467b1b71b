// Locks: a plain mutual-exclusion lock, held through a scoped guard so that an exception
// leaving a search (a stop) never leaves a lock taken.
#pragma once

#include <mutex>

namespace tarvelo {

using Lock = std::mutex;
using LockGuard = std::lock_guard<std::mutex>;

}  // namespace tarvelo
