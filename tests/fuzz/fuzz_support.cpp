/*
 * Runs the engine inside the fuzzing process and judges how each run ended. start_engine puts
 * memory files under standard input and output and installs throw_exit, so that an engine exit
 * becomes a ProcessExit that unwinds to run_guarded. Around the guarded call begin_capture empties
 * the output file and end_capture reads it back; exit_message then takes the closing header and
 * line out of that text for the two exit checks. start_engine has to come first, because
 * reset_engine compares the tables with the sizes recorded there. A failed check ends in fail,
 * which aborts.
 */
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/consistency.h"
#include "eval/pawn.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/uci.h"
#include "platform/input.h"
#include "platform/process.h"
#include "search/tt.h"
#include "smp/threads.h"


namespace tarvelo::fuzz {

namespace {

// Small tables keep the per-input clear of "ucinewgame" and of the reset cheap.
constexpr int FUZZ_HASH_MB = 4;
constexpr int FUZZ_PAWN_HASH_MB = 1;
// Entry counts of the two tables as start_engine allocated them; reset_engine reallocates a table
// only when its count differs from these.
uint64_t fuzz_tt_entries = 0;
uint64_t fuzz_pawn_entries = 0;

[[noreturn]] void throw_exit(int status) {
  // Like a "stop": the workers park before the main thread leaves the search frames.
  if (alive_count.load(std::memory_order_relaxed) > 1) stop_workers();
  throw ProcessExit{status};
}

int memory_file(const char* name) {
  int fd = memfd_create(name, 0);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return fd;
}

// The first newline must also be the last character: "moves? e2e9\n" passes, "a\nb\n" does not. A
// lone newline passes too and gives an empty line.
bool ends_with_one_line(const std::string& rest) {
  return !rest.empty() && rest.back() == '\n' && rest.find('\n') == rest.size() - 1;
}

bool starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The texts of the position errors, after "errore posizionale: ".
constexpr const char* POSITION_TEXTS[] = {
    "re bianco != 1",      "re nero != 1",         "donna bianca > 9",    "donna nera > 9",
    "torre bianco > 10",   "torre nero > 10",      "chiaro bianco > 9",   "chiaro nero > 9",
    "scuro bianco > 9",    "scuro nero > 9",       "alfiere bianco > 10", "alfiere nero > 10",
    "cavallo bianco > 10", "cavallo nero > 10",    "pedone bianco > 8",   "pedone nero > 8",
    "pezzo bianco > 16",   "pezzo nero > 16",      "pedone traversa prima o ottava",
    "arrocco illegale",    "bianco cattura re",    "nero catture re",
};

// The message line of an exit (without its newline) and its header; empty header when the
// output does not end with a header and exactly one line after it.
struct ExitMessage {
  std::string header;
  std::string line;
};
// Takes the last occurrence of each header and keeps the one nearest the end, so ordinary output
// before the message does not matter. An output ending in "*** ERRORE ***\nmoves? e2e9\n" gives
// that header, newline included, and the line "moves? e2e9".
ExitMessage exit_message(const std::string& output) {
  static constexpr const char* HEADERS[] = {"*** FEN ERR ***\n", "*** ERRORE ***\n"};
  ExitMessage best;
  size_t best_at = std::string::npos;
  for (const char* h : HEADERS) {
    size_t at = output.rfind(h);
    if (at == std::string::npos || (best_at != std::string::npos && at < best_at)) continue;
    std::string rest = output.substr(at + std::strlen(h));
    if (!ends_with_one_line(rest)) continue;
    best_at = at;
    best.header = h;
    best.line = rest.substr(0, rest.size() - 1);
  }
  return best;
}

}  // namespace

// Writes to stderr because standard output is the captured memory file once start_engine has run.
void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

void start_engine() {
  // Standard input and output become memory files: the input of each run is written to the
  // first, the engine's answers are read back from the second.
  int in = memory_file("fuzz-stdin");
  int out = memory_file("fuzz-stdout");
  // Text still buffered must reach the old standard output before dup2 redirects the descriptor,
  // or it would land in the memory file.
  std::fflush(stdout);
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) {
    std::perror("dup2");
    std::abort();
  }
  close(in);
  close(out);
  set_exit_handler(throw_exit);
  initialize_engine();
  tt_allocate(FUZZ_HASH_MB);
  pawn_table_allocate(FUZZ_PAWN_HASH_MB);
  fuzz_tt_entries = tt_entries;
  fuzz_pawn_entries = pawn_table_entries;
}

// Puts back the globals an input may have changed. Workers are stopped before the settings and
// tables change, and new_game comes last, when both tables have their proper size. A target that
// wants Chess960 has to switch it on after this call.
void reset_engine() {
  if (alive_count.load(std::memory_order_relaxed) > 1) stop_workers();
  search_running = false;
  pondering = false;
  ponder_enabled = false;
  ponderhit_mode = PONDERHIT_SOMETIMES;
  smp_enabled = true;
  num_cpus = 1;
  chess960_enabled = false;
  if (tt_entries != fuzz_tt_entries) tt_allocate(FUZZ_HASH_MB);
  if (pawn_table_entries != fuzz_pawn_entries) pawn_table_allocate(FUZZ_PAWN_HASH_MB);
  new_game(&root_position);
}

void begin_capture() {
  std::fflush(stdout);
  // Truncating does not move the file offset; without the seek the next write would start at the
  // old offset and leave a run of NUL bytes before it.
  if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) std::abort();
}

std::string end_capture() {
  // The flush moves buffered text into the file first, so that fstat gives the full size; pread
  // then reads from offset 0 without moving the write offset.
  std::fflush(stdout);
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) std::abort();
  std::string text(static_cast<size_t>(st.st_size), '\0');
  if (!text.empty() && pread(STDOUT_FILENO, text.data(), text.size(), 0) != st.st_size) std::abort();
  return text;
}

void set_standard_input(const uint8_t* data, size_t size) {
  // pwrite fills the file from offset 0 but leaves the offset where earlier reads put it, hence
  // the seek before the reader is set up again.
  if (ftruncate(STDIN_FILENO, 0) != 0) std::abort();
  if (size > 0 && pwrite(STDIN_FILENO, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  if (lseek(STDIN_FILENO, 0, SEEK_SET) != 0) std::abort();
  line_reader_init(stdin_reader(), STDIN_FILENO);
}

// A message counts only under its own header and with its bit set in `allowed`. FEN, move and go
// lines are matched by prefix, while a position line must equal one of POSITION_TEXTS in full.
void check_exit_message(const Outcome& outcome, unsigned allowed) {
  if (outcome.status != 1) fail("an exit with a status other than 1", outcome.output);
  ExitMessage m = exit_message(outcome.output);
  bool known = false;
  if (m.header == "*** FEN ERR ***\n") {
    known = (allowed & FEN_MESSAGE) && starts(m.line, "FEN ");
  } else if (m.header == "*** ERRORE ***\n") {
    if ((allowed & MOVE_MESSAGE) && starts(m.line, "moves? ")) known = true;
    if ((allowed & GO_MESSAGE) && starts(m.line, "go string: ")) known = true;
    if ((allowed & POSITION_MESSAGE) && starts(m.line, "errore posizionale: ")) {
      for (const char* text : POSITION_TEXTS)
        if (m.line == std::string("errore posizionale: ") + text) known = true;
    }
  }
  if (!known) fail("status 1 without one of the expected messages", outcome.output);
}

void check_exit_line(const Outcome& outcome, const std::string& expected_line) {
  if (outcome.status != 1) fail("an exit with a status other than 1", outcome.output);
  ExitMessage m = exit_message(outcome.output);
  if (m.header != "*** ERRORE ***\n" || m.line != expected_line)
    fail(("expected the message \"" + expected_line + "\"").c_str(), outcome.output);
}

void check_position(const Position* pos, const char* where) {
  std::string problem = position_inconsistency(pos);
  if (!problem.empty()) fail(where, problem + "\n" + board_text(pos));
}

}  // namespace tarvelo::fuzz
