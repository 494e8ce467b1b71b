// The shallow zero-window search: nodes with 2 to 7 half-plies left, and the in-check form
// that takes over whenever the side to move is in check at low depth. Both answer whether
// the score reaches beta and return their best score when it does not (fail-soft).
#include <algorithm>

#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "movegen/see.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/picker.h"
#include "search/score.h"
#include "search/tt.h"

namespace tarvelo {

namespace {

constexpr int LAZY_MARGIN = 150;

constexpr int HOPELESS_MARGIN = 1125;          // eval + 1125 < beta: give up at once
constexpr int STATIC_CUT_BASE = 70;            // eval - (10 * depth + 70) >= beta: cut
constexpr int TACTICAL_BASE = 50;              // eval + 8 * depth + 50 < beta: captures and checks only
constexpr int DROP_PAWNS_BASE = 75;            // beta >= eval + 32 * depth + 75
constexpr int DROP_MINORS_BASE = 400;          // ... + 400, only at depth 3 or less
constexpr int DROP_ROOKS_BASE = 600;           // ... + 600
constexpr int ATTACKED_PAWN_RAISE = 125;
constexpr int MINORS_RAISE = 300;
constexpr int ROOKS_RAISE = 200;
constexpr int GAIN_THRESHOLD_BASE = 5;         // threshold beta + 4 * depth + 5 - eval
constexpr int QUIET_PRUNING_BASE = 40;         // T = beta + 40 + 2n
constexpr int SEE_FREE_CAPTURE_DEPTH = 5;      // deeper captures skip the exchange test
constexpr int HISTORY_PENALTY_MARGIN = 50;
constexpr int EXTENSION_PHASE = 18;            // in check with this much material left: extend

// The shallow probes: a bound at least as deep as the node ends it. The in-check node is also
// called at depths of 0 and below, where it must not take an empty bound (depth 0) for one.
// The hash move is the move of the entry with the deepest lower bound (first of equals).
template <bool InCheck>
bool probe_shallow(Position* pos, int beta, int depth, Move* hash_move, int* value) {
  int hash_depth = 0;
  *hash_move = 0;
  for (const TransEntry* e : tt_entries_of(pos->state->key)) {
    int lower_depth = tt_load(e->lower_depth);
    Move m = tt_load(e->move);
    if (lower_depth >= depth && (!InCheck || lower_depth != 0)) {
      int v = tt_load(e->lower_value);
      if (v >= beta) {
        // The parent reads the refutation from the best-move slot.
        if (!InCheck) best_move_slot(pos) = m;
        *value = v;
        return true;
      }
    }
    int upper_depth = tt_load(e->upper_depth);
    if (upper_depth >= depth && (!InCheck || upper_depth != 0)) {
      int v = tt_load(e->upper_value);
      if (v < beta) {
        *value = v;
        return true;
      }
    }
    if (m != 0 && lower_depth > hash_depth) {
      hash_depth = lower_depth;
      *hash_move = m;
    }
  }
  return false;
}

template <Color Us>
bool has_pieces_besides_pawns(const Position* pos) {
  return (pieces_of<Us>(pos) & ~piece_set<Us>(pos, WHITE_PAWN) & ~piece_set<Us>(pos, WHITE_KING)) != 0;
}

constexpr bool is_hash_stage(int stage) {
  return stage == STAGE_HASH || stage == STAGE_TACTICAL_HASH || stage == STAGE_GAIN_HASH;
}

}  // namespace

template <Color Us>
int shallow_search(Position* pos, int beta, int depth) {
  constexpr Color Them = Side<Us>::them;
  int early;
  if (zero_window_entry_ends(pos, beta, &early)) return early;
  PlyState* s = pos->state;
  best_move_slot(pos) = 0;
  const int eval = s->static_eval;
  if (eval + HOPELESS_MARGIN < beta) return beta - 1;
  if (ends_with_zero(pos)) return 0;
  Move hash_move;
  int value;
  if (probe_shallow<false>(pos, beta, depth, &hash_move, &value)) return value;

  if (eval - (10 * depth + STATIC_CUT_BASE) >= beta) return eval;
  const uint64_t key = s->key;
  int best = std::min(beta - 1, eval);

  if (eval >= beta && (s->material_flags & own_pieces_flag<Us>)) {
    make_null_move(pos);
    int v = -qsearch<Them>(pos, 1 - beta, 0);
    unmake_null_move(pos);
    if (stop_requested(pos)) return 0;
    if (v >= beta) {
      tt_store_lower(key, hash_move, depth, v);
      return v;
    }
  }

  MovePicker picker;
  init_picker(&picker, STAGE_HASH, hash_move, pieces_of<Them>(pos));
  if (eval + 8 * depth + TACTICAL_BASE < beta) {
    // Too far below the bound for quiet moves: captures and checks only, and not even
    // captures that cannot close the gap; what is given up is assumed won back.
    picker.stage = STAGE_TACTICAL_HASH;
    if (beta >= eval + 32 * depth + DROP_PAWNS_BASE) {
      const Bitboard their_pawns = piece_set<Them>(pos, WHITE_PAWN);
      picker.target_mask &= ~their_pawns;
      if (attacks_of<Us>(s) & their_pawns) best += ATTACKED_PAWN_RAISE;
      if (depth <= 3 && beta >= eval + 32 * depth + DROP_MINORS_BASE) {
        picker.target_mask &= ~minor_pieces<Them>(pos);
        best += MINORS_RAISE;
        if (beta >= eval + 32 * depth + DROP_ROOKS_BASE) {
          picker.target_mask &= ~piece_set<Them>(pos, WHITE_ROOK);
          best += ROOKS_RAISE;
        }
      }
    }
  } else if (depth <= 3 && eval + 4 * depth < beta) {
    picker.stage = STAGE_GAIN_HASH;
    picker.quiet_gain_threshold = beta + 4 * depth + GAIN_THRESHOLD_BASE - eval;
  }

  const Bitboard blockers = xray_blockers_of<Us>(s);
  const bool may_prune_quiets = has_pieces_besides_pawns<Us>(pos);
  int n = 0;
  for (;;) {
    const int stage_before = picker.stage;
    MoveEntry e = next_move<Us>(pos, &picker);
    if (e == 0) break;
    const Move m = e & MOVE_MASK;
    const int from = move_from(m);

    if (beta > 0 && is_reverse_move(pos, m)) {
      ++n;
      best = std::max(best, 0);
      continue;
    }
    if (n >= depth && picker.stage == STAGE_QUIETS && (e & SPECIAL_MOVE_BITS) == 0 &&
        !(blockers & bit(from)) && may_prune_quiets &&
        eval + move_gain(pos, m) + 2 * depth < beta + QUIET_PRUNING_BASE + 2 * n) {
      ++n;
      continue;
    }
    const bool capture = pos->board[move_to(m)] != EMPTY;
    if (!(capture && (depth > SEE_FREE_CAPTURE_DEPTH || (e & GOOD_CAPTURE_MASK)))) {
      const bool exempt = (blockers & bit(from)) || pos->board[from] == Side<Us>::KING ||
                          move_kind(m) == MOVE_EN_PASSANT ||
                          (is_hash_stage(stage_before) && m == hash_move);
      if (!exempt && !see<Us>(pos, m)) {
        ++n;
        continue;
      }
    }
    const bool quiet = is_quiet_move(pos, m);

    make_move<Us>(pos, m);
    tt_prefetch(pos->state->key);
    evaluate(pos, beta - LAZY_MARGIN, beta + LAZY_MARGIN, m);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, m);
      continue;
    }
    const bool check = move_gave_check<Us>(pos);
    // The gain stage repeats checks the check stage searched already.
    if (check && picker.stage == STAGE_GAIN_QUIETS) {
      unmake_move<Us>(pos, m);
      continue;
    }
    int v;
    if (check) {
      v = -shallow_search_check<Them>(pos, 1 - beta, depth - 1);
    } else if (n >= depth && -pos->state->static_eval + 2 * depth < beta + n) {
      unmake_move<Us>(pos, m);
      ++n;
      continue;
    } else {
      v = depth <= 3 ? -qsearch<Them>(pos, 1 - beta, 0) : -shallow_search<Them>(pos, 1 - beta, depth - 2);
    }
    ++n;
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;

    if (v >= beta) {
      if (quiet) history_reward(pos, m, depth);
      tt_store_lower(key, m, depth, v);
      return v;
    }
    best = std::max(best, v);
    if (quiet && eval > beta - HISTORY_PENALTY_MARGIN) history_penalty(pos, m, depth);
  }

  // With every move generated and none to play, it is stalemate.
  if (n == 0 && picker.stage <= STAGE_TACTICAL_HASH) return 0;
  tt_store_upper(key, depth, best);
  return best;
}

template <Color Us>
int shallow_search_check(Position* pos, int beta, int depth) {
  constexpr Color Them = Side<Us>::them;
  int early;
  if (zero_window_entry_ends(pos, beta, &early)) return early;
  if (ends_with_zero(pos)) return 0;
  PlyState* s = pos->state;
  Move hash_move;
  int value;
  if (probe_shallow<true>(pos, beta, depth, &hash_move, &value)) return value;

  const uint64_t key = s->key;
  const int stored_depth = std::max(depth, 1);
  int best = pos->height - MATE;
  MoveEntry list[MOVE_LIST_SIZE];
  prepare_evasions<Us>(pos, list, hash_move, EvasionKeys::HALF_HISTORY);
  int pruned = 0;
  for (MoveEntry* p = list; *p != 0; ++p) {
    const MoveEntry e = *p;
    const Move m = e & MOVE_MASK;
    if (beta > 0 && is_reverse_move(pos, m)) {
      best = std::max(best, 0);
      continue;
    }
    if ((e & MOVE_FLAG) && beta > -MATE_REGION && m != hash_move && !see<Us>(pos, m)) {
      ++pruned;
      continue;
    }
    make_move<Us>(pos, m);
    tt_prefetch(pos->state->key);
    evaluate(pos, beta - LAZY_MARGIN, beta + LAZY_MARGIN, m);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, m);
      continue;
    }
    // With much material left the line stays sharp: extend by half a ply.
    const int extension = material_phase(pos->state->material) >= EXTENSION_PHASE ? 1 : 0;
    int v;
    if (move_gave_check<Us>(pos)) {
      v = -shallow_search_check<Them>(pos, 1 - beta, depth - 1 + extension);
    } else {
      const int d = depth - 2 + extension;
      v = d > 1 ? -shallow_search<Them>(pos, 1 - beta, d) : -qsearch<Them>(pos, 1 - beta, 0);
    }
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;
    // Two separate tests: near the mate bounds a move can reach beta without beating best.
    if (v > best) best = v;
    if (v >= beta) {
      tt_store_lower(key, m, stored_depth, v);
      return v;
    }
  }

  // Evasions were skipped: the side may well not be mated.
  if (pruned > 0 && best < -MATE_REGION) best = beta - 1;
  tt_store_upper(key, stored_depth, best);
  return best;
}

template int shallow_search<WHITE>(Position*, int, int);
template int shallow_search<BLACK>(Position*, int, int);
template int shallow_search_check<WHITE>(Position*, int, int);
template int shallow_search_check<BLACK>(Position*, int, int);

}  // namespace tarvelo
