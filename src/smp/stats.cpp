#include "smp/stats.h"

#ifdef TARVELO_SMP_STATS

#include <chrono>
#include <cinttypes>
#include <thread>

#include "frontend/output.h"
#include "platform/atomic_ref.h"
#include "platform/clock.h"
#include "search/picker.h"
#include "smp/split.h"

namespace tarvelo {

SmpThreadStats smp_thread_stats[MAX_THREADS];

namespace {

// A sampler thread looks, every SAMPLE_US while a search runs, at which threads are waiting
// and whether some split point still holds moves that nobody has taken. A thread that waits
// while such moves are left could only have been used by joining a split after it was made;
// a wait with no such move anywhere is a wait for a node to offer one.
constexpr int SAMPLE_US = 250;

struct alignas(64) SampleCounts {
  std::atomic<bool> sampling;
  std::atomic<int> threads;
  std::atomic<uint64_t> samples;
  std::atomic<uint64_t> waiting;       // thread-samples of threads waiting
  std::atomic<uint64_t> waiting_open;  // of those, samples with moves left at some split point
  std::atomic<uint64_t> open_samples;  // samples with moves left at some split point
};
SampleCounts sample_counts;

// Reads the split points without their locks: a picker is in the frame of a node that waits
// inside its split while the split point is in use, and a thread stack outlives the search,
// so a stale look gives a wrong answer for one sample, never a fault.
bool moves_left_somewhere() {
  for (SplitPoint& sp : split_points) {
    if (!AtomicRef<bool>(sp.in_use).load(std::memory_order_relaxed)) continue;
    if (sp.cutoff.load(std::memory_order_relaxed)) continue;
    MovePicker* picker = AtomicRef<MovePicker*>(sp.picker).load(std::memory_order_relaxed);
    if (picker && AtomicRef<int>(picker->stage).load(std::memory_order_relaxed) != STAGE_DONE) return true;
  }
  return false;
}

void sampler_main() {
  SampleCounts& c = sample_counts;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::microseconds(SAMPLE_US));
    if (!c.sampling.load(std::memory_order_relaxed)) continue;
    const int threads = c.threads.load(std::memory_order_relaxed);
    uint64_t waiting = 0;
    for (int t = 0; t < threads; ++t)
      waiting += smp_thread_stats[t].waiting.load(std::memory_order_relaxed) ? 1 : 0;
    const bool open = moves_left_somewhere();
    smp_stat_add(c.samples, 1);
    smp_stat_add(c.waiting, waiting);
    if (open) {
      smp_stat_add(c.open_samples, 1);
      smp_stat_add(c.waiting_open, waiting);
    }
  }
}

}  // namespace

int64_t smp_stats_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void smp_stats_switch(int t, bool waiting) {
  SmpThreadStats& s = smp_thread_stats[t];
  const int64_t now = smp_stats_now_ns();
  const uint64_t stretch = static_cast<uint64_t>(now - s.mark_ns.load(std::memory_order_relaxed));
  smp_stat_add(s.waiting.load(std::memory_order_relaxed) ? s.wait_ns : s.search_ns, stretch);
  s.mark_ns.store(now, std::memory_order_relaxed);
  // A worker's processor clock is its own: the first switch after a reset only reads it.
  const int64_t cpu = thread_cpu_ns();
  const int64_t cpu_mark = s.cpu_mark_ns.load(std::memory_order_relaxed);
  if (cpu_mark >= 0 && !s.waiting.load(std::memory_order_relaxed))
    smp_stat_add(s.search_cpu_ns, static_cast<uint64_t>(cpu - cpu_mark));
  s.cpu_mark_ns.store(cpu, std::memory_order_relaxed);
  s.waiting.store(waiting ? 1 : 0, std::memory_order_relaxed);
}

void smp_stats_reset(int threads) {
  static const bool sampler_started = [] {
    std::thread(sampler_main).detach();
    return true;
  }();
  (void)sampler_started;
  SampleCounts& c = sample_counts;
  c.sampling.store(false, std::memory_order_relaxed);
  c.samples.store(0, std::memory_order_relaxed);
  c.waiting.store(0, std::memory_order_relaxed);
  c.waiting_open.store(0, std::memory_order_relaxed);
  c.open_samples.store(0, std::memory_order_relaxed);
  c.threads.store(threads, std::memory_order_relaxed);
  const int64_t now = smp_stats_now_ns();
  for (int t = 0; t < MAX_THREADS; ++t) {
    SmpThreadStats& s = smp_thread_stats[t];
    s.offers.store(0, std::memory_order_relaxed);
    s.splits.store(0, std::memory_order_relaxed);
    for (auto& r : s.refused) r.store(0, std::memory_order_relaxed);
    s.helpers.store(0, std::memory_order_relaxed);
    s.lone_splits.store(0, std::memory_order_relaxed);
    s.jobs.store(0, std::memory_order_relaxed);
    s.latency_ns.store(0, std::memory_order_relaxed);
    s.latency_max_ns.store(0, std::memory_order_relaxed);
    s.wait_ns.store(0, std::memory_order_relaxed);
    s.search_ns.store(0, std::memory_order_relaxed);
    s.search_cpu_ns.store(0, std::memory_order_relaxed);
    s.cpu_mark_ns.store(t == 0 ? thread_cpu_ns() : -1, std::memory_order_relaxed);
    s.mark_ns.store(now, std::memory_order_relaxed);
    s.waiting.store(t != 0 && t < threads ? 1 : 0, std::memory_order_relaxed);
  }
  c.sampling.store(true, std::memory_order_relaxed);
}

// One line per search with the split figures, one per thread with its times (in
// microseconds, the open stretch included).
void smp_stats_report(int threads) {
  SampleCounts& c = sample_counts;
  c.sampling.store(false, std::memory_order_relaxed);
  print_line("info string smpstats samples %" PRIu64 " sampled_waiting %" PRIu64
             " sampled_waiting_open %" PRIu64 " sampled_open %" PRIu64 "\n",
             c.samples.load(std::memory_order_relaxed), c.waiting.load(std::memory_order_relaxed),
             c.waiting_open.load(std::memory_order_relaxed), c.open_samples.load(std::memory_order_relaxed));
  uint64_t offers = 0, splits = 0, helpers = 0, lone = 0, refused[REFUSAL_KINDS] = {};
  for (int t = 0; t < threads; ++t) {
    const SmpThreadStats& s = smp_thread_stats[t];
    offers += s.offers.load(std::memory_order_relaxed);
    splits += s.splits.load(std::memory_order_relaxed);
    helpers += s.helpers.load(std::memory_order_relaxed);
    lone += s.lone_splits.load(std::memory_order_relaxed);
    for (int r = 0; r < REFUSAL_KINDS; ++r) refused[r] += s.refused[r].load(std::memory_order_relaxed);
  }
  print_line("info string smpstats offers %" PRIu64 " splits %" PRIu64 " helpers %" PRIu64
             " lone %" PRIu64 " refused_stop %" PRIu64 " refused_no_idle %" PRIu64
             " refused_no_split_point %" PRIu64 " refused_no_slot %" PRIu64 "\n",
             offers, splits, helpers, lone, refused[REFUSED_STOP], refused[REFUSED_NO_IDLE],
             refused[REFUSED_NO_SPLIT_POINT], refused[REFUSED_NO_SLOT]);
  const int64_t now = smp_stats_now_ns();
  for (int t = 0; t < threads; ++t) {
    const SmpThreadStats& s = smp_thread_stats[t];
    uint64_t wait = s.wait_ns.load(std::memory_order_relaxed);
    uint64_t search = s.search_ns.load(std::memory_order_relaxed);
    const uint64_t open = static_cast<uint64_t>(now - s.mark_ns.load(std::memory_order_relaxed));
    const bool waiting = s.waiting.load(std::memory_order_relaxed);
    (waiting ? wait : search) += open;
    uint64_t search_cpu = s.search_cpu_ns.load(std::memory_order_relaxed);
    if (t == 0 && !waiting)  // the reporting thread's open stretch
      search_cpu += static_cast<uint64_t>(thread_cpu_ns() - s.cpu_mark_ns.load(std::memory_order_relaxed));
    print_line("info string smpthread %d search_us %" PRIu64 " search_cpu_us %" PRIu64 " wait_us %" PRIu64
               " jobs %" PRIu64 " latency_us %" PRIu64 " latency_max_us %" PRIu64 "\n",
               t, search / 1000, search_cpu / 1000, wait / 1000, s.jobs.load(std::memory_order_relaxed),
               s.latency_ns.load(std::memory_order_relaxed) / 1000,
               s.latency_max_ns.load(std::memory_order_relaxed) / 1000);
  }
}

}  // namespace tarvelo

#endif
