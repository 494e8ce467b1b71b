#include "frontend/uci.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "eval/evaluate.h"
#include "eval/gain.h"
#include "eval/pawn.h"
#include "frontend/fen.h"
#include "frontend/go.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/process.h"
#include "search/abort.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/multipv.h"
#include "search/strength.h"
#include "search/tt.h"
#include "smp/threads.h"

namespace tarvelo {

namespace {

constexpr int HASH_MIN_MB = 4;
constexpr int HASH_MAX_MB = 16384;
constexpr int PAWN_HASH_MAX_MB = 1024;
constexpr int64_t MOVE_OVERHEAD_MAX_MS = 5000;

bool starts_with(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}
bool equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Option names and the words of check and combo values are matched in any letter case:
// GUIs write them as they like ("MultiPv", "threads", "True").
bool same_word(const char* a, const char* b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != 0 && lower(*a) == lower(*b); ++a, ++b) {
  }
  return lower(*a) == lower(*b);
}

// Leading decimal digits like atoi (blanks and a sign allowed first), but saturating instead
// of overflowing, so that absurd values land outside every option's range.
int64_t leading_integer(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > (int64_t{1} << 40)) value = int64_t{1} << 40;
  }
  return negative ? -value : value;
}

// What a new game empties: the transposition, evaluation, pawn and gain tables, the history.
void clear_learned_tables() {
  tt_clear();
  eval_cache_clear();
  history_reset();
  gain_table_clear();
  pawn_table_clear();
}

void set_flag_from_words(bool* flag, const char* value, const char* const* on,
                         const char* const* off) {
  for (; *on; ++on)
    if (same_word(value, *on)) *flag = true;
  for (; *off; ++off)
    if (same_word(value, *off)) *flag = false;
}

// The words of a check option's two values.
const char* const CHECK_ON[] = {"true", nullptr};
const char* const CHECK_OFF[] = {"false", nullptr};

// The number leading `value`, clamped to low..high.
int64_t clamped_integer(const char* value, int64_t low, int64_t high) {
  return std::clamp(leading_integer(value), low, high);
}

void apply_option(const char* name, const char* value) {
  if (same_word(name, "Ponder")) {
    static const char* const on[] = {"true", "yes", "1", nullptr};
    static const char* const off[] = {"false", "no", "0", nullptr};
    set_flag_from_words(&ponder_enabled, value, on, off);
  }
  if (same_word(name, "Move on Ponderhit")) {
    if (same_word(value, "Never")) ponderhit_mode = PONDERHIT_NEVER;
    if (same_word(value, "Sometimes")) ponderhit_mode = PONDERHIT_SOMETIMES;
    if (same_word(value, "Always")) ponderhit_mode = PONDERHIT_ALWAYS;
  }
  if (same_word(name, "Pawn Hash")) {
    int64_t mb = leading_integer(value);
    // No table of less than a megabyte exists, so such values are ignored like bad "Hash"
    // values; a failed allocation keeps the old table.
    if (mb >= 1) pawn_table_allocate(static_cast<int>(mb > PAWN_HASH_MAX_MB ? PAWN_HASH_MAX_MB : mb));
  }
  // "Threads" is the name most GUIs and bots use for the same setting.
  if (same_word(name, "NumCPUs") || same_word(name, "Threads")) num_cpus = clamped_integer(value, 1, MAX_THREADS);
  if (same_word(name, "Move Overhead")) move_overhead_ms = clamped_integer(value, 0, MOVE_OVERHEAD_MAX_MS);
  if (same_word(name, "Clear Hash")) clear_learned_tables();
  if (same_word(name, "MultiPV")) multipv_setting = static_cast<int>(clamped_integer(value, 1, MAX_MULTIPV));
  if (same_word(name, "UCI_LimitStrength")) set_flag_from_words(&strength_limited, value, CHECK_ON, CHECK_OFF);
  if (same_word(name, "UCI_Elo"))
    strength_elo = static_cast<int>(clamped_integer(value, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO));
  if (same_word(name, "MultiProcessing")) set_flag_from_words(&smp_enabled, value, CHECK_ON, CHECK_OFF);
  if (same_word(name, "UCI_Chess960")) set_flag_from_words(&chess960_enabled, value, CHECK_ON, CHECK_OFF);
  if (same_word(name, "Hash")) {
    int64_t mb = leading_integer(value);
    if (mb >= HASH_MIN_MB && mb <= HASH_MAX_MB) tt_allocate(static_cast<int>(mb));
  }
}

// A line from the GUI that ends the running search: its answer is not held back.
void end_search_by_command() {
  stop_commanded = true;
  stop_search();
}

void place_initial_pieces(Position* pos) {
  static constexpr PieceCode white_back_rank[8] = {
      WHITE_ROOK, WHITE_KNIGHT,       WHITE_DARK_BISHOP, WHITE_QUEEN,
      WHITE_KING, WHITE_LIGHT_BISHOP, WHITE_KNIGHT,      WHITE_ROOK};
  static constexpr PieceCode black_back_rank[8] = {
      BLACK_ROOK, BLACK_KNIGHT,      BLACK_LIGHT_BISHOP, BLACK_QUEEN,
      BLACK_KING, BLACK_DARK_BISHOP, BLACK_KNIGHT,       BLACK_ROOK};
  for (int file = 0; file < 8; ++file) {
    pos->board[make_square(file, 0)] = white_back_rank[file];
    pos->board[make_square(file, 1)] = WHITE_PAWN;
    pos->board[make_square(file, 6)] = BLACK_PAWN;
    pos->board[make_square(file, 7)] = black_back_rank[file];
  }
}

}  // namespace

void read_and_execute_line(Position* pos) {
  char line[MAX_LINE_LENGTH + 1];
  if (!line_reader_read(stdin_reader(), line)) {
    // A script that pipes its commands in ends its input right after the last "go": the
    // running search ends as at "stop" and answers, and the next read, after the bestmove
    // line, ends the process.
    if (search_running) end_search_by_command();
    exit_process(0);
  }
  execute_command(pos, line);
}

void execute_command(Position* pos, char* line) {
  if (starts_with(line, "setoption")) {
    end_search_by_command();
    apply_setoption(line);
  } else if (equals(line, "ponderhit")) {
    pondering = false;
    if (ponderhit_mode == PONDERHIT_ALWAYS) end_search_by_command();
    if (ponderhit_mode == PONDERHIT_NEVER) search_start_time = now_us() - 10000;
  } else if (equals(line, "uci")) {
    send_uci_identification();
  } else if (equals(line, "quit")) {
    exit_process(0);
  } else if (equals(line, "stop")) {
    end_search_by_command();
  } else if (equals(line, "isready")) {
    print_line("readyok\n");
  } else if (equals(line, "ucinewgame")) {
    end_search_by_command();
    new_game(&root_position);
  } else if (starts_with(line, "position")) {
    // The position being searched must not change under the search; the line is dropped.
    if (search_running) return;
    handle_position_command(&root_position, line[8] == 0 ? line + 8 : line + 9);
  } else if (starts_with(line, "go")) {
    // A search is already running on this position: the line is dropped.
    if (search_running) return;
    handle_go(pos, line);
    if (position_valid) run_search(&root_position);
  }
}

void apply_setoption(char* line) {
  char* name = std::strstr(line, "name ");
  char* value = std::strstr(line, "value ");
  if (name != nullptr && value == nullptr) {
    // GUIs press a button without a value: only a button is set by such a line.
    char* end = name + std::strlen(name);
    while (end > name + 5 && (end[-1] == ' ' || end[-1] == '\t')) *--end = 0;
    if (same_word(name + 5, "Clear Hash")) apply_option(name + 5, "");
    return;
  }
  if (name == nullptr || value == nullptr || name > value) return;
  value[-1] = 0;  // ends the name just before "value "
  apply_option(name + 5, value + 6);
}

void send_uci_identification() {
  print_line("id name Tarvelo %s\n", TARVELO_VERSION);
  print_line("id author %s\n", TARVELO_AUTHOR);
  print_line("%s\n", TARVELO_ID_LINE_1);
  print_line("%s\n", TARVELO_ID_LINE_2);
  print_line("option name Hash type spin default 128 min 4 max 16384\n");
  print_line("option name Pawn Hash type spin min 1 max 1024 default 2\n");
  print_line("option name MultiProcessing type check default true\n");
  print_line("option name NumCPUs type spin min 1 max %d default %d\n", MAX_THREADS,
             static_cast<int>(num_cpus));
  print_line("option name Threads type spin default %d min 1 max %d\n", static_cast<int>(num_cpus), MAX_THREADS);
  print_line("option name Ponder type check default false\n");
  print_line(
      "option name Move on Ponderhit type combo var Never var Sometimes var Always default "
      "Sometimes\n");
  print_line("option name Move Overhead type spin default 0 min 0 max %d\n", static_cast<int>(MOVE_OVERHEAD_MAX_MS));
  print_line("option name Clear Hash type button\n");
  print_line("option name UCI_Chess960 type check default false\n");
  print_line("option name MultiPV type spin default 1 min 1 max %d\n", MAX_MULTIPV);
  print_line("option name UCI_LimitStrength type check default false\n");
  print_line("option name UCI_Elo type spin default %d min %d max %d\n", MAX_STRENGTH_ELO, MIN_STRENGTH_ELO,
             MAX_STRENGTH_ELO);
  print_line("uciok\n");
}

void new_game(Position* pos) {
  std::memset(pos->board, 0, sizeof pos->board);
  std::memset(static_cast<void*>(pos->state_stack), 0, CLEARED_PLY_STATES * sizeof(PlyState));
  pos->side_to_move = WHITE;
  pos->state = pos->state_stack;
  pos->height = 0;
  pos->state->castling = WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO;
  set_standard_castling_rules(&pos->castling_rules);
  pos->state->ep_square = 0;
  pos->state->rule50 = 0;
  // The search driver's memory of the previous search: no hash-move shortcut into a new game.
  prev_search_depth = 1000;
  hash_shortcut_allowed = false;
  new_game_pending = true;
  place_initial_pieces(pos);
  pos->key_count = 0;
  init_position(pos);
  clear_learned_tables();
}

void stop_search() {
  if (smp_enabled) stop_workers();
  if (search_running) throw SearchAbort{};
}

}  // namespace tarvelo
