#include "search/driver.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "frontend/notation.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "platform/clock.h"
#include "search/abort.h"
#include "search/limits.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/multipv.h"
#include "search/root.h"
#include "search/score.h"
#include "search/strength.h"
#include "search/tt.h"
#include "smp/threads.h"

namespace tarvelo {

Move root_best_move = 0;
int root_score = 0;
int root_depth = 0;
Move ponder_move = 0;
int prev_iteration_score = -ROOT_LIMIT;
int prev_search_depth = 1000;
bool hash_shortcut_allowed = false;
bool analysis_mode = false;
bool root_fail_low = false;
bool root_unstable = false;
bool easy_move = false;
bool search_silent = false;
int64_t cpu_clock_start = 0;
void (*answer_hold)(Position* pos) = nullptr;

namespace {

constexpr int MAX_SEARCH_DEPTH = 250;  // half-plies: 125 iterations
constexpr int ASPIRATION_MIN_DEPTH = 14;
constexpr int ASPIRATION_DELTA = 8;
constexpr uint32_t EASY_MOVE_LEAD = 0xC80000;  // a lead of 200 in the score half of the keys
constexpr int MATE_SHOWN = 28976;              // scores beyond this are printed as mates
constexpr int SHORTCUT_MIN_DEPTH = 18;
constexpr int SHORTCUT_DEPTH_SLACK = 6;
constexpr int SHORTCUT_MARGIN = 50;
constexpr int MAX_PV_MOVES = 250;

// The deepest iteration of the running search, in half-plies.
int iteration_limit = MAX_SEARCH_DEPTH;
// The first move of the line that set ponder_move: a later line starting with another move
// must not keep a reply that belongs to a different position.
Move ponder_line_move = 0;

// The key history is rebuilt from the stack of game positions; in analysis only positions
// that occurred twice already count for repetitions, and the root carries no last move.
void prepare_root(Position* pos) {
  PlyState* stack = pos->state_stack;
  const int64_t current = pos->state - stack;
  for (int64_t i = 0; i <= current; ++i) pos->key_history[i] = stack[i].key;
  pos->key_count = current;
  if (analysis_mode) {
    for (int64_t i = 0; i < current; ++i) {
      bool repeated = false;
      for (int64_t j = i + 2; j < current; j += 2)
        if (stack[j].key == stack[i].key) repeated = true;
      if (!repeated) pos->key_history[i] = 0;
    }
    for (int64_t i = 1; i <= current; ++i) stack[i].move = 0;
  }
  // The root moves to entry 1 with an empty record below it; the search's killers start at 0.
  PlyState root = *pos->state;
  std::memset(static_cast<void*>(stack), 0, CLEARED_PLY_STATES * sizeof(PlyState));
  stack[1] = root;
  pos->state = stack + 1;
  pos->height = 0;
}

// The keys of the game's positions up to the root, kept before prepare_root (which blanks
// some in analysis) for the game end that the printed variation stops at.
uint64_t game_keys[STATE_STACK_SIZE];
int64_t game_key_count = 0;

void remember_game_keys(const Position* pos) {
  game_key_count = pos->state - pos->state_stack + 1;
  for (int64_t i = 0; i < game_key_count; ++i) game_keys[i] = pos->state_stack[i].key;
}

// Whether the move of the variation just made on `pos` ends the game: the position's third
// occurrence, counting the game's positions and the variation's before it (line_keys[1..],
// line_keys[0] being the root), or the fifty-move rule.
bool variation_move_ends_game(const Position* pos, const uint64_t* line_keys, int line_count) {
  if (pos->state->rule50 >= 100) return true;
  const uint64_t key = pos->state->key;
  int seen = 0;
  for (int64_t i = 0; i < game_key_count; ++i) seen += game_keys[i] == key;
  for (int i = 1; i < line_count; ++i) seen += line_keys[i] == key;
  return seen >= 2;
}

// Takes back the moves (null moves too) that an interrupted search left made on `pos`.
void take_back_moves(Position* pos) {
  while (pos->state > pos->state_stack + 1) {
    Move m = pos->state->move;
    if (m == 0)
      unmake_null_move(pos);
    else if (pos->side_to_move == WHITE)
      unmake_move<BLACK>(pos, m);
    else
      unmake_move<WHITE>(pos, m);
  }
}

// Steps shared by the normal and the silent search before the root search is entered.
void start_search(Position* pos) {
  new_game_pending = false;
  search_start_time = now_us();
  cpu_clock_start = process_cpu_ms();
  root_score = 0;
  root_depth = 0;
  ponder_move = 0;
  ponder_line_move = 0;
  root_best_move = 0;
  poll_counter = poll_counter_start;
  root_position.nodes.store(0, std::memory_order_relaxed);
  pos->nodes.store(0, std::memory_order_relaxed);
  prepare_root(pos);
  tt_new_search();
  prev_iteration_score = -ROOT_LIMIT;
  easy_move = false;
  begin_line_search();
  begin_strength_search();
}

// Each iteration counts its own selective depth.
void clear_deepest_height(Position* pos) {
  if (smp_enabled && !search_silent)
    smp_clear_deepest_height();
  else
    pos->deepest_height.store(0, std::memory_order_relaxed);
}

void search_side_to_move(Position* pos) {
  if (pos->side_to_move == WHITE)
    search_root<WHITE>(pos);
  else
    search_root<BLACK>(pos);
}

// The table's exact result for the root, if it is deep enough and clearly better than every
// other move, is played without a search. The move is played as the answer, so it must be
// legal, not only possible: a colliding or torn entry may hold any move.
template <Color Us>
bool try_hash_shortcut(Position* pos, bool in_check, Move* deepest_move) {
  Move exact_move = 0;
  int exact_score = 0, exact_depth = 0, deepest = -1;
  bool have_exact = false;
  // The last exact entry of the key counts, and the move of its deepest lower bound.
  for (const TransEntry* e : tt_entries_of(pos->state->key)) {
    if (tt_load(e->flags) & TT_EXACT) {
      have_exact = true;
      exact_move = tt_load(e->move);
      exact_score = tt_load(e->upper_value);
      exact_depth = tt_load(e->lower_depth);
    }
    Move m = tt_load(e->move);
    if (m != 0 && tt_load(e->lower_depth) > deepest) {
      deepest = tt_load(e->lower_depth);
      *deepest_move = m;
    }
  }
  bool usable = have_exact && exact_depth >= prev_search_depth - SHORTCUT_DEPTH_SLACK &&
                exact_move != 0 && exact_move == *deepest_move && hash_shortcut_allowed &&
                prev_search_depth >= SHORTCUT_MIN_DEPTH && move_is_pseudo_legal<Us>(pos, exact_move) &&
                exact_score >= -(MATE_REGION - 1) && exact_score <= MATE_REGION - 1 &&
                !analysis_mode && !pondering && search_limits.move_count == 0 && shortcuts_allowed() &&
                root_move_is_legal<Us>(pos, exact_move);
  if (usable) {
    root_score = exact_score;
    root_best_move = exact_move;
    root_depth = exact_depth;
    hash_shortcut_allowed = false;
    const int bound = exact_score - SHORTCUT_MARGIN;
    const int depth = prev_search_depth - SHORTCUT_DEPTH_SLACK;
    int v = in_check ? exclusion_search_check<Us>(pos, bound, depth, exact_move)
                     : exclusion_search<Us>(pos, bound, depth, exact_move);
    if (v < bound) return true;
  }
  hash_shortcut_allowed = true;
  return false;
}

void append_move(char*& at, Move m) {
  char text[8];
  move_to_text(m, text);
  size_t n = std::strlen(text);
  std::memcpy(at, text, n);
  at += n;
  *at++ = ' ';
}

// Plays the principal variation that starts with `first` out on `pos` into `line` and takes
// it back. The moves come from the PvTable (exact results with their full keys) or else from
// the transposition table; a table move is shown only when it is possible in the position it
// is played from. The text ends with a move that ends the game, but the walk goes on as far
// as before: it evaluates every position (the evaluation cache and the gain table keep what
// it saw) and, for the line of root_best_move only, sets the ponder move.
void extract_pv(Position* pos, Move first, char* line) {
  char* at = line;
  if (first == 0) append_move(at, 0);
  const bool sets_ponder = first == root_best_move;
  if (sets_ponder && root_best_move != ponder_line_move) ponder_move = 0;
  if (sets_ponder) ponder_line_move = root_best_move;
  uint64_t seen[MAX_PV_MOVES + 1];
  int seen_count = 0;
  seen[seen_count++] = pos->state->key;
  PlyState* const root_state = pos->state;
  int moves_in_line = 0;
  char* game_end = nullptr;  // the end of the text at the move that ends the game
  Move m = first;
  while (m != 0) {
    make_move_silent(pos, m);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, m);
    // A stale or colliding table entry may hold a move that leaves the mover's king attacked.
    bool illegal = pos->side_to_move == WHITE ? left_own_king_attacked<BLACK>(pos)
                                              : left_own_king_attacked<WHITE>(pos);
    if (illegal) {
      if (pos->side_to_move == WHITE)
        unmake_move<BLACK>(pos, m);
      else
        unmake_move<WHITE>(pos, m);
      break;
    }
    append_move(at, m);
    if (++moves_in_line == 2 && sets_ponder) ponder_move = m;
    if (game_end == nullptr && variation_move_ends_game(pos, seen, seen_count)) game_end = at;
    const uint64_t key = pos->state->key;
    bool repeated = false;
    for (int i = 0; i < seen_count; ++i)
      if (seen[i] == key) repeated = true;
    if (repeated) break;
    seen[seen_count++] = key;

    Move next = 0;
    const PvEntry* pv = pv_find(key);
    if (pv != nullptr && tt_load(pv->move) != 0) {
      next = tt_load(pv->move);
    } else {
      for (const TransEntry* e : tt_entries_of(key)) {  // the key's first entry
        next = tt_load(e->move);
        break;
      }
    }
    if (next == 0 || moves_in_line >= MAX_PV_MOVES) break;
    bool pseudo_legal = pos->side_to_move == WHITE ? move_is_pseudo_legal<WHITE>(pos, next)
                                                    : move_is_pseudo_legal<BLACK>(pos, next);
    if (!pseudo_legal) break;
    m = next;
  }
  // Every move appended ends with a space, which the last one gives back; a root move that
  // proved impossible leaves the line empty.
  if (game_end != nullptr) at = game_end;
  *(at > line ? at - 1 : at) = 0;
  while (pos->state > root_state) {
    Move made = pos->state->move;
    if (pos->side_to_move == WHITE)
      unmake_move<BLACK>(pos, made);
    else
      unmake_move<WHITE>(pos, made);
  }
}

}  // namespace

template <Color Us>
void search_root(Position* pos) {
  clear_deepest_height(pos);
  const bool in_check = generate_root_moves<Us>(pos);
  Move deepest_move = 0;
  if (try_hash_shortcut<Us>(pos, in_check, &deepest_move)) return;
  int count = filter_and_order_root_moves<Us>(pos, deepest_move);
  if (search_limits.move_count != 0) count = keep_listed_root_moves(search_limits.moves, search_limits.move_count);
  if (count == 0) {
    root_best_move = 0;
    root_depth = 0;
    root_score = in_check ? -ROOT_LIMIT : 0;
    return;
  }
  // A search stopped before its first move has been searched must still answer with a legal
  // move, not "NULL" (a GUI takes that for an illegal move and scores the game lost): the
  // first of the ordered list, which the first iteration searches first anyway.
  root_best_move = root_moves[0] & MOVE_MASK;

  for (int depth = 2; depth <= iteration_limit; depth += 2) {
    root_fail_low = false;
    root_unstable = false;
    clear_deepest_height(pos);
    search_iteration_line<Us>(pos, 0, depth, &root_score);
    if (search_line_count > 1) search_further_lines<Us>(pos, depth);
    if (depth == 2)
      easy_move = shortcuts_allowed() && (root_moves[1] == 0 || root_moves[0] - root_moves[1] >= EASY_MOVE_LEAD);
    prev_iteration_score = root_score;
    poll_input_and_time(pos, depth / 2);
  }
}

template <Color Us>
int search_iteration_line(Position* pos, int first, int depth, int* score) {
  if (depth < ASPIRATION_MIN_DEPTH || *score > MATE_REGION || *score < -MATE_REGION)
    return root_line_loop<Us>(pos, first, -ROOT_LIMIT, ROOT_LIMIT, depth);
  AspirationWindow window{*score - ASPIRATION_DELTA, *score + ASPIRATION_DELTA, ASPIRATION_DELTA};
  if (window.alpha < -MATE_REGION) window.alpha = -ROOT_LIMIT;
  if (window.beta > MATE_REGION) window.beta = ROOT_LIMIT;
  for (;;) {
    int v = root_line_loop<Us>(pos, first, window.alpha, window.beta, depth);
    if (v > window.alpha && v < window.beta) return v;
    if (v <= window.alpha ? window.alpha == -ROOT_LIMIT : window.beta == ROOT_LIMIT) return v;
    *score = widen_aspiration_window(&window, v);
  }
}

int widen_aspiration_window(AspirationWindow* w, int v) {
  // Without the limits a lost position's run of fail lows took alpha below -30000, and a
  // search stopped in the next pass reported that bound as a mate for the losing side.
  int kept;
  if (v <= w->alpha) {
    w->alpha -= w->delta;
    if (w->alpha < -MATE_REGION) w->alpha = -ROOT_LIMIT;
    kept = w->alpha > -ROOT_LIMIT ? w->alpha : v;
  } else {
    w->beta += w->delta;
    if (w->beta > MATE_REGION) w->beta = ROOT_LIMIT;
    kept = w->beta < ROOT_LIMIT ? w->beta : v;
  }
  w->delta += w->delta / 2;
  return kept;
}

template void search_root<WHITE>(Position*);
template void search_root<BLACK>(Position*);
template int search_iteration_line<WHITE>(Position*, int, int, int*);
template int search_iteration_line<BLACK>(Position*, int, int, int*);

void run_search(Position* pos) {
  remember_game_keys(pos);
  start_search(pos);
  search_running = true;
  iteration_limit = MAX_SEARCH_DEPTH;
  // With "MultiProcessing" the search runs on thread 0's first slot Position, a copy of the
  // root prepared by the thread start; `pos` itself then stays untouched.
  Position* search_pos = smp_enabled ? smp_start_search(pos) : pos;
  try {
    search_side_to_move(search_pos);
  } catch (const SearchAbort&) {
    // A stop: the result globals hold the best move found so far.
  }
  if (answer_hold != nullptr) answer_hold(search_pos);
  search_running = false;
  prev_search_depth = root_depth;
  if (search_pos == pos) take_back_moves(pos);
  if (search_line_count == 1 && !strength_in_play)
    report_pv(pos, now_us() - search_start_time, -REPORT_WINDOW, root_score, REPORT_WINDOW);
  else
    report_search_end(pos, now_us() - search_start_time);
  if (search_pos != pos) smp_end_search();
  report_bestmove(pos);
}

void search_fixed_depth(Position* pos, int plies) {
  start_search(pos);
  iteration_limit = 2 * (plies < 1 ? 1 : plies > MAX_SEARCH_DEPTH / 2 ? MAX_SEARCH_DEPTH / 2 : plies);
  search_silent = true;
  search_side_to_move(pos);
  search_silent = false;
  iteration_limit = MAX_SEARCH_DEPTH;
  prev_search_depth = root_depth;
  take_back_moves(pos);
  if (strength_in_play) play_limited_strength_move();
}

bool root_mate_within(int moves) { return root_score >= ROOT_LIMIT - (2 * moves - 1); }

uint64_t search_node_count() {
  // With "MultiProcessing" the search runs on the slot Positions of the search threads.
  if (smp_enabled) return smp_node_count();
  return root_position.nodes.load(std::memory_order_relaxed);
}

int search_deepest_height() {
  if (smp_enabled) return smp_deepest_height();
  return root_position.deepest_height.load(std::memory_order_relaxed);
}

char* format_score(int alpha, int score, int beta, char* out) {
  // An exact score has no bound word: the line goes on with "pv".
  const char* bound = score <= alpha ? " upperbound" : score >= beta ? " lowerbound" : "";
  if (score > MATE_SHOWN)
    std::snprintf(out, 32, "mate %d%s", (MATE + 1 - score) / 2, bound);
  else if (score < -MATE_SHOWN)
    std::snprintf(out, 32, "mate %d%s", (-MATE - score) / 2, bound);
  else
    std::snprintf(out, 32, "cp %d%s", score, bound);
  return out;
}

void report_pv(Position* pos, int64_t elapsed, int alpha, int score, int beta) {
  report_line(pos, elapsed, root_best_move, root_depth, 0, alpha, score, beta);
}

void report_line(Position* pos, int64_t elapsed, Move first, int depth, int multipv, int alpha, int score,
                 int beta) {
  const uint64_t nodes = search_node_count();
  const uint64_t ms = static_cast<uint64_t>(elapsed) / 1000;
  const uint64_t rate = ms == 0 ? 0 : nodes / ms;
  char line[MAX_PV_MOVES * 6 + 8];
  extract_pv(pos, first, line);
  char score_text[32];
  char multipv_text[24] = "";
  if (multipv > 0) std::snprintf(multipv_text, sizeof multipv_text, " multipv %d", multipv);
  const int seldepth = std::max(depth / 2, search_deepest_height());
  print_line("info depth %d seldepth %d%s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64
             " hashfull %d score %s pv %s\n",
             depth / 2, seldepth, multipv_text, ms, nodes, rate * 1000, tt_hashfull(),
             format_score(alpha, score, beta, score_text), line);
}

void report_bestmove(Position*) {
  char best[8], ponder[8];
  if (root_best_move == 0)
    print_line("bestmove NULL\n");
  else
    print_line("bestmove %s ponder %s\n", move_to_text(root_best_move, best), move_to_text(ponder_move, ponder));
}

}  // namespace tarvelo
