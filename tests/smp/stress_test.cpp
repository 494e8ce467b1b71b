// Many searches on many threads through the engine binary: every "go" must end with a
// "bestmove" line, whatever arrives while it runs and however short it is.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "smp/engine_session.h"

namespace tarvelo {
namespace {

using testing::EngineSession;

#if defined(__SANITIZE_THREAD__)
constexpr int SCALE = 10;  // the sanitizer slows the engine down about tenfold
#else
constexpr int SCALE = 1;
#endif

const char* const POSITIONS[] = {
    "position startpos",
    "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen 2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 1",
};

void open(EngineSession* engine, int threads) {
  engine->send("uci");
  engine->send("setoption name Hash value 16");
  engine->send("setoption name NumCPUs value " + std::to_string(threads));
  engine->send("isready");
  ASSERT_TRUE(engine->wait_for("readyok", 20000));
}

void sleep_us(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

class GoStopStorm : public ::testing::TestWithParam<int> {};

TEST_P(GoStopStorm, EveryStoppedSearchAnswers) {
  EngineSession engine;
  open(&engine, GetParam());
  std::mt19937 random(GetParam());
  const int pairs = 300 / SCALE;
  for (int i = 0; i < pairs; ++i) {
    engine.send(POSITIONS[random() % std::size(POSITIONS)]);
    engine.send("go infinite");
    sleep_us(static_cast<int>(random() % (4000 * SCALE)));
    engine.send("stop");
    ASSERT_TRUE(engine.wait_for("bestmove", 10000)) << "pair " << i << engine.report();
  }
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Threads, GoStopStorm, ::testing::Values(4, 8, 16));

// Pondering searches ended by "ponderhit" in each mode, with the thread count changed
// between searches, across the count above which the split limits grow (and now and then
// multiprocessing switched off).
TEST(PonderAndThreadChanges, EverySearchAnswers) {
  EngineSession engine;
  open(&engine, 8);
  engine.send("setoption name Ponder value true");
  const char* const modes[] = {"Never", "Sometimes", "Always"};
  std::mt19937 random(7);
  const int searches = 150 / SCALE;
  for (int i = 0; i < searches; ++i) {
    engine.send("setoption name NumCPUs value " + std::to_string(1 + random() % 16));
    engine.send(std::string("setoption name MultiProcessing value ") + (i % 10 == 9 ? "false" : "true"));
    engine.send(std::string("setoption name Move on Ponderhit value ") + modes[random() % 3]);
    engine.send(POSITIONS[random() % std::size(POSITIONS)]);
    engine.send("go ponder wtime 300 btime 300");
    sleep_us(static_cast<int>(random() % (5000 * SCALE)));
    engine.send("ponderhit");
    // A hang, not the speed, fails this: an eight-thread depth-10 search on two loaded
    // processors of a sanitizer build can take longer than ten seconds.
    ASSERT_TRUE(engine.wait_for("bestmove", 10000 * SCALE)) << "search " << i << engine.report();
  }
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
}

TEST(ShortSearches, ThousandsAtEightThreadsAllAnswer) {
  EngineSession engine;
  open(&engine, 8);
  std::mt19937 random(11);
  const int searches = 2000 / SCALE;
  for (int i = 0; i < searches; ++i) {
    engine.send(POSITIONS[random() % std::size(POSITIONS)]);
    engine.send(i % 2 == 0 ? "go depth " + std::to_string(1 + random() % 10) : "go movetime 5");
    // A hang, not the speed, fails this: an eight-thread depth-10 search on two loaded
    // processors of a sanitizer build can take longer than ten seconds.
    ASSERT_TRUE(engine.wait_for("bestmove", 10000 * SCALE)) << "search " << i << engine.report();
  }
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
}

// The main thread keeps watching the clock and the input while it waits at a split point
// of its own, so a long split neither overshoots the time nor delays a "stop".
TEST(MainThreadAtItsSplit, StopAndTimeLimitAreMetPromptly) {
  EngineSession engine;
  open(&engine, 8);
  engine.send(POSITIONS[2]);
  using clock = std::chrono::steady_clock;
  auto ms_since = [](clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t).count();
  };

  engine.send("go infinite");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto stopped = clock::now();
  engine.send("stop");
  ASSERT_TRUE(engine.wait_for("bestmove", 10000)) << engine.report();
  EXPECT_LT(ms_since(stopped), 500 * SCALE);

  auto started = clock::now();
  engine.send("go movetime 1000");
  ASSERT_TRUE(engine.wait_for("bestmove", 10000)) << engine.report();
  EXPECT_LT(ms_since(started), 1000 + 500 * SCALE);
  EXPECT_EQ(engine.quit(), 0);
  EXPECT_EQ(engine.errors, "");
}

}  // namespace
}  // namespace tarvelo
