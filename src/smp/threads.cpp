#include "smp/threads.h"

#include <algorithm>
#include <cstring>

#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "platform/processors.h"
#include "platform/thread.h"
#include "search/history.h"
#include "smp/split.h"
#include "smp/stats.h"

namespace tarvelo {

namespace {
OwnCacheLine<Lock> smp_lock_line;
OwnCacheLine<std::atomic<int>> alive_count_line;
OwnCacheLine<std::atomic<int>> started_count_line;
// Between smp_start_search and the end of that search, when every search thread has a
// processor of its own: idle threads keep watching their work events instead of sleeping.
// (With more threads than processors a watching thread would take the processor from one
// that has work.)
OwnCacheLine<std::atomic<bool>> threads_watching_line;
std::atomic<bool>& threads_watching = threads_watching_line.value;
}  // namespace

SearchThread* search_threads = nullptr;
Lock& smp_lock = smp_lock_line.value;
std::atomic<int>& alive_count = alive_count_line.value;
std::atomic<int>& started_count = started_count_line.value;
bool threads_created = false;
Position idle_position;
int search_thread_count = 1;

namespace {

// How long the main thread waits at its own split point before it looks at the clock and
// the input again: a long split must not make it miss the time limit or a "stop".
constexpr int64_t MAIN_THREAD_POLL_US = 2000;

// How often a worker watching its work event looks whether the search is still running.
constexpr int64_t IDLE_SPIN_US = 1000;

// The helper count of idle_position: any value above 0 will do, since no helper ever works
// for it and so none counts it down.
constexpr int IDLE_POSITION_HELPERS = 123;


// Thrown out of the idle loop of a worker told to park, wherever that loop runs (deep inside
// a search, at the worker's own split point), so that the abandoned search frames are left
// behind instead of piling up on the worker's stack search after search. Caught only by
// worker_main. Everything the frames held in the split bookkeeping is reset by stop_workers.
struct WorkerParked {};

void for_each_slot(void (*action)(Position*)) {
  for (int t = 0; t < MAX_THREADS; ++t)
    for (Position& s : search_threads[t].slots) action(&s);
}

void set_stop_flag(Position* p) { p->stop_flag.store(1, std::memory_order_relaxed); }

int helper_count_of(Position* p) {
  LockGuard hold(p->position_lock);
  return p->helper_count;
}

// The part of `src` a search needs: the board (every field up to `height`), the PlyStates of
// the position and of the one before it, and the key history for repetitions.
void copy_search_position(Position* dst, const Position* src) {
  const size_t board_part = static_cast<size_t>(reinterpret_cast<const char*>(&src->height) -
                                                reinterpret_cast<const char*>(src)) + 1;
  std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), board_part);
  dst->state_stack[0] = src->state[-1];
  dst->state_stack[1] = src->state[0];
  dst->state = dst->state_stack + 1;
  int64_t keys = src->key_count + 1;
  if (keys > KEY_HISTORY_SIZE) keys = KEY_HISTORY_SIZE;
  std::memcpy(dst->key_history, src->key_history, static_cast<size_t>(keys) * sizeof(uint64_t));
  dst->key_count = src->key_count;
}

void clear_helpers(Position* p) {
  for (Position*& h : p->helpers) h = nullptr;
}

// The slot Positions of thread t, with their stacks; done once, when t is first used.
void allocate_slots(int t) {
  SearchThread* th = &search_threads[t];
  if (!th->slots.empty()) return;
  Position* slots = new Position[SLOTS_PER_THREAD]();
  for (int i = 0; i < SLOTS_PER_THREAD; ++i) {
    Position& s = slots[i];
    position_allocate_stack(&s);
    s.slot_in_use.store(0, std::memory_order_relaxed);
    s.parent = nullptr;
    s.thread_index = t;
  }
  th->slots = std::span<Position>(slots, SLOTS_PER_THREAD);
}

}  // namespace

void smp_init() {
  threads_created = false;
  search_threads = new SearchThread[MAX_THREADS]();
  allocate_slots(0);
  started_count.store(1, std::memory_order_relaxed);
  alive_count.store(1, std::memory_order_relaxed);
  for (SplitPoint& sp : split_points) sp.in_use = false;
}

Position* smp_start_search(const Position* root) {
  // A search that ended by itself (its iterations ran out) leaves the workers idle but
  // running; park them so that every search starts from the same state.
  if (alive_count.load(std::memory_order_relaxed) > 1) stop_workers();

  const int n = THREADS_AVAILABLE ? static_cast<int>(num_cpus) : 1;
  // The threads used for the first time get their slots, and their rows of the per-thread
  // tables their initial contents (a new game clears the rows used so far).
  for (int t = 0; t < n; ++t) allocate_slots(t);
  if (n > thread_rows_used) {
    history_reset_rows(thread_rows_used, n);
    thread_rows_used = n;
  }
  SMP_STAT(smp_stats_reset(n));
  {
    LockGuard hold(smp_lock);
    search_thread_count = n;
    idle_thread_count.store(0, std::memory_order_relaxed);
    for (int t = 0; t < n; ++t) {
      for (Position& s : search_threads[t].slots) {
        s.slot_in_use.store(0, std::memory_order_relaxed);
        s.nodes.store(0, std::memory_order_relaxed);
      }
      search_threads[t].work.store(nullptr, std::memory_order_relaxed);
      search_threads[t].counted_idle = false;  // a stopped main thread left its wait uncounted
    }
    for (SplitPoint& sp : split_points) sp.in_use = false;
    split_point_count = split_points_for(n);
    LockGuard idle_hold(idle_position.position_lock);
    idle_position.helper_count = IDLE_POSITION_HELPERS;
  }

  for (int t = 1; t < n; ++t) {
    SearchThread* th = &search_threads[t];
    {
      LockGuard hold(smp_lock);
      if (th->created) continue;
      th->created = true;
      th->parked = true;
    }
    start_thread(worker_main, t);
    threads_created = true;
  }
  while (started_count.load(std::memory_order_relaxed) < n) yield_processor();

  threads_watching.store(n <= usable_processor_count(), std::memory_order_relaxed);
  // Release the parked workers. They count as alive from here on, before they wake, so that
  // a stop arriving at once still waits for them to park again.
  {
    LockGuard hold(smp_lock);
    for (int t = 1; t < n; ++t) {
      SearchThread* th = &search_threads[t];
      if (!th->parked) continue;
      th->parked = false;
      th->park_request.store(false, std::memory_order_relaxed);
      alive_count.fetch_add(1, std::memory_order_relaxed);
      event_signal(&th->start_event);
    }
  }

  Position* main = &search_threads[0].slots[0];
  LockGuard hold(smp_lock);
  main->slot_in_use.store(1, std::memory_order_relaxed);
  main->stop_flag.store(0, std::memory_order_relaxed);
  copy_search_position(main, root);
  // As on the root itself, the search starts with clean records above the root (no killers
  // left from the last search), so that one thread searches exactly as without a copy.
  std::memset(static_cast<void*>(main->state_stack + 2), 0, (CLEARED_PLY_STATES - 2) * sizeof(PlyState));
  {
    LockGuard main_hold(main->position_lock);
    main->helper_count = 0;
  }
  main->parent = nullptr;
  clear_helpers(main);
  main->split_point = nullptr;
  search_threads[0].work.store(main, std::memory_order_relaxed);
  return main;
}

void smp_end_search() {
  threads_watching.store(false, std::memory_order_relaxed);
  SMP_STAT(smp_stats_report(search_thread_count));
}

void worker_main(int t) {
  SearchThread* th = &search_threads[t];
  {
    LockGuard hold(smp_lock);
    started_count.fetch_add(1, std::memory_order_relaxed);
  }
  for (;;) {
    event_wait(&th->start_event);
    try {
      idle_loop(&idle_position, t);
    } catch (const WorkerParked&) {
    }
    // A parked worker is not free: a split made while the others are still parking must not
    // hand it a slot it would never search. The next release clears this.
    LockGuard hold(smp_lock);
    th->work.store(&idle_position, std::memory_order_relaxed);
    if (th->counted_idle) {
      th->counted_idle = false;
      idle_thread_count.fetch_sub(1, std::memory_order_relaxed);
    }
    th->parked = true;
    alive_count.fetch_sub(1, std::memory_order_relaxed);
  }
}

void idle_loop(Position* p, int t) {
  SearchThread* th = &search_threads[t];
  for (;;) {
    {
      LockGuard hold(smp_lock);
      idle_thread_count.fetch_add(1, std::memory_order_relaxed);
      th->counted_idle = true;
    }
    SMP_STAT(smp_stats_switch(t, true));
    // The event may carry a signal from an earlier change, so the conditions are tested
    // again after every wake-up. Relaxed loads do: whatever is acted on is read again under
    // smp_lock, which its writer held.
    while (th->work.load(std::memory_order_relaxed) == nullptr &&
           !th->park_request.load(std::memory_order_relaxed) && helper_count_of(p) != 0) {
      // A stopped main search whose workers have all parked has nobody left to wait for
      // (the helpers that parked inside their own split points never report back).
      if (t == 0 && stop_requested(p) && alive_count.load(std::memory_order_relaxed) == 1) break;
      // While a search runs, a thread watches its event on its own processor instead of
      // sleeping: waking a sleeper costs the thread that hands out the work a system call
      // and the sleeper up to milliseconds on a busy or virtual machine, while most waits
      // are short. Once the search is over, a worker sleeps.
      const bool watch = threads_watching.load(std::memory_order_relaxed);
      if (t != 0) {
        if (watch)
          event_spin(&th->work_event, IDLE_SPIN_US);
        else
          event_wait(&th->work_event);
      } else if (watch ? !event_spin(&th->work_event, MAIN_THREAD_POLL_US)
                       : !event_wait_for(&th->work_event, MAIN_THREAD_POLL_US)) {
        poll_input_and_time(p, 0);  // a stop leaves through SearchAbort
      }
    }
    if (th->park_request.load(std::memory_order_relaxed)) throw WorkerParked{};

    std::unique_lock<Lock> hold(smp_lock);
    SMP_STAT(smp_stats_switch(t, false));
    if (th->counted_idle) {  // else the split that handed out the work has uncounted it
      th->counted_idle = false;
      idle_thread_count.fetch_sub(1, std::memory_order_relaxed);
    }
    Position* w = th->work.load(std::memory_order_relaxed);
    if (w == nullptr) {
      // p's helpers are all done: back to the node that waits here.
      th->work.store(p, std::memory_order_relaxed);
      return;
    }
    hold.unlock();
    SMP_STAT({
      SmpThreadStats& st = smp_thread_stats[t];
      const int64_t handed = st.handed_ns.load(std::memory_order_relaxed);
      if (handed != 0) {
        const uint64_t delay = static_cast<uint64_t>(smp_stats_now_ns() - handed);
        smp_stat_add(st.jobs, 1);
        smp_stat_add(st.latency_ns, delay);
        if (delay > st.latency_max_ns.load(std::memory_order_relaxed))
          st.latency_max_ns.store(delay, std::memory_order_relaxed);
      }
    });
    helper_search(w);
    hold.lock();
    Position* parent = w->parent;
    {
      LockGuard parent_hold(parent->position_lock);
      parent->helpers[t] = nullptr;
      if (--parent->helper_count == 0)
        event_signal(&search_threads[parent->thread_index].work_event);
    }
    th->work.store(nullptr, std::memory_order_relaxed);
    w->slot_in_use.store(0, std::memory_order_relaxed);
  }
}

Position* claim_slot(int t, Position* parent) {
  for (Position& s : search_threads[t].slots) {
    if (s.slot_in_use.load(std::memory_order_relaxed)) continue;
    s.slot_in_use.store(1, std::memory_order_relaxed);
    s.stop_flag.store(0, std::memory_order_relaxed);
    clear_helpers(&s);
    copy_search_position(&s, parent);
    return &s;
  }
  return nullptr;
}

void stop_workers() {
  threads_watching.store(false, std::memory_order_relaxed);
  for_each_slot(set_stop_flag);
  {
    LockGuard hold(smp_lock);
    for (int t = 1; t < MAX_THREADS; ++t) {
      SearchThread* th = &search_threads[t];
      if (!th->created || th->parked) continue;
      th->park_request.store(true, std::memory_order_relaxed);
      event_signal(&th->work_event);
    }
  }
  // A split made meanwhile may have handed out slots with a clear stop byte: stop them too.
  while (alive_count.load(std::memory_order_relaxed) > 1) {
    for_each_slot(set_stop_flag);
    yield_processor();
  }
  LockGuard hold(smp_lock);
  for_each_slot([](Position* s) { s->slot_in_use.store(0, std::memory_order_relaxed); });
  for (SplitPoint& sp : split_points) sp.in_use = false;
}

uint64_t smp_node_count() {
  uint64_t sum = 0;
  for (int t = 0; t < search_thread_count; ++t)
    for (const Position& s : search_threads[t].slots) sum += s.nodes.load(std::memory_order_relaxed);
  return sum;
}

int smp_deepest_height() {
  int deepest = 0;
  for (int t = 0; t < search_thread_count; ++t)
    for (const Position& s : search_threads[t].slots)
      deepest = std::max<int>(deepest, s.deepest_height.load(std::memory_order_relaxed));
  return deepest;
}

void smp_clear_deepest_height() {
  for (int t = 0; t < search_thread_count; ++t)
    for (Position& s : search_threads[t].slots) s.deepest_height.store(0, std::memory_order_relaxed);
}

}  // namespace tarvelo
