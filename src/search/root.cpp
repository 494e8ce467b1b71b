// The root of the search. The root moves live in one list that is built once per search and
// re-sorted by score after every pass, so that each iteration starts with the best move of
// the last one and tries the others in the order of their last results.
#include "search/root.h"

#include "board/geometry.h"
#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "frontend/notation.h"
#include "frontend/output.h"
#include "frontend/time_control.h"
#include "movegen/generate.h"
#include "platform/clock.h"
#include "search/driver.h"
#include "search/multipv.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/score.h"

namespace tarvelo {

MoveEntry root_moves[MOVE_LIST_SIZE];

namespace {

constexpr int SCORE_OFFSET = 32768;  // scores are kept in the upper half as score + 32768

// Piece values of the initial root order (most valuable victim, least valuable attacker).
constexpr uint32_t ORDER_VALUE[8] = {0, 1, 3, 0, 3, 3, 5, 9};
constexpr uint32_t CAPTURE_BASE = 0xFF000000u;
constexpr uint32_t HASH_MOVE_KEY = 0xFFFF0000u;

// The lines "info currmove" appear in analysis, or once a long search is well under way.
constexpr int CURRMOVE_MIN_DEPTH = 24;
constexpr int64_t CURRMOVE_MIN_TIME = 4000000;
constexpr int PROGRESS_MIN_DEPTH = 8;   // "info depth" from the fifth ply on
constexpr int REPORT_MIN_DEPTH = 10;    // a new best move is reported from here on
constexpr int FAIL_LOW_MARGIN = 25;

template <Color Them>
int zero_window_child(Position* pos, int bound, int depth, bool gives_check, bool shallow) {
  if (shallow)
    return gives_check ? shallow_search_check<Them>(pos, bound, depth) : shallow_search<Them>(pos, bound, depth);
  return gives_check ? cut_search_check<Them>(pos, bound, depth) : cut_search<Them>(pos, bound, depth);
}

// A root move after the first: a zero-window test against alpha, and only when it beats alpha
// the re-searches. Returns the move's score, or alpha when it does not beat alpha.
template <Color Us>
int search_later_move(Position* pos, int alpha, int beta, int new_depth, bool gives_check) {
  constexpr Color Them = Side<Us>::them;
  int v;
  if (new_depth >= 16 && analysis_mode) {
    // In analysis a move is tested at increasing depths, so that a refutation is found cheaply.
    int d = new_depth - 12;
    for (;;) {
      v = -pv_search<Them>(pos, -alpha - 1, -alpha, d, gives_check);
      if (d == new_depth || v <= alpha) break;
      d += 4;
    }
    if (d == new_depth) {
      root_unstable = true;
      easy_move = false;
      if (v <= alpha) return alpha;
      v = -pv_search<Them>(pos, -beta, -alpha, new_depth, gives_check);
      return v > alpha ? v : alpha;
    }
    v = -zero_window_child<Them>(pos, -alpha, new_depth, gives_check, false);
  } else {
    v = -zero_window_child<Them>(pos, -alpha, new_depth, gives_check, new_depth <= 7);
  }
  if (v <= alpha) return alpha;
  // The move threatens to replace the best one: verify with a zero window, then open it.
  root_unstable = true;
  easy_move = false;
  v = -pv_search<Them>(pos, -alpha - 1, -alpha, new_depth, gives_check);
  if (v > alpha) v = -pv_search<Them>(pos, -beta, -alpha, new_depth, gives_check);
  return v > alpha ? v : alpha;
}

}  // namespace

template <Color Us>
int root_extension(const Position* pos, Move m, bool gives_check) {
  if (pos->state->captured != EMPTY || gives_check) return 1;
  const int to = move_to(m);
  if (Side<Us>::relative_rank(to) < 3) return 0;
  // A promotion is a pawn move too, and nothing can stop a pawn that has arrived.
  const bool pawn_move = pos->board[to] == Side<Us>::PAWN || move_kind(m) >= MOVE_PROMO_KNIGHT;
  const Bitboard* span = Us == WHITE ? passed_mask_white : passed_mask_black;
  return pawn_move && (span[to] & piece_set<Side<Us>::them>(pos, WHITE_PAWN)) == 0 ? 1 : 0;
}

template <Color Us>
bool generate_root_moves(Position* pos) {
  constexpr Color Them = Side<Us>::them;
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  bool in_check = (attacks_of<Them>(pos->state) & bit(king_square_of<Us>(pos))) != 0;
  if (in_check) {
    generate_evasions<Us>(pos, root_moves, ~Bitboard{0});
  } else {
    MoveEntry* end = generate_captures<Us>(pos, root_moves, pieces_of<Them>(pos));
    generate_quiet_moves<Us>(pos, end);
  }
  return in_check;
}

template <Color Us>
bool root_move_is_legal(Position* pos, Move m) {
  make_move<Us>(pos, m);
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  const bool legal = !left_own_king_attacked<Us>(pos);
  unmake_move<Us>(pos, m);
  return legal;
}

template <Color Us>
int filter_and_order_root_moves(Position* pos, Move hash_move) {
  int count = 0;
  for (MoveEntry* p = root_moves; *p != 0; ++p) {
    Move m = *p & MOVE_MASK;
    if (root_move_is_legal<Us>(pos, m)) root_moves[count++] = m;
  }
  root_moves[count] = 0;

  for (int i = 0; i < count; ++i) {
    MoveEntry e = root_moves[i];
    PieceCode victim = pos->board[move_to(e)];
    if (victim != EMPTY) {
      PieceCode mover = pos->board[move_from(e)];
      e |= CAPTURE_BASE + (ORDER_VALUE[piece_kind(victim)] << 20) - (ORDER_VALUE[piece_kind(mover)] << 16);
    }
    // A capture already carries its key and is not marked again.
    if (hash_move != 0 && e == hash_move) e |= HASH_MOVE_KEY;
    root_moves[i] = e;
  }
  // Insertion sort, descending by the whole entry.
  for (int i = 1; i < count; ++i) {
    MoveEntry e = root_moves[i];
    int j = i;
    for (; j > 0 && root_moves[j - 1] < e; --j) root_moves[j] = root_moves[j - 1];
    root_moves[j] = e;
  }
  return count;
}

int keep_listed_root_moves(const Move* listed, int n) {
  int count = 0;
  for (MoveEntry* p = root_moves; *p != 0; ++p) {
    bool kept = false;
    for (int i = 0; i < n; ++i) kept |= (*p & MOVE_MASK) == listed[i];
    if (kept) root_moves[count++] = *p;
  }
  root_moves[count] = 0;
  return count;
}

template <Color Us>
int root_move_loop(Position* pos, int alpha, int beta, int depth) {
  return root_line_loop<Us>(pos, 0, alpha, beta, depth);
}

template <Color Us>
int root_line_loop(Position* pos, int first, int alpha, int beta, int depth) {
  constexpr Color Them = Side<Us>::them;
  beta = beta < ROOT_LIMIT ? beta : ROOT_LIMIT;
  alpha = alpha > -ROOT_LIMIT ? alpha : -ROOT_LIMIT;
  const int alpha0 = alpha;
  // Only the first line owns the result globals, the reports and the time-control flags.
  const bool first_line = first == 0;
  if (depth > PROGRESS_MIN_DEPTH && !search_silent) print_line("info depth %d\n", depth / 2);

  MoveEntry* const moves = root_moves + first;
  int count = 0;
  for (MoveEntry* p = moves; *p != 0; ++p, ++count) *p &= MOVE_MASK;

  int best = NO_SCORE;
  for (int i = 0; i < count; ++i) {
    const Move m = moves[i] & MOVE_MASK;
    make_move<Us>(pos, m);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, m);
    const bool gives_check = move_gave_check<Us>(pos);
    const int new_depth = depth - 2 + root_extension<Us>(pos, m, gives_check);

    if (!search_silent &&
        ((depth >= CURRMOVE_MIN_DEPTH && now_us() - search_start_time > CURRMOVE_MIN_TIME) || analysis_mode)) {
      char text[8];
      print_line("info currmove %s currmovenumber %d\n", move_to_text(m, text), first + i + 1);
    }

    int v;
    if (best == NO_SCORE || depth <= 2)
      v = -pv_search<Them>(pos, -beta, -alpha, new_depth, gives_check);
    else
      v = search_later_move<Us>(pos, alpha, beta, new_depth, gives_check);
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;

    const int recorded = v > alpha ? v : alpha0;
    moves[i] = m | (static_cast<uint32_t>(recorded + SCORE_OFFSET) << 16);

    if (v > best) {
      best = v;
      if (v > alpha && first_line) {
        root_best_move = m;
        root_depth = depth;
        root_score = v;
        // With several lines the lines are reported together once the iteration has them all.
        if (new_depth > REPORT_MIN_DEPTH && !search_silent && search_line_count == 1) {
          int64_t elapsed = now_us() - search_start_time;
          if (v < beta)
            report_pv(pos, elapsed, alpha0, v, beta);
          else
            report_pv(pos, elapsed, alpha0, beta, alpha);
        }
        root_fail_low = v < prev_iteration_score - FAIL_LOW_MARGIN;
        if (root_fail_low) easy_move = false;
      }
    }
    if (v > alpha) {
      alpha = v;
    } else if (i == 0 && first_line) {
      root_fail_low = true;
      easy_move = false;
    }
    if (v >= beta) break;
  }

  // Stable sort by score (the upper half only), so that equal scores keep their order.
  for (int i = count - 2; i >= 0; --i) {
    MoveEntry e = moves[i];
    int j = i;
    for (; j + 1 < count && (moves[j + 1] >> 16) > (e >> 16); ++j) moves[j] = moves[j + 1];
    moves[j] = e;
  }
  if (first_line) root_depth = depth;
  return best;
}

template int root_extension<WHITE>(const Position*, Move, bool);
template int root_extension<BLACK>(const Position*, Move, bool);
template bool generate_root_moves<WHITE>(Position*);
template bool generate_root_moves<BLACK>(Position*);
template bool root_move_is_legal<WHITE>(Position*, Move);
template bool root_move_is_legal<BLACK>(Position*, Move);
template int filter_and_order_root_moves<WHITE>(Position*, Move);
template int filter_and_order_root_moves<BLACK>(Position*, Move);
template int root_move_loop<WHITE>(Position*, int, int, int);
template int root_move_loop<BLACK>(Position*, int, int, int);
template int root_line_loop<WHITE>(Position*, int, int, int, int);
template int root_line_loop<BLACK>(Position*, int, int, int, int);

}  // namespace tarvelo
