// "setoption" parsing against the settings, the new-game reset and the commands that a
// running search must not obey.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/pawn.h"
#include "frontend/fen.h"
#include "frontend/go.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "frontend/uci.h"
#include "platform/clock.h"
#include "search/abort.h"
#include "search/multipv.h"
#include "search/strength.h"
#include "search/tt.h"

namespace tarvelo {
namespace {

// Runs command lines through the dispatcher and then reads the globals they change: settings,
// table sizes, clock limits and the root position. Within a test the steps share that state, so
// each table row expects the result of all the rows before it, and reordering rows changes what
// they must expect. The fixture resets the settings after each test, but not the table sizes or
// the root position. A running search is imitated by setting its flag alone, and a command that
// ends the search shows up as a thrown SearchAbort.
constexpr uint64_t PROBE_KEY = 0x9E3779B97F4A7C15;

// Walks the four slots of the key's bucket and compares locks, so it finds the entry whichever
// slot the store chose.
bool table_holds_probe() {
  const TransEntry* bucket = tt_bucket(PROBE_KEY);
  for (int i = 0; i < 4; ++i)
    if (tt_load(bucket[i].lock) == tt_lock_of(PROBE_KEY)) return true;
  return false;
}

// Whatever the dispatcher throws passes through to the caller; the running-search test relies on
// this to catch SearchAbort.
void run_command(const std::string& text) {
  std::string line = text;  // the dispatcher writes into its line
  execute_command(&root_position, line.data());
}

// Puts the settings back as start-up left them.
class Options : public ::testing::Test {
 protected:
  void SetUp() override { start_cpus = num_cpus; }
  void TearDown() override {
    ponder_enabled = false;
    ponderhit_mode = PONDERHIT_SOMETIMES;
    smp_enabled = true;
    num_cpus = start_cpus;
    search_running = false;
    pondering = false;
    move_overhead_ms = 0;
    multipv_setting = 1;
    strength_limited = false;
    strength_elo = MAX_STRENGTH_ELO;
    chess960_enabled = false;
  }
  int64_t start_cpus = 0;
};

TEST_F(Options, WordOptionsChangeOnlyOnKnownWords) {
  struct Step {
    const char* line;
    bool ponder;
    int ponderhit;
    bool smp;
  };
  const Step steps[] = {
      {"setoption name Ponder value yes", true, 2, true},
      {"setoption name Ponder value on", true, 2, true},
      {"setoption name Ponder value no", false, 2, true},
      {"setoption name Ponder value true", true, 2, true},
      {"setoption name Ponder value 0", false, 2, true},
      {"setoption name Ponder value 1", true, 2, true},
      {"setoption name Ponder value False", false, 2, true},  // names and words in any case
      {"setoption name ponder value TRUE", true, 2, true},
      {"setoption name Move on Ponderhit value Always", true, 3, true},
      {"setoption name Move on Ponderhit value never", true, 1, true},
      {"setoption name Move on Ponderhit value Sometime", true, 1, true},
      {"setoption name Move on Ponderhit value Sometimes", true, 2, true},
      {"setoption name MultiProcessing value false", true, 2, false},
      {"setoption name MultiProcessing value yes", true, 2, false},
      {"setoption name MultiProcessing value true", true, 2, true},
  };
  for (const Step& s : steps) {
    run_command(s.line);
    EXPECT_EQ(ponder_enabled, s.ponder) << s.line;
    EXPECT_EQ(ponderhit_mode, s.ponderhit) << s.line;
    EXPECT_EQ(smp_enabled, s.smp) << s.line;
  }
}

TEST_F(Options, LinesAndStrengthAreClampedToTheirRanges) {
  struct Step {
    const char* line;
    int multipv;
    bool limited;
    int elo;
  };
  const Step steps[] = {
      {"setoption name MultiPV value 4", 4, false, 2300},
      {"setoption name MultiPV value 0", 1, false, 2300},
      {"setoption name MultiPV value 999", 256, false, 2300},
      {"setoption name multipv value 3", 3, false, 2300},
      {"setoption name UCI_LimitStrength value true", 3, true, 2300},
      {"setoption name UCI_Elo value 1700", 3, true, 1700},
      {"setoption name UCI_Elo value 100", 3, true, 1350},
      {"setoption name UCI_Elo value 2301", 3, true, 2300},
      {"setoption name UCI_Elo value 1349", 3, true, 1350},
      {"setoption name UCI_Elo value 99999", 3, true, 2300},
      {"setoption name UCI_LimitStrength value yes", 3, true, 2300},
      {"setoption name UCI_LimitStrength value false", 3, false, 2300},
  };
  for (const Step& s : steps) {
    run_command(s.line);
    EXPECT_EQ(multipv_setting, s.multipv) << s.line;
    EXPECT_EQ(strength_limited, s.limited) << s.line;
    EXPECT_EQ(strength_elo, s.elo) << s.line;
  }
}

TEST_F(Options, NumCpusIsClampedAndMalformedLinesAreIgnored) {
  struct Step {
    const char* line;
    int64_t cpus;
  };
  const Step steps[] = {
      {"setoption name NumCPUs value 0", 1},
      {"setoption name NumCPUs value 99", 64},
      {"setoption name NumCPUs value 3", 3},
      {"setoption name NumCPUs value -7", 1},
      {"setoption name NumCPUs value 5x", 5},
      {"setoption name NumCPUs value 99999999999999999999999", 64},
      {"setoption value 2 name NumCPUs", 64},      // value before name
      {"setoption name NumCPUs", 64},              // no value
      {"setoption name NumCPUs value", 64},        // "value" without its blank
      {"setoption name numcpus value 2", 2},       // names match in any case
      {"setoption name NumCPU value 4", 2},        // but not in part
      {"setoption name NumCPUs  value 7", 2},      // the name keeps the second blank
      {"setoption  name NumCPUs value 2", 2},      // blanks before "name " do not matter
      {"setoptionname NumCPUs value 6", 6},        // "setoption" is a prefix match
      // "Threads" is the same setting under its common name.
      {"setoption name Threads value 3", 3},
      {"setoption name Threads value 0", 1},
      {"setoption name Threads value 12", 12},
      {"setoption name Threads value 65", 64},
      {"setoption name Threads", 64},
      {"setoption name NumCPUs value 2", 2},
  };
  for (const Step& s : steps) {
    run_command(s.line);
    EXPECT_EQ(num_cpus, s.cpus) << s.line;
  }
}

// The default follows the machine up to 8 processors and stays there on any bigger one.
TEST(DefaultThreads, TheProcessorsUpToEight) {
  const int cases[][2] = {{1, 1}, {3, 3}, {8, 8}, {9, 8}, {15, 8}, {64, 8}, {256, 8}};
  for (const auto& c : cases) EXPECT_EQ(default_thread_count(c[0]), c[1]) << c[0] << " processors";
}

TEST_F(Options, HashSizesAndLimits) {
  constexpr uint64_t MB = 1 << 20;
  // 3 and 20000 both end at 128 MB, not at the nearest size that is accepted, such as the 4 MB
  // below.
  run_command("setoption name Hash value 3");
  EXPECT_EQ(tt_entries * sizeof(TransEntry), 128 * MB);
  run_command("setoption name Hash value 20000");
  EXPECT_EQ(tt_entries * sizeof(TransEntry), 128 * MB);
  // Sizes are rounded down to a power of two: 100 gives 64, because 128 would exceed the request.
  run_command("setoption name Hash value 100");
  EXPECT_EQ(tt_entries * sizeof(TransEntry), 64 * MB);
  run_command("setoption name Hash value 4");
  EXPECT_EQ(tt_entries * sizeof(TransEntry), 4 * MB);
  run_command("setoption name Hash value 128");
  EXPECT_EQ(tt_entries * sizeof(TransEntry), 128 * MB);

  run_command("setoption name Pawn Hash value 3");
  EXPECT_EQ(pawn_table_entry_count() * sizeof(PawnEntry), 2 * MB);
  run_command("setoption name Pawn Hash value 0");
  EXPECT_EQ(pawn_table_entry_count() * sizeof(PawnEntry), 2 * MB);
  run_command("setoption name Pawn Hash value -4");
  EXPECT_EQ(pawn_table_entry_count() * sizeof(PawnEntry), 2 * MB);
  // Shows that the size does move, so the 2 MB results above do not come from a table that cannot
  // be resized.
  run_command("setoption name Pawn Hash value 4");
  EXPECT_EQ(pawn_table_entry_count() * sizeof(PawnEntry), 4 * MB);
  run_command("setoption name Pawn Hash value 2");
  EXPECT_EQ(pawn_table_entry_count() * sizeof(PawnEntry), 2 * MB);
}

// "Move Overhead" comes off the remaining time before the limits are computed; the minimum
// limits of a short clock stay. 0 keeps the limits of a clock without it.
TEST_F(Options, MoveOverheadShortensTheClock) {
  struct OverheadCase {
    const char* overhead;
    const char* go;
    const char* same_as;  // the "go" line without the overhead that gives the same limits
  };
  // The overhead is held to 0..5000, so 9999 turns 60000 into 55000 and -3 changes nothing. A
  // clock shorter than the overhead counts as 0, not as 3000 - 5000 = -2000. A fixed movetime is
  // not shortened.
  const OverheadCase cases[] = {
      {"0", "go wtime 60000 btime 60000", "go wtime 60000 btime 60000"},
      {"500", "go wtime 60000 btime 60000 winc 100", "go wtime 59500 btime 60000 winc 100"},
      {"50", "go wtime 10000 btime 10000 movestogo 5", "go wtime 9950 btime 10000 movestogo 5"},
      {"9999", "go wtime 60000 btime 60000", "go wtime 55000 btime 60000"},  // at most 5000
      {"-3", "go wtime 60000 btime 60000", "go wtime 60000 btime 60000"},
      {"5000", "go wtime 3000 btime 3000", "go wtime 0 btime 3000"},
      {"1000", "go movetime 2000", "go movetime 2000"},
  };
  // White is to move, so the overhead comes off wtime only and btime is the same in both lines of
  // a case.
  handle_position_command(&root_position, "startpos");
  for (const OverheadCase& c : cases) {
    SCOPED_TRACE(std::string(c.overhead) + ": " + c.go);
    // Without this the overhead of the previous case would shorten the reference line too.
    run_command("setoption name Move Overhead value 0");
    handle_go(&root_position, c.same_as);
    // Copied because the second "go" overwrites both globals.
    const int64_t hard = hard_limit, target = target_time;
    run_command(std::string("setoption name Move Overhead value ") + c.overhead);
    handle_go(&root_position, c.go);
    EXPECT_EQ(hard_limit, hard);
    EXPECT_EQ(target_time, target);
  }
  // The cases above only compare two runs with each other; this one pins the short clock to the
  // minimum limits themselves.
  run_command("setoption name Move Overhead value 5000");
  handle_go(&root_position, "go wtime 3000 btime 3000");
  EXPECT_EQ(hard_limit, MIN_HARD_LIMIT);
  EXPECT_EQ(target_time, MIN_TARGET_TIME);
}

// "Clear Hash" empties the tables that "ucinewgame" empties, pressed with or without a value
// (GUIs send a button without one); other options ignore a line without a value.
TEST_F(Options, ClearHashEmptiesTheTables) {
  for (const char* press : {"setoption name Clear Hash", "setoption name Clear Hash value x",
                            "setoption name Clear Hash  "}) {
    SCOPED_TRACE(press);
    // Stored again on each pass, since the previous press emptied the table.
    tt_store_lower(PROBE_KEY, 0x1234, 10, 55);
    ASSERT_TRUE(table_holds_probe());
    // A line without a value must do nothing for another option, nor for "Clear", which is only
    // the beginning of the button's name.
    run_command("setoption name Hash");
    run_command("setoption name Clear");
    EXPECT_TRUE(table_holds_probe());
    run_command(press);
    EXPECT_FALSE(table_holds_probe());
  }
}

// GUIs write option names and check or combo words in their own case (Scid sends "MultiPv"):
// such lines take effect, while a name that is not an option's, in any case, and a line
// without its value still change nothing.
TEST_F(Options, NamesAndWordsMatchInAnyCase) {
  constexpr uint64_t MB = 1 << 20;
  struct Step {
    const char* line;
    int multipv;
    int64_t cpus;
    uint64_t hash_mb;
    bool chess960;
    int ponderhit;
  };
  const Step steps[] = {
      {"setoption name MultiPv value 3", 3, 2, 128, false, 2},
      {"setoption name threads value 4", 3, 4, 128, false, 2},
      {"setoption name hash value 16", 3, 4, 16, false, 2},
      {"setoption name uci_chess960 value True", 3, 4, 16, true, 2},
      {"setoption name UCI_CHESS960 value FALSE", 3, 4, 16, false, 2},
      {"setoption name move on ponderhit value ALWAYS", 3, 4, 16, false, 3},
      {"setoption name Move On Ponderhit value sometimes", 3, 4, 16, false, 2},
      // Lines that do nothing: unknown names, a word that is no value, no value at all.
      {"setoption name Multi PV value 5", 3, 4, 16, false, 2},
      {"setoption name threadss value 1", 3, 4, 16, false, 2},
      {"setoption name UCI_Chess960 value ja", 3, 4, 16, false, 2},
      {"setoption name MULTIPV", 3, 4, 16, false, 2},
      {"setoption NAME threads VALUE 1", 3, 4, 16, false, 2},
      {"setoption name HASH value 128", 3, 4, 128, false, 2},
  };
  run_command("setoption name Threads value 2");
  for (const Step& s : steps) {
    run_command(s.line);
    EXPECT_EQ(multipv_setting, s.multipv) << s.line;
    EXPECT_EQ(num_cpus, s.cpus) << s.line;
    EXPECT_EQ(tt_entries * sizeof(TransEntry), s.hash_mb * MB) << s.line;
    EXPECT_EQ(chess960_enabled, s.chess960) << s.line;
    EXPECT_EQ(ponderhit_mode, s.ponderhit) << s.line;
  }
  // The button without a value, in another case.
  tt_store_lower(PROBE_KEY, 0x1234, 10, 55);
  run_command("setoption name clear hash");
  EXPECT_FALSE(table_holds_probe());
}

TEST_F(Options, NewGameSetsUpTheInitialPosition) {
  Position* pos = &root_position;
  // Differs from the initial position in pieces, side to move, castling rights and counters, so a
  // reset that did nothing would be noticed.
  handle_position_command(pos, "fen 4k3/8/8/8/8/8/8/4K3 b - - 7 30");
  run_command("ucinewgame");
  // The board and state are copied out because the "startpos" command below rebuilds the same
  // position object.
  PieceCode board[64];
  std::memcpy(board, pos->board, sizeof board);
  PlyState state = *pos->state;
  handle_position_command(pos, "startpos");
  EXPECT_EQ(std::memcmp(board, pos->board, sizeof board), 0);
  EXPECT_EQ(state.key, pos->state->key);
  EXPECT_EQ(state.pawn_key, pos->state->pawn_key);
  EXPECT_EQ(state.material, pos->state->material);
  EXPECT_EQ(state.psq, pos->state->psq);
  // An absolute check beside the comparisons: 15 has all four castling bits set.
  EXPECT_EQ(state.castling, 15);
  // The flag must still be set after the "position" command above.
  EXPECT_TRUE(new_game_pending);
}

TEST_F(Options, RunningSearchIsLeftAndIgnoresPositionAndGo) {
  Position* pos = &root_position;
  handle_position_command(pos, "startpos");
  // The key stands for the whole position: had the "position" line been obeyed, it would differ.
  uint64_t key = pos->state->key;
  search_running = true;
  run_command("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  run_command("go depth 5");
  run_command("isready");
  EXPECT_EQ(pos->state->key, key);
  EXPECT_THROW(run_command("stop"), SearchAbort);
  EXPECT_THROW(run_command("ucinewgame"), SearchAbort);
  // The stop comes first, so the option is never applied.
  int64_t cpus = num_cpus;
  EXPECT_THROW(run_command("setoption name NumCPUs value 9"), SearchAbort);
  EXPECT_EQ(num_cpus, cpus);

  // "ponderhit" in the Never mode restarts the move's clock 10 ms ago; Always stops.
  pondering = true;
  ponderhit_mode = PONDERHIT_NEVER;
  // Read before the command, so that the new start time, the command's own clock reading less
  // 10000 microseconds, must lie between this reading and a later one, each less the same 10000.
  int64_t before = now_us();
  run_command("ponderhit");
  EXPECT_FALSE(pondering);
  EXPECT_GE(search_start_time, before - 10000);
  EXPECT_LE(search_start_time, now_us() - 10000);
  // Pondering is already cleared here, yet in the Always mode "ponderhit" still ends the running
  // search.
  ponderhit_mode = PONDERHIT_ALWAYS;
  EXPECT_THROW(run_command("ponderhit"), SearchAbort);
  // With no search running there is nothing to unwind, so "stop" must return normally.
  search_running = false;
  EXPECT_NO_THROW(run_command("stop"));
}

}  // namespace
}  // namespace tarvelo
