// Input from JavaScript. The page, the worker or Node's standard input hands the engine its
// bytes through tarvelo_input_push (after copying them to the staging area), and
// tarvelo_input_end says that no more will come. The bytes wait in a ring that one thread
// (the one JavaScript runs on) fills and the engine's thread empties, so that the search's
// poll can look at it without ever blocking.
#include <emscripten.h>

#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "platform/input_source.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#endif

namespace tarvelo {

namespace {

constexpr uint32_t RING_BYTES = 1 << 16;  // a power of two: the counters wrap round it

char ring[RING_BYTES];
char staging[RING_BYTES];
// Bytes pushed and taken since the start; their difference is the number waiting.
std::atomic<uint32_t> pushed{0};
std::atomic<uint32_t> taken{0};
std::atomic<uint32_t> ended{0};

uint32_t waiting() { return pushed.load(std::memory_order_acquire) - taken.load(std::memory_order_relaxed); }

#ifdef __EMSCRIPTEN_PTHREADS__
// Moves on with every push and with the end, so that a sleeper never misses either.
std::atomic<uint32_t> changes{0};
// The engine's thread sleeps on the change counter until it moves.
void wait_for_input() {
  const uint32_t seen = changes.load(std::memory_order_acquire);
  if (waiting() != 0 || ended.load(std::memory_order_acquire)) return;
  emscripten_futex_wait(reinterpret_cast<volatile void*>(&changes), seen, INFINITY);
}
void input_arrived() {
  changes.fetch_add(1, std::memory_order_acq_rel);
  emscripten_futex_wake(reinterpret_cast<volatile void*>(&changes), 1);
}
void give_the_event_loop_a_turn() {}
#else
// One thread: the engine waits and yields by handing control back to the event loop
// (Asyncify unwinds the stack and rewinds it when the promise of the JavaScript side is done).
EM_JS(void, tarvelo_wait_for_input, (), {
  Asyncify.handleSleep(function(wakeUp) { Module["tarveloWaitForInput"](wakeUp); });
});
EM_JS(void, tarvelo_next_turn, (), {
  Asyncify.handleSleep(function(wakeUp) { Module["tarveloNextTurn"](wakeUp); });
});
void wait_for_input() { tarvelo_wait_for_input(); }
void input_arrived() {}
// A search's poll comes about every millisecond; the event loop gets a turn every few of them.
constexpr double TURN_INTERVAL_MS = 5;
double last_turn_ms = 0;
void give_the_event_loop_a_turn() {
  const double now = emscripten_get_now();
  if (now - last_turn_ms < TURN_INTERVAL_MS) return;
  tarvelo_next_turn();
  last_turn_ms = emscripten_get_now();
}
#endif

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* tarvelo_input_staging() { return staging; }
EMSCRIPTEN_KEEPALIVE uint32_t tarvelo_input_capacity() { return RING_BYTES; }

// Moves up to `length` staged bytes into the ring; returns how many fitted (the caller keeps
// the rest for a later call).
EMSCRIPTEN_KEEPALIVE uint32_t tarvelo_input_push(uint32_t length) {
  const uint32_t head = pushed.load(std::memory_order_relaxed);
  const uint32_t room = RING_BYTES - (head - taken.load(std::memory_order_acquire));
  const uint32_t n = length < room ? length : room;
  for (uint32_t i = 0; i < n; ++i) ring[(head + i) & (RING_BYTES - 1)] = staging[i];
  pushed.store(head + n, std::memory_order_release);
  input_arrived();
  return n;
}

EMSCRIPTEN_KEEPALIVE void tarvelo_input_end() {
  ended.store(1, std::memory_order_release);
  input_arrived();
}

}  // extern "C"

void input_source_open(int) {}

// The lines are taken on the engine's own thread: no reading thread is left to wait for.
void input_source_finish() {}

size_t input_source_read(int, char* into, size_t room) {
  while (waiting() == 0) {
    if (ended.load(std::memory_order_acquire)) return 0;
    wait_for_input();
  }
  const uint32_t tail = taken.load(std::memory_order_relaxed);
  uint32_t n = waiting();
  if (n > room) n = static_cast<uint32_t>(room);
  for (uint32_t i = 0; i < n; ++i) into[i] = ring[(tail + i) & (RING_BYTES - 1)];
  taken.store(tail + n, std::memory_order_release);
  return n;
}

InputPoll input_source_poll(int) {
  give_the_event_loop_a_turn();
  return waiting() > 0 || ended.load(std::memory_order_acquire) ? InputPoll::ARRIVED : InputPoll::NOTHING;
}

}  // namespace tarvelo
