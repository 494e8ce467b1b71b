// Worker threads: created lazily by "NumCPUs", parked by a stop, released by the next search.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "search/nodes.h"
#include "smp/engine_session.h"
#include "smp/smp_fixture.h"
#include "support/process_stat.h"

namespace tarvelo {
namespace {

using testing::cpu_ticks_of;
using testing::EngineSession;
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
// workers yet), and one whose search ended by itself with eight threads released (a
// stalemate: no move to search, no stop that would park the workers).
TEST(IdleEngine, UsesNoProcessorTime) {
  EngineSession engine;
  engine.send("uci");
  engine.send("setoption name Hash value 16");
  engine.send("setoption name NumCPUs value 8");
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
  EXPECT_GE(thread_count_of(engine.pid), 8);  // the workers were released
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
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

}  // namespace
}  // namespace tarvelo
