// The principal-variation search: nodes on the expected best line, searched with an open
// window. They never prune or reduce; they extend more freely than the zero-window nodes, run
// internal iterative deepening with a widened window, test the hash move for being singular,
// and store exact scores (which also feed the printed principal variation).
#include <algorithm>
#include <atomic>

#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "frontend/settings.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/picker.h"
#include "search/score.h"
#include "search/tt.h"
#include "smp/split.h"

namespace tarvelo {

namespace {

constexpr int IID_MIN_DEPTH = 6;
constexpr int IID_TWO_STEP_DEPTH = 10;  // from here IID searches at depth - 8 first
constexpr int IID_STALE_DEPTH = 8;      // a hash move this much shallower is re-examined
constexpr int SINGULAR_MIN_DEPTH = 16;
constexpr int SINGULAR_PROBE_REDUCTION = 10;
constexpr int SINGULAR_MAX_REDUCTION = 12;
constexpr int SPLIT_MIN_DEPTH = 14;
constexpr int HIGH_PHASE = 18;  // evasions in positions with this much material are extended
constexpr int HISTORY_PENALTY_MARGIN = 50;

struct ProbeResult {
  Move hash_move = 0;
  int table_depth = 0;  // the deepest bound of any matching entry
  bool cut = false;
  int value = 0;
};

// Only an exact entry deep enough can end a PV node (not in analysis, where the search should
// show its own line). Every matching entry contributes to the hash move and the table depth.
ProbeResult probe(Position* pos, int depth) {
  ProbeResult r;
  int hash_depth = -1;
  for (TransEntry* e : tt_entries_of(pos->state->key)) {
    int lower_depth = tt_load(e->lower_depth);
    int upper_depth = tt_load(e->upper_depth);
    Move m = tt_load(e->move);
    if (m != 0 && lower_depth > hash_depth) {
      hash_depth = lower_depth;
      r.hash_move = m;
      best_move_slot(pos) = m;
    }
    int entry_depth = std::max(lower_depth, upper_depth);
    r.table_depth = std::max(r.table_depth, entry_depth);
    if ((tt_load(e->flags) & TT_EXACT) && entry_depth >= depth) {
      tt_touch(e);
      if (!analysis_mode) {
        r.cut = true;
        r.value = lower_depth >= upper_depth ? tt_load(e->lower_value) : tt_load(e->upper_value);
        return r;
      }
    }
  }
  return r;
}

template <Color Us>
int exclusion_probe(Position* pos, int bound, int depth, Move excluded, bool in_check) {
  return in_check ? exclusion_search_check<Us>(pos, bound, depth, excluded)
                  : exclusion_search<Us>(pos, bound, depth, excluded);
}

// Extension of a move just made, in half-plies: a passed pawn close to promotion gets a full
// ply; a capture, a check, an evasion with much material left or a passed pawn on its way get
// half a ply.
template <Color Us>
int move_extension(const Position* pos, Move m, bool gives_check, bool in_check) {
  using S = Side<Us>;
  const int to = move_to(m);
  const PlyState* s = pos->state;
  const int rank = S::relative_rank(to);
  if (rank >= 5 && is_passed_pawn_move<Us>(pos, to)) return 2;
  if (s->captured != EMPTY || gives_check) return 1;
  if (in_check && material_phase(s->material) >= HIGH_PHASE) return 1;
  if (rank >= 3 && is_passed_pawn_move<Us>(pos, to)) return 1;
  return 0;
}

// The zero-window test of a later move: can it beat alpha?
template <Color Them>
int zero_window_child(Position* pos, int bound, int depth, bool gives_check) {
  if (depth <= 7)
    return gives_check ? shallow_search_check<Them>(pos, bound, depth) : shallow_search<Them>(pos, bound, depth);
  return gives_check ? cut_search_check<Them>(pos, bound, depth) : cut_search<Them>(pos, bound, depth);
}

}  // namespace

template <Color Us>
int pv_search(Position* pos, int alpha, int beta, int depth, bool in_check) {
  constexpr Color Them = Side<Us>::them;
  // 1. Entry: bounds, stack guard, the quiescence horizon, draws.
  int early;
  if (open_window_entry_ends(pos, alpha, beta, &early)) return early;
  if (depth <= 1)
    return in_check ? pv_qsearch_check<Us>(pos, alpha, beta, 1) : pv_qsearch<Us>(pos, alpha, beta, 1);
  if (stop_requested(pos)) return 0;
  PlyState* const s = pos->state;
  if (s->rule50 >= 100 || is_repetition(pos)) return 0;

  // 2. Probe.
  best_move_slot(pos) = 0;
  ProbeResult table = probe(pos, depth);
  if (table.cut) return table.value;
  Move hash_move = table.hash_move;

  // 3. No null move at a PV node.
  // 4. Internal iterative deepening, also when the table's move comes from a much shallower
  // search. The window is widened so that a move close to alpha still counts as found.
  if ((hash_move == 0 && depth >= IID_MIN_DEPTH) ||
      (hash_move != 0 && depth >= IID_TWO_STEP_DEPTH && depth > table.table_depth + IID_STALE_DEPTH)) {
    const int low = alpha - depth, high = beta + depth;
    bool go_deeper = true;
    if (depth >= IID_TWO_STEP_DEPTH) {
      int v = pv_search<Us>(pos, low, high, depth - 8, in_check);
      if (stop_requested(pos)) return 0;
      go_deeper = v > low;
      if (go_deeper) hash_move = best_move_slot(pos);
    }
    if (go_deeper) {
      int v = pv_search<Us>(pos, low, high, depth - 4, in_check);
      if (stop_requested(pos)) return 0;
      if (v > low) hash_move = best_move_slot(pos);
    }
  }

  // 5. Move picker; in check the evasions, whose count gives the hash move's extension.
  MovePicker picker;
  init_picker(&picker, STAGE_HASH, hash_move, pieces_of<Them>(pos));
  // The node's own extension, for the hash move only: a forced or nearly forced evasion, or a
  // singular hash move.
  int x = 0;
  if (in_check) {
    int evasions = prepare_evasions<Us>(pos, picker.moves, hash_move, EvasionKeys::PV_LIST);
    picker.stage = STAGE_LIST;
    picker.index = 0;
    x = evasions <= 1 ? 2 : evasions == 2 ? 1 : 0;
  }

  // 6. Singular test of the hash move.
  if (depth >= SINGULAR_MIN_DEPTH && hash_move != 0 && x < 2 && move_is_pseudo_legal<Us>(pos, hash_move)) {
    make_move<Us>(pos, hash_move);
    tt_prefetch(pos->state->key);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, hash_move);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, hash_move);
    } else {
      bool gives_check = move_gave_check<Us>(pos);
      int v = -pv_search<Them>(pos, -beta, -alpha, depth - SINGULAR_PROBE_REDUCTION, gives_check);
      unmake_move<Us>(pos, hash_move);
      if (stop_requested(pos)) return 0;
      const int half = depth / 2;
      const int reduced = depth - std::min(half, SINGULAR_MAX_REDUCTION);
      if (exclusion_probe<Us>(pos, v - half, reduced, hash_move, in_check) < v - half) {
        if (stop_requested(pos)) return 0;
        x = 1;
        if (exclusion_probe<Us>(pos, v - depth, reduced, hash_move, in_check) < v - depth) x = 2;
      }
      if (stop_requested(pos)) return 0;
    }
  }

  int best = NO_SCORE;
  Move best_move = 0;
  bool offered_split = false;
  for (;;) {
    // 7. Split offer, once the first move has been searched.
    if (smp_enabled && idle_thread_count.load(std::memory_order_relaxed) > 0 && !in_check &&
        depth >= SPLIT_MIN_DEPTH && !offered_split && best != NO_SCORE) {
      offered_split = true;
      int result = 0;
      bool split = smp_split(pos, &picker, depth, beta, alpha, SPLIT_PV, &result);
      if (stop_requested(pos)) return 0;
      if (split) {
        if (result > alpha || best_move == 0) return result;
        best_move_slot(pos) = best_move;
        if (is_quiet_move(pos, best_move)) history_reward(pos, best_move, depth);
        tt_store_exact(pos, best_move, depth, result);
        return result;
      }
    }

    // 8. Next move (a PV node prunes none).
    MoveEntry entry = next_move<Us>(pos, &picker);
    if (entry == 0) break;
    const Move m = entry & MOVE_MASK;
    if (alpha > 0 && is_reverse_move(pos, m)) {
      best = std::max(best, 0);
      continue;
    }
    // 9. Make the move; its extension.
    const bool quiet = is_quiet_move(pos, m);
    make_move<Us>(pos, m);
    tt_prefetch(pos->state->key);
    evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, m);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, m);
      continue;
    }
    const bool gives_check = move_gave_check<Us>(pos);
    const int e = move_extension<Us>(pos, m, gives_check, in_check);
    if (m != hash_move) x = 0;
    const int d = depth - 2 + std::max(e, x);

    // 10. Search: the hash move with the open window, the others first with a zero window
    // and again with the open one when they beat alpha (no reductions).
    int v;
    if (m == hash_move || d <= 1) {
      v = -pv_search<Them>(pos, -beta, -alpha, d, gives_check);
    } else {
      v = -zero_window_child<Them>(pos, -alpha, d, gives_check);
      if (v > alpha) v = -pv_search<Them>(pos, -beta, -alpha, d, gives_check);
    }
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;

    // 11. Result: a move beating alpha is stored as a lower bound, one reaching beta ends the node.
    if (v <= alpha && quiet && s->static_eval > alpha - HISTORY_PENALTY_MARGIN)
      history_penalty(pos, m, depth);
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        best_move = m;
        tt_store_lower(s->key, m, depth, v);
        if (v >= beta) {
          if (quiet) history_reward(pos, m, depth);
          return v;
        }
      }
    }
  }

  // 12. Store: exact with the best move, else an upper bound.
  best_move_slot(pos) = best_move;
  if (best == NO_SCORE) return in_check ? pos->height - MATE : 0;
  if (best_move != 0) {
    if (is_quiet_move(pos, best_move)) history_reward(pos, best_move, depth);
    tt_store_exact(pos, best_move, depth, best);
    return best;
  }
  tt_store_upper(s->key, depth, best);
  return best;
}

template int pv_search<WHITE>(Position*, int, int, int, bool);
template int pv_search<BLACK>(Position*, int, int, int, bool);

}  // namespace tarvelo
