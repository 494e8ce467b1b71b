// Worker threads: created lazily by "NumCPUs", parked by a stop, released by the next search.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eval/evaluate.h"
#include "eval/gain.h"
#include "frontend/fen.h"
#include "frontend/go.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "platform/processors.h"
#include "search/nodes.h"
#include "smp/engine_session.h"
#include "smp/smp_fixture.h"
#include "support/positions.h"
#include "support/process_stat.h"
#include "support/silent_search.h"

namespace tarvelo {
namespace {

using testing::cpu_ticks_of;
using testing::EngineSession;
using testing::nodes_of_thread;
using testing::SmpFixture;

int thread_count_of(pid_t pid) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

// Sends `go`, stops it after `stop_after_ms` when that is not negative, and waits for the
// best move.
void search(EngineSession* engine, const std::string& go, int stop_after_ms = -1) {
  engine->send(go);
  if (stop_after_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(stop_after_ms));
    engine->send("stop");
  }
  ASSERT_TRUE(engine->wait_for("bestmove", 20000)) << go << engine->report();
}

TEST(WorkerThreads, CreatedByTheSearchThatNeedsThemAndIdleAfterIt) {
  EngineSession engine;
  engine.send("uci");
  engine.send("setoption name Hash value 16");
  engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  engine.send("isready");
  ASSERT_TRUE(engine.wait_for("readyok", 20000));
  const int base = thread_count_of(engine.pid);  // the main thread
#if defined(__SANITIZE_THREAD__)
  const int sanitizer_threads = 1;  // started with the first thread the engine creates
#else
  const int sanitizer_threads = 0;
#endif

  struct Step {
    const char* setting;
    const char* go;
    int stop_after_ms;
    int workers;  // worker threads existing afterwards
  };
  const Step steps[] = {
      {"setoption name NumCPUs value 1", "go depth 8", -1, 0},
      {"setoption name NumCPUs value 3", "go depth 10", -1, 2},
      {"setoption name NumCPUs value 2", "go infinite", 200, 2},  // the third one stays parked
      {"setoption name NumCPUs value 5", "go infinite", 300, 4},
      {"setoption name MultiProcessing value false", "go depth 8", -1, 4},
      {"setoption name NumCPUs value 8", "go depth 8", -1, 4},  // still without multiprocessing
      {"setoption name MultiProcessing value true", "go depth 12", -1, 7},
      {"setoption name NumCPUs value 12", "go depth 12", -1, 11},  // beyond the default's cap
      {"setoption name NumCPUs value 6", "go infinite", 200, 11},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.setting);
    engine.send(step.setting);
    search(&engine, step.go, step.stop_after_ms);
    EXPECT_EQ(thread_count_of(engine.pid), base + step.workers + (step.workers > 0 ? sanitizer_threads : 0));
    // Nothing spins once the best move is out: parked and idle threads sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long before = cpu_ticks_of(engine.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(cpu_ticks_of(engine.pid) - before, 5);
  }
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
}

// An engine waiting for its next command uses no processor: one that has never searched (no
// workers yet), and one whose search ended by itself with its threads released (a stalemate:
// no move to search, no stop that would park the workers). With more threads than processors
// idle threads sleep at once, so the test runs also with no more threads than processors,
// where they watch for work during a search and must stop watching after it.
TEST(IdleEngine, UsesNoProcessorTime) {
  const int watching_threads = std::min(MAX_THREADS, usable_processor_count());
  for (int threads : {MAX_THREADS, watching_threads}) {
    SCOPED_TRACE("NumCPUs " + std::to_string(threads));
    EngineSession engine;
    engine.send("uci");
    engine.send("setoption name Hash value 16");
    engine.send("setoption name NumCPUs value " + std::to_string(threads));
    engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    for (const char* go : {"", "go depth 20"}) {
      SCOPED_TRACE(go);
      if (*go != 0) search(&engine, go);
      engine.send("isready");
      ASSERT_TRUE(engine.wait_for("readyok", 20000)) << engine.report();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const long before = cpu_ticks_of(engine.pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      EXPECT_LE(cpu_ticks_of(engine.pid) - before, 5);  // one thread left spinning takes ~100
    }
    EXPECT_GE(thread_count_of(engine.pid), threads);  // the workers were released
    EXPECT_EQ(engine.quit(), 0);
    EXPECT_EQ(engine.errors, "");
  }
}

// The last `count` processors this process may run on (fewer if it has fewer).
std::vector<int> last_usable_processors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> usable;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) usable.push_back(cpu);
  if (usable.empty()) usable.push_back(0);
  if (static_cast<int>(usable.size()) > count) usable.erase(usable.begin(), usable.end() - count);
  return usable;
}

// Milliseconds for a run of very short fixed-depth searches (a few milliseconds each), in
// which the threads' start and end weigh most.
int64_t short_searches_ms(EngineSession* engine) {
  const char* positions[] = {
      "position startpos moves e2e4 e7e5 g1f3 b8c6",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 20; ++round) {
    for (const char* position : positions) {
      engine->send("ucinewgame");
      engine->send(position);
      search(engine, "go depth 5");
    }
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// With more threads than processors a thread that waits for a lock or for work must hand its
// processor over, or the thread it waits for cannot run until the scheduler takes the
// processor away: the engine then crawls. Pinned to one processor, eight threads must do the
// same very short searches in less than three times one thread's time (about the same time
// as one thread when every wait yields, four to seven times with a spin lock or a wait that
// never yields); pinned to four processors (or as many as there are, if fewer), the most
// threads the engine takes in less than three times the time of one thread per processor.
// The test times itself, so it runs on its own (CMakeLists.txt keeps it out of the parallel
// test jobs). Each thread count gets three tries, alternated, and the fastest counts, so that
// a busy moment of the machine does not decide.
TEST(PinnedEngineOnItsOwn, MoreThreadsThanProcessorsDoNotCrawl) {
  const int few_processors = static_cast<int>(last_usable_processors(4).size());
  struct Case {
    int processors;
    int threads[2];  // one per processor, and many more
  };
  const Case cases[] = {{1, {1, DEFAULT_MAX_THREADS}}, {few_processors, {few_processors, MAX_THREADS}}};
  for (const Case& c : cases) {
    EngineSession engine(last_usable_processors(c.processors));
    engine.send("uci");
    engine.send("setoption name Hash value 16");
    int64_t best[2] = {INT64_MAX, INT64_MAX};
    for (int attempt = 0; attempt < 3; ++attempt) {
      for (int i = 0; i < 2; ++i) {
        engine.send("setoption name NumCPUs value " + std::to_string(c.threads[i]));
        best[i] = std::min(best[i], short_searches_ms(&engine));
      }
    }
    const std::string times = std::to_string(c.processors) + " processors: " + std::to_string(c.threads[0]) +
                              " threads " + std::to_string(best[0]) + " ms, " + std::to_string(c.threads[1]) +
                              " threads " + std::to_string(best[1]) + " ms";
    std::printf("%s\n", times.c_str());
    EXPECT_LT(best[1], 3 * best[0] + 50) << times;
    EXPECT_EQ(engine.quit(), 0);
    EXPECT_EQ(engine.errors, "");
  }
}

class WorkerParking : public SmpFixture {};

// The stop comes from another thread here, while "thread 0" searches in the background.
TEST_F(WorkerParking, StopParksEveryWorkerAndTheNextSearchReleasesThem) {
  constexpr int THREADS = 4;
  Position* pos = start(THREADS);
  std::atomic<bool> done{false};
  int result = 1;
  std::thread searcher([&] {
    result = pv_search<WHITE>(pos, -30000, 30000, 60, false);
    done = true;
  });
  const bool helped = wait_until([] { return nodes_of_thread(1) + nodes_of_thread(2) + nodes_of_thread(3) > 0; }, 10000);
  stop_workers();
  EXPECT_TRUE(helped);
  EXPECT_EQ(alive_count.load(), 1);
  {
    LockGuard hold(smp_lock);
    for (int t = 1; t < THREADS; ++t) EXPECT_TRUE(search_threads[t].parked) << t;
  }
  EXPECT_TRUE(wait_until([&] { return done.load(); }, 10000));
  searcher.join();
  EXPECT_EQ(result, 0);  // a stopped search returns 0

  pos = start(THREADS);
  EXPECT_EQ(alive_count.load(), THREADS);
  const int v = pv_search<WHITE>(pos, -30000, 30000, 18, false);
  EXPECT_GT(v, -30000);
  EXPECT_GT(nodes_of_thread(1) + nodes_of_thread(2) + nodes_of_thread(3), 0u);
}

// Searches through the driver in this process, as "go" does, with `threads` threads and a
// standard input that stays silent (the search polls it); the output is dropped.
void search_in_process(int threads, const std::string& fen, const char* go) {
  num_cpus = threads;
  smp_enabled = true;
  handle_position_command(&root_position, ("fen " + fen).c_str());
  handle_go(&root_position, go);
  testing::run_search_silently(&root_position);
}

// A search with more threads than any before it: every one of its threads gets its slots and
// its rows of the per-thread tables, searches nodes, and a new game clears its rows.
TEST(ManyThreads, ALargerLaterSearchGivesEveryThreadItsSlotsAndRows) {
  new_game(&root_position);
  search_in_process(2, KIWIPETE_FEN, "go depth 8");
  constexpr int THREADS = 12;
  search_in_process(THREADS, KIWIPETE_FEN, "go depth 10");
  stop_workers();
  for (int t = 0; t < THREADS; ++t) {
    EXPECT_EQ(search_threads[t].slots.size(), static_cast<size_t>(SLOTS_PER_THREAD)) << "thread " << t;
    EXPECT_GT(nodes_of_thread(t), 0u) << "thread " << t;
  }
  EXPECT_EQ(thread_rows_used, THREADS);

  // What thread 10 learned is forgotten by a new game.
  constexpr int THREAD = 10;
  gain_table[THREAD][3][100] = 77;
  eval_caches[THREAD][5] = 0x1234;
  new_game(&root_position);
  EXPECT_EQ(gain_table[THREAD][3][100], 0);
  EXPECT_EQ(eval_caches[THREAD][5], 0u);
  num_cpus = 1;
}

}  // namespace
}  // namespace tarvelo
