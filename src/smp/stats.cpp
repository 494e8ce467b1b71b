#include "smp/stats.h"

#ifdef TARVELO_SMP_STATS

#include <chrono>
#include <cinttypes>

#include "frontend/output.h"

namespace tarvelo {

SmpThreadStats smp_thread_stats[8];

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
  s.waiting.store(waiting ? 1 : 0, std::memory_order_relaxed);
}

void smp_stats_reset(int threads) {
  const int64_t now = smp_stats_now_ns();
  for (int t = 0; t < 8; ++t) {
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
    s.mark_ns.store(now, std::memory_order_relaxed);
    s.waiting.store(t != 0 && t < threads ? 1 : 0, std::memory_order_relaxed);
  }
}

// One line per search with the split figures, one per thread with its times (in
// microseconds, the open stretch included).
void smp_stats_report(int threads) {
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
    (s.waiting.load(std::memory_order_relaxed) ? wait : search) += open;
    print_line("info string smpthread %d search_us %" PRIu64 " wait_us %" PRIu64 " jobs %" PRIu64
               " latency_us %" PRIu64 " latency_max_us %" PRIu64 "\n",
               t, search / 1000, wait / 1000, s.jobs.load(std::memory_order_relaxed),
               s.latency_ns.load(std::memory_order_relaxed) / 1000,
               s.latency_max_ns.load(std::memory_order_relaxed) / 1000);
  }
}

}  // namespace tarvelo

#endif
