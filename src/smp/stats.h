// Figures of the parallel search for the benchmark, built only with -DTARVELO_SMP_STATS=ON
// (the normal build compiles every hook below to nothing): per search, the split offers and
// what became of them, the helpers each split found, and per thread the time spent searching,
// the time spent waiting for work, how much of the searching time it ran on a processor, and
// the delay from a split handing a thread a slot to that thread starting on it. Each thread writes only its own record, so the figures cost no
// shared cache lines; the reporting thread reads them with relaxed loads at the end.
#pragma once

#include <cstdint>

#ifdef TARVELO_SMP_STATS
#include <atomic>
#endif

#include "board/position.h"

namespace tarvelo {

// Why an offer ended without a split.
enum SplitRefusal {
  REFUSED_STOP,           // the node was being stopped (or its workers were parking)
  REFUSED_NO_IDLE,        // no thread had work = none under smp_lock (the idle count was stale)
  REFUSED_NO_SPLIT_POINT, // all 16 split points were in use
  REFUSED_NO_SLOT,        // every idle thread had its 8 slots taken
  REFUSAL_KINDS
};

#ifdef TARVELO_SMP_STATS

struct alignas(64) SmpThreadStats {
  std::atomic<uint64_t> offers;
  std::atomic<uint64_t> splits;
  std::atomic<uint64_t> refused[REFUSAL_KINDS];
  std::atomic<uint64_t> helpers;      // slots handed out by this thread's splits, its own included
  std::atomic<uint64_t> lone_splits;  // splits that found no thread but the offering one
  std::atomic<uint64_t> jobs;         // slots of other threads' splits this thread searched
  std::atomic<uint64_t> latency_ns;   // sum over jobs: slot handed out -> helper search started
  std::atomic<uint64_t> latency_max_ns;
  std::atomic<uint64_t> wait_ns;      // closed waits in the idle loop
  std::atomic<uint64_t> search_ns;    // closed stretches of searching
  std::atomic<uint64_t> search_cpu_ns;  // the thread's processor time in those stretches
  std::atomic<int64_t> cpu_mark_ns;   // its processor clock at the last switch; -1: not read yet
  std::atomic<int64_t> mark_ns;       // start of the current stretch
  std::atomic<int> waiting;           // the current stretch is a wait
  std::atomic<int64_t> handed_ns;     // written by the thread whose split handed this one a slot
};

extern SmpThreadStats smp_thread_stats[MAX_THREADS];

int64_t smp_stats_now_ns();
inline void smp_stat_add(std::atomic<uint64_t>& c, uint64_t v) {
  c.store(c.load(std::memory_order_relaxed) + v, std::memory_order_relaxed);
}
// The thread's current stretch ends now; the next one is a wait (true) or searching. Called
// by thread t itself (it reads that thread's processor clock).
void smp_stats_switch(int t, bool waiting);
// At the start of a search, by thread 0: everything zero, thread 0 searching, the workers
// waiting.
void smp_stats_reset(int threads);
// Prints the figures of the search that just ended as "info string smpstats" lines; by
// thread 0.
void smp_stats_report(int threads);

#define SMP_STAT(...) __VA_ARGS__
#else
#define SMP_STAT(...)
#endif

}  // namespace tarvelo
