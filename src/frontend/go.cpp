#include "frontend/go.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frontend/notation.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "search/driver.h"
#include "search/limits.h"

namespace tarvelo {

namespace {

// Bounds of the numbers of a "go" line. Times of about twelve days, a million moves to go:
// far beyond any real game, small enough that no product in the formulas below overflows
// ((M + 2) x T' stays below 2^61).
constexpr int64_t MAX_MILLISECONDS = int64_t{1} << 30;
constexpr int64_t MAX_MOVES_TO_GO = int64_t{1} << 20;
constexpr int64_t MAX_DEPTH = 1 << 20;
constexpr int64_t MAX_NODES = int64_t{1} << 62;
constexpr int64_t MAX_MATE_MOVES = 1 << 20;

// The words of "go"; a "searchmoves" list ends at the next of them.
constexpr const char* GO_WORDS[] = {"ponder", "infinite", "wtime",   "btime", "winc",       "binc",
                                    "depth",  "movetime", "movestogo", "nodes", "mate", "searchmoves"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated word at *at (and its length), or nullptr at the end of the line.
const char* next_word(const char** at, size_t* length) {
  const char* p = *at;
  while (is_blank(*p)) ++p;
  const char* word = p;
  while (*p && !is_blank(*p)) ++p;
  *at = p;
  *length = static_cast<size_t>(p - word);
  return *length ? word : nullptr;
}

// Leading decimal digits after an optional sign, like atoi, but saturating at +-limit.
int64_t bounded_number(const char* word, size_t length, int64_t limit) {
  size_t i = 0;
  bool negative = i < length && word[i] == '-';
  if (i < length && (word[i] == '-' || word[i] == '+')) ++i;
  int64_t value = 0;
  for (; i < length && word[i] >= '0' && word[i] <= '9'; ++i)
    value = std::min(value * 10 + (word[i] - '0'), limit);
  return negative ? -value : value;
}

bool word_is(const char* word, size_t length, const char* keyword) {
  return std::strlen(keyword) == length && std::strncmp(word, keyword, length) == 0;
}

bool is_go_word(const char* word, size_t length) {
  for (const char* keyword : GO_WORDS)
    if (word_is(word, length, keyword)) return true;
  return false;
}

// The moves after "searchmoves", up to the next word of "go" (left for the caller at *at).
// Words that are no legal move of `pos`, and repeated moves, are left out.
void read_search_moves(Position* pos, const char** at) {
  size_t length;
  for (const char* before = *at; const char* word = next_word(at, &length); before = *at) {
    if (is_go_word(word, length)) {
      *at = before;
      return;
    }
    const Move m = read_legal_move(pos, word, length);
    if (m == 0 || search_limits.move_count >= MOVE_LIST_SIZE - 1) continue;
    bool listed = false;
    for (int i = 0; i < search_limits.move_count; ++i) listed |= search_limits.moves[i] == m;
    if (!listed) search_limits.moves[search_limits.move_count++] = m;
  }
}

// Sets hard_limit and the target times from the clock of the side to move. T' keeps back a
// tenth of the time or half a second, whichever is less.
void set_clock_limits(int64_t time, int64_t inc, int64_t moves, int64_t allowance) {
  int64_t t = std::max(time * 9 / 10, time - 500000);
  if (t < 0) t = 1;
  int64_t target;
  if (moves > 3) {
    target = inc + t / moves;
    hard_limit = std::min((moves + 2) * t / (3 * moves), 6 * target);
    hard_limit = std::max(hard_limit, MIN_HARD_LIMIT);
  } else if (moves > 0) {
    // Close to the time control the whole of T' may be needed for the last moves, but each
    // of them must still leave enough for the others: never more than an equal share of
    // T' less the margin, and the usual minimum only when the clock can afford it.
    target = inc + t / moves;
    hard_limit = std::max(t - SAFETY_MARGIN, int64_t{0}) / moves;
    if (hard_limit < MIN_HARD_LIMIT && time - SAFETY_MARGIN >= MIN_HARD_LIMIT)
      hard_limit = MIN_HARD_LIMIT;
  } else {
    int64_t u = t / 40;
    // With a negative increment the share u may be 0 while above it, or a divisor below may
    // come out 0 or negative; such clocks take the formulas for a large increment instead.
    int64_t target_divisor = 0, hard_divisor = 0;
    if (u > inc && u > 0) {
      target_divisor = ((48 - allowance) * t / 40 - 18 * inc) / u;
      hard_divisor = (5 * t / 40 - 3 * inc) / u;
    }
    if (target_divisor > 0 && hard_divisor > 0) {
      target = inc + t / target_divisor;
      hard_limit = t / hard_divisor;
    } else {
      target = inc + t / (30 - allowance / 2);
      hard_limit = t / 2;
    }
    if (t < 500000) {
      target = MIN_TARGET_TIME;
      hard_limit = MIN_HARD_LIMIT;
    } else if (t < 1000000 && inc < 500000) {
      target = t / 80;
      hard_limit = t / 20;
    } else if (t < 2000000 && inc < 500000) {
      hard_limit = t / 10;
    }
  }
  // Whatever the formulas say, the search leaves the margin on the clock; only a clock of
  // less than the margin plus 10 ms still gets the 10 ms minimum of the short clocks.
  hard_limit = std::min(hard_limit, std::max(time - SAFETY_MARGIN, MIN_HARD_LIMIT));
  target_time = std::max(target, MIN_TARGET_TIME);
  quarter_target_time = target_time / 4;
  three_quarter_target_time = target_time * 3 / 4;
}

}  // namespace

void handle_go(Position* pos, const char* line) {
  pondering = false;
  stop_commanded = false;
  search_limits = SearchLimits{};
  depth_limit = 255;
  hard_limit = UNLIMITED;
  last_info_time = 0;
  int64_t time[2] = {UNLIMITED, UNLIMITED};  // by colour (index: side_to_move)
  int64_t increment[2] = {0, 0};
  int64_t moves_to_go = 0;

  const char* at = line;
  size_t length;
  next_word(&at, &length);  // the command itself
  while (const char* word = next_word(&at, &length)) {
    // "ponder" is obeyed whatever the "Ponder" option says: that option only tells the
    // engine that the GUI may ponder, which the time allocation takes into account.
    if (word_is(word, length, "ponder")) {
      pondering = true;
      continue;
    }
    if (word_is(word, length, "infinite")) {
      search_limits.infinite = true;
      continue;
    }
    if (word_is(word, length, "searchmoves")) {
      read_search_moves(pos, &at);
      continue;
    }
    int64_t* millisecond_field = nullptr;  // a remaining time or an increment
    if (word_is(word, length, "wtime")) millisecond_field = &time[WHITE];
    if (word_is(word, length, "btime")) millisecond_field = &time[BLACK];
    if (word_is(word, length, "winc")) millisecond_field = &increment[WHITE];
    if (word_is(word, length, "binc")) millisecond_field = &increment[BLACK];
    bool is_depth = word_is(word, length, "depth");
    bool is_movetime = word_is(word, length, "movetime");
    bool is_movestogo = word_is(word, length, "movestogo");
    bool is_nodes = word_is(word, length, "nodes");
    bool is_mate = word_is(word, length, "mate");
    if (!millisecond_field && !is_depth && !is_movetime && !is_movestogo && !is_nodes && !is_mate)
      fatal_error("go string: %.*s\n", static_cast<int>(length), word);

    size_t value_length;
    const char* value = next_word(&at, &value_length);
    if (value == nullptr) break;  // a keyword at the end of the line without its number
    if (is_depth) {
      depth_limit = static_cast<int>(std::max(bounded_number(value, value_length, MAX_DEPTH), int64_t{1}));
    } else if (is_nodes) {
      search_limits.nodes = static_cast<uint64_t>(std::max(bounded_number(value, value_length, MAX_NODES), int64_t{1}));
    } else if (is_mate) {
      search_limits.mate = static_cast<int>(std::max(bounded_number(value, value_length, MAX_MATE_MOVES), int64_t{1}));
    } else if (is_movestogo) {
      moves_to_go = bounded_number(value, value_length, MAX_MOVES_TO_GO);
    } else {
      int64_t ms = bounded_number(value, value_length, MAX_MILLISECONDS);
      if (is_movetime) hard_limit = std::max((std::max(ms, int64_t{1}) - 10) * 1000, int64_t{0});
      else *millisecond_field = ms * 1000;
    }
  }

  int64_t allowance = 0;
  if (ponder_enabled && ponderhit_mode == PONDERHIT_ALWAYS) allowance = 8;
  if (ponder_enabled && ponderhit_mode == PONDERHIT_SOMETIMES) allowance = 6;
  target_time = quarter_target_time = three_quarter_target_time = UNLIMITED;
  const int us = pos->side_to_move;
  // A negative number of moves to go means nothing; such a clock is read as a plain one.
  if (time[us] != UNLIMITED)
    set_clock_limits(std::max(time[us] - move_overhead_ms * 1000, int64_t{0}), increment[us],
                     std::max(moves_to_go, int64_t{0}), allowance);
  analysis_mode = hard_limit == UNLIMITED;
  select_move_poll(search_limits.nodes != 0);
}

}  // namespace tarvelo
