// Standard input on Windows comes as a console, a Windows pipe, a file, or (under Wine) a
// Linux pipe; no one non-blocking test covers them all. PeekNamedPipe fails on a pipe that
// Wine maps from Linux, and a console reports key events long before Enter completes a
// line, so either test would send the search into a read that blocks. Instead, one reader
// thread per descriptor does the blocking reads and hands the bytes over; the search's poll
// only looks at what the thread has already received, so it never waits, whatever the input.
#include "platform/input_source.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/windows/system_thread.h"

namespace tarvelo {

namespace {

// Bytes the reader thread may hold before it waits for them to be taken: far more than a
// line, and a bound on the memory if nobody reads.
constexpr size_t FEED_LIMIT = size_t{1} << 20;
constexpr DWORD READ_CHUNK = 1 << 16;
// Descriptors that can have a feed; the engine reads only standard input.
constexpr int MAX_FEEDS = 64;

// The feed's lock and condition are the system's own, like the reader thread.
struct Feed {
  HANDLE handle;
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  std::string bytes;  // received and not yet taken, guarded by lock
  bool ended = false;  // the end of input (or a failed read) came after `bytes`
  // Set whenever `bytes` is not empty or `ended`: the poll reads it without the lock.
  std::atomic<bool> waiting{false};
  HANDLE thread = nullptr;  // the reader thread, kept to be waited for at the end
};

std::atomic<Feed*> feeds[MAX_FEEDS];
// Every feed opened, so that a reader thread is handed its own feed by number (a feed of the
// same descriptor opened later must not be taken for it).
constexpr int MAX_OPENED = 4096;
std::atomic<Feed*> opened[MAX_OPENED];
std::atomic<int> opened_count{0};

// Holds the feed's lock for the life of one guard.
class FeedLock {
 public:
  explicit FeedLock(Feed* feed) : feed_(feed) { AcquireSRWLockExclusive(&feed_->lock); }
  ~FeedLock() { ReleaseSRWLockExclusive(&feed_->lock); }
  FeedLock(const FeedLock&) = delete;
  FeedLock& operator=(const FeedLock&) = delete;
  template <class Ready>
  void wait_until(Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&feed_->changed, &feed_->lock, INFINITE, 0);
  }

 private:
  Feed* feed_;
};

void read_forever(int number) {
  Feed* feed = opened[number].load(std::memory_order_acquire);
  char chunk[READ_CHUNK];
  for (;;) {
    {
      FeedLock hold(feed);
      hold.wait_until([feed] { return feed->bytes.size() < FEED_LIMIT; });
    }
    DWORD got = 0;
    // A failed read (a broken pipe: the GUI has gone) and an empty one (the end of a file, or
    // Ctrl+Z on a console) both end the input.
    const bool read = ReadFile(feed->handle, chunk, READ_CHUNK, &got, nullptr) && got > 0;
    FeedLock hold(feed);
    if (read) {
      feed->bytes.append(chunk, got);
    } else {
      feed->ended = true;
    }
    feed->waiting.store(true, std::memory_order_release);
    WakeAllConditionVariable(&feed->changed);
    if (!read) return;
  }
}

// How long the end of the process waits for a reader thread that has seen the end of its input.
constexpr DWORD READER_END_WAIT_MS = 2000;

// A console hands over whole lines, edited and echoed, as people expect; window and mouse
// events are of no use to the engine.
void prepare_console(HANDLE handle) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return;  // not a console
  mode &= ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
  mode |= ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  SetConsoleMode(handle, mode);
  FlushConsoleInputBuffer(handle);
}

}  // namespace

void input_source_open(int fd) {
  if (fd < 0 || fd >= MAX_FEEDS) return;
  auto* feed = new Feed;
  // The feed keeps its own handle, so that the descriptor may be closed or redirected later
  // without pulling the handle from under a read in progress.
  const auto original = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const int number = opened_count.fetch_add(1, std::memory_order_relaxed);
  if (number >= MAX_OPENED || original == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &feed->handle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    feed->ended = true;
    feed->waiting.store(true);
  } else {
    prepare_console(feed->handle);
  }
  // A feed replaced here is left to its thread (threads live as long as the process).
  feeds[fd].store(feed, std::memory_order_release);
  if (!feed->ended) {
    opened[number].store(feed, std::memory_order_release);
    feed->thread = start_system_thread(read_forever, number);  // kept to be waited for at the end
  }
}

size_t input_source_read(int fd, char* into, size_t room) {
  Feed* feed = fd >= 0 && fd < MAX_FEEDS ? feeds[fd].load(std::memory_order_acquire) : nullptr;
  if (feed == nullptr) return 0;
  FeedLock hold(feed);
  hold.wait_until([feed] { return !feed->bytes.empty() || feed->ended; });
  const size_t n = std::min(room, feed->bytes.size());
  std::memcpy(into, feed->bytes.data(), n);
  feed->bytes.erase(0, n);
  feed->waiting.store(!feed->bytes.empty() || feed->ended, std::memory_order_release);
  WakeAllConditionVariable(&feed->changed);
  return n;
}

// Under Wine a process that ended while its reader thread was still on its way out (the
// input had just ended) was seen killed (status 137) instead of ending with its own status.
// A reader still waiting in a read (the engine ends on "quit") is left to the end of the
// process, as any thread blocked in the system is.
void input_source_finish() {
  const int count = std::min(opened_count.load(std::memory_order_relaxed), MAX_OPENED);
  for (int i = 0; i < count; ++i) {
    Feed* feed = opened[i].load(std::memory_order_acquire);
    if (feed == nullptr || feed->thread == nullptr) continue;
    bool ended;
    {
      FeedLock hold(feed);
      ended = feed->ended;
    }
    if (ended) WaitForSingleObject(feed->thread, READER_END_WAIT_MS);
  }
}

InputPoll input_source_poll(int fd) {
  Feed* feed = fd >= 0 && fd < MAX_FEEDS ? feeds[fd].load(std::memory_order_acquire) : nullptr;
  if (feed == nullptr) return InputPoll::FAILED;
  return feed->waiting.load(std::memory_order_acquire) ? InputPoll::ARRIVED : InputPoll::NOTHING;
}

}  // namespace tarvelo
