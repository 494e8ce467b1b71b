// Quiescence search: captures, promotions and, in its first plies, checks below the horizon,
// so that no score is taken in the middle of an exchange. Four routines per side: zero window
// and open window, each with a form for the side to move in check. The quiescence depth is a
// ply counter of its own (0 on entry from the zero-window nodes, 1 from the PV search).
#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "movegen/see.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/picker.h"
#include "search/score.h"
#include "search/tt.h"

namespace tarvelo {

namespace {

constexpr int LAZY_MARGIN = 150;

constexpr int STAND_PAT_BONUS = 5;
constexpr int IN_CHECK_BONUS = 10;
// A side this far below the bound cannot get there by taking a pawn / a minor / a rook.
constexpr int DROP_PAWNS_MARGIN = 160;
constexpr int DROP_MINORS_MARGIN = 500;
constexpr int DROP_ROOKS_MARGIN = 800;
constexpr int ATTACKED_PAWN_RAISE = 160;  // best = eval + 165 once pawn targets are dropped
constexpr int IN_CHECK_DROP_PAWNS_MARGIN = 200;
constexpr int IN_CHECK_PAWN_RAISE = 200;  // best = eval + 210
constexpr int IN_CHECK_DROP_MINORS_MARGIN = 500;
constexpr int EVASION_GAIN_MARGIN = 25;
constexpr int PV_GAIN_WINDOW = 150;

constexpr uint32_t HASH_CAPTURE_KEY = 0xFFFF0000u;
constexpr uint32_t HASH_EVASION_KEY = 0xFFF00000u;
constexpr uint32_t ENTRY_LOW_HALF = 0xFFFFu;

// The quiet checks are worth a look only while the side is not too far below the bound; the
// margin shrinks with every quiescence ply.
constexpr bool checks_worth_trying(int eval, int bound, int depth, int shift_base) {
  return eval >= bound - (12 << (depth + shift_base)) - 100;
}

// The quiescence probes: a bound of any stored depth outside the window ends the node, and
// so does an exact score in the open window (the zero window is beta - 1, beta). The hash
// move is the move of the entry with the deepest lower bound (first of equals).
template <bool OpenWindow>
bool probe_quiescence(const Position* pos, int alpha, int beta, Move* hash_move, int* value) {
  int hash_depth = 0;
  *hash_move = 0;
  for (const TransEntry* e : tt_entries_of(pos->state->key)) {
    if (OpenWindow && (tt_load(e->flags) & TT_EXACT)) {
      *value = tt_load(e->lower_value);
      return true;
    }
    int lower_depth = tt_load(e->lower_depth);
    if (lower_depth != 0) {
      int v = tt_load(e->lower_value);
      if (v >= beta) {
        *value = v;
        return true;
      }
    }
    if (tt_load(e->upper_depth) != 0) {
      int v = tt_load(e->upper_value);
      if (v <= alpha) {
        *value = v;
        return true;
      }
    }
    Move m = tt_load(e->move);
    if (m != 0 && lower_depth > hash_depth) {
      hash_depth = lower_depth;
      *hash_move = m;
    }
  }
  return false;
}

// The hash move, when the generator produced it, is tried first.
void promote_hash_entry(MoveEntry* list, Move hash_move, uint32_t key_bits, bool keep_low_half) {
  if (hash_move == 0) return;
  for (MoveEntry* p = list; *p != 0; ++p) {
    if ((*p & MOVE_MASK) == hash_move) {
      *p = keep_low_half ? (*p & ENTRY_LOW_HALF) | key_bits : *p | key_bits;
      return;
    }
  }
}

// The start of both in-check nodes, below the bound (beta of the zero window, alpha of the
// open one): the evasions worth searching, sorted keys set and the hash move's raised, and the
// score to start from. Near the bound every evasion counts and having none is mate. Far below
// it only capturing evasions can help, and not even the capture of a pawn, then of a minor
// piece, when it cannot close the gap; the score starts at what is assumed to be won back.
// More than one evasion costs the children a ply. Returns the children's depth.
template <Color Us>
int prepare_evasions_below(Position* pos, int bound, Move hash_move, int depth, MoveEntry* list, int* best) {
  constexpr Color Them = Side<Us>::them;
  const int eval = pos->state->static_eval;
  Bitboard targets = ~Bitboard{0};
  *best = pos->height - MATE;
  if (eval + IN_CHECK_BONUS < bound) {
    targets = pieces_of<Them>(pos);
    *best = eval + IN_CHECK_BONUS;
    if (eval + IN_CHECK_BONUS < bound - IN_CHECK_DROP_PAWNS_MARGIN) {
      targets &= ~piece_set<Them>(pos, WHITE_PAWN);
      *best = eval + IN_CHECK_BONUS + IN_CHECK_PAWN_RAISE;
      if (eval + IN_CHECK_BONUS + IN_CHECK_PAWN_RAISE < bound - IN_CHECK_DROP_MINORS_MARGIN)
        targets &= ~minor_pieces<Them>(pos);
    }
  }
  const MoveEntry* end = generate_evasions<Us>(pos, list, targets);
  promote_hash_entry(list, hash_move, HASH_EVASION_KEY, false);
  return end - list >= 2 ? depth - 1 : depth;
}

// The result of an open-window node: exact with the move that raised alpha, else an upper bound.
inline void store_open_window_result(const Position* pos, Move best_move, int best) {
  if (best_move != 0)
    tt_store_exact(pos, best_move, 1, best);
  else
    tt_store_upper(pos->state->key, 1, best);
}

// Makes the move, evaluates, and searches the reply with the zero-window routine the check
// state calls for (or the in-check one when `always_check`). False when the move was illegal.
template <Color Us>
bool zero_window_reply(Position* pos, Move m, int beta, int child_depth, bool always_check,
                       int* value) {
  constexpr Color Them = Side<Us>::them;
  make_move<Us>(pos, m);
  tt_prefetch(pos->state->key);
  evaluate(pos, beta - LAZY_MARGIN, beta + LAZY_MARGIN, m);
  if (left_own_king_attacked<Us>(pos)) {
    unmake_move<Us>(pos, m);
    return false;
  }
  *value = always_check || move_gave_check<Us>(pos) ? -qsearch_check<Them>(pos, 1 - beta, child_depth)
                                                    : -qsearch<Them>(pos, 1 - beta, child_depth);
  unmake_move<Us>(pos, m);
  return true;
}

// The same for the open window; PV positions are always evaluated in full.
template <Color Us>
bool pv_reply(Position* pos, Move m, int alpha, int beta, int child_depth, bool always_check,
              int* value) {
  constexpr Color Them = Side<Us>::them;
  make_move<Us>(pos, m);
  tt_prefetch(pos->state->key);
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, m);
  if (left_own_king_attacked<Us>(pos)) {
    unmake_move<Us>(pos, m);
    return false;
  }
  *value = always_check || move_gave_check<Us>(pos)
               ? -pv_qsearch_check<Them>(pos, -beta, -alpha, child_depth)
               : -pv_qsearch<Them>(pos, -beta, -alpha, child_depth);
  unmake_move<Us>(pos, m);
  return true;
}

}  // namespace

template <Color Us>
int qsearch(Position* pos, int beta, int depth) {
  constexpr Color Them = Side<Us>::them;
  int early;
  if (zero_window_entry_ends(pos, beta, &early)) return early;
  if (ends_with_zero(pos)) return 0;
  PlyState* s = pos->state;
  Move hash_move;
  int value;
  if (probe_quiescence<false>(pos, beta - 1, beta, &hash_move, &value)) return value;

  const uint64_t key = s->key;
  const int eval = s->static_eval;
  int best = eval + STAND_PAT_BONUS;
  if (best >= beta) return best;

  Bitboard targets = pieces_of<Them>(pos);
  if (best < beta - DROP_PAWNS_MARGIN) {
    targets &= ~piece_set<Them>(pos, WHITE_PAWN);
    if (best < beta - DROP_MINORS_MARGIN) {
      targets &= ~minor_pieces<Them>(pos);
      if (best < beta - DROP_ROOKS_MARGIN) targets &= ~piece_set<Them>(pos, WHITE_ROOK);
    }
    // An attacked pawn is still there for the taking by a quiet line.
    if (attacks_of<Us>(s) & piece_set<Them>(pos, WHITE_PAWN))
      best = eval + STAND_PAT_BONUS + ATTACKED_PAWN_RAISE;
  }

  MoveEntry list[MOVE_LIST_SIZE];
  generate_captures<Us>(pos, list, targets);
  promote_hash_entry(list, hash_move, HASH_CAPTURE_KEY, true);
  const Bitboard blockers = xray_blockers_of<Us>(s);
  for (uint32_t i = 0;; ++i) {
    MoveEntry e = select_best(list, i);
    if (e == 0) break;
    Move m = e & MOVE_MASK;
    // A losing capture is still worth it when the capturing piece uncovers a check.
    if (!(e & GOOD_CAPTURE_MASK) && m != hash_move && !(blockers & bit(move_from(m))) &&
        !see<Us>(pos, e))
      continue;
    int v;
    if (!zero_window_reply<Us>(pos, m, beta, depth - 1, false, &v)) continue;
    if (stop_requested(pos)) return 0;
    if (v > best) {
      best = v;
      if (v >= beta) {
        tt_store_lower(key, m, 1, v);
        return v;
      }
    }
  }

  if (depth >= -1 && checks_worth_trying(eval, beta, depth, 4)) {
    generate_quiet_checks<Us>(pos, list, targets);
    for (MoveEntry* p = list; *p != 0; ++p) {
      Move m = *p & MOVE_MASK;
      int v;
      if (!zero_window_reply<Us>(pos, m, beta, depth - 1, true, &v)) continue;
      if (stop_requested(pos)) return 0;
      if (v > best) {
        best = v;
        if (v >= beta) {
          tt_store_lower(key, m, 1, v);
          return v;
        }
      }
    }
  }

  tt_store_upper(key, 1, best);
  return best;
}

template <Color Us>
int qsearch_check(Position* pos, int beta, int depth) {
  int early;
  if (zero_window_entry_ends(pos, beta, &early)) return early;
  if (ends_with_zero(pos)) return 0;
  PlyState* s = pos->state;
  Move hash_move;
  int value;
  if (probe_quiescence<false>(pos, beta - 1, beta, &hash_move, &value)) return value;

  const uint64_t key = s->key;
  const int eval = s->static_eval;
  MoveEntry list[MOVE_LIST_SIZE];
  int best;
  depth = prepare_evasions_below<Us>(pos, beta, hash_move, depth, list, &best);

  const bool may_prune = beta > -MATE_REGION;
  const bool quiet_evasions_prunable = may_prune && (s->material_flags & own_pieces_flag<Us>);
  int pruned = 0;
  for (uint32_t i = 0;; ++i) {
    MoveEntry e = select_best(list, i);
    if (e == 0) break;
    Move m = e & MOVE_MASK;
    if (m != hash_move) {
      if ((e & MOVE_FLAG) && may_prune && !see<Us>(pos, e)) {
        ++pruned;
        continue;
      }
      if (quiet_evasions_prunable && pos->board[move_to(m)] == EMPTY &&
          move_kind(m) != MOVE_EN_PASSANT && !is_promotion(m) &&
          eval + move_gain(pos, m) < beta + EVASION_GAIN_MARGIN) {
        ++pruned;
        continue;
      }
    }
    int v;
    if (!zero_window_reply<Us>(pos, m, beta, depth, false, &v)) continue;
    if (stop_requested(pos)) return 0;
    if (v > best) {
      best = v;
      if (v >= beta) {
        tt_store_lower(key, m, 1, v);
        return v;
      }
    }
  }

  // Evasions were skipped: the side may well not be mated.
  if (pruned > 0 && best < -MATE_REGION) best = beta - 1;
  tt_store_upper(key, 1, best);
  return best;
}

template <Color Us>
int pv_qsearch(Position* pos, int alpha, int beta, int depth) {
  constexpr Color Them = Side<Us>::them;
  if (ends_with_zero(pos)) return 0;
  int early;
  if (open_window_entry_ends(pos, alpha, beta, &early)) return early;
  PlyState* s = pos->state;
  Move hash_move;
  int value;
  if (probe_quiescence<true>(pos, alpha, beta, &hash_move, &value)) return value;

  const int eval = s->static_eval;
  const uint64_t key = s->key;
  int best = eval + STAND_PAT_BONUS;
  if (best >= beta) return best;
  Bitboard targets = pieces_of<Them>(pos);
  if (best > alpha) {
    alpha = best;
  } else if (best < alpha - DROP_PAWNS_MARGIN) {
    targets &= ~piece_set<Them>(pos, WHITE_PAWN);
    if (best < alpha - DROP_MINORS_MARGIN) targets &= ~minor_pieces<Them>(pos);
    if (best < alpha - DROP_ROOKS_MARGIN) targets &= ~piece_set<Them>(pos, WHITE_ROOK);
    best = eval + STAND_PAT_BONUS + ATTACKED_PAWN_RAISE;
  }

  Move best_move = 0;
  // One step of the move loops below: false when the move failed high and the node is done
  // (the result is in `value`).
  auto try_move = [&](Move m, int child_depth, bool always_check) {
    int v;
    if (!pv_reply<Us>(pos, m, alpha, beta, child_depth, always_check, &v)) return true;
    if (stop_requested(pos)) {
      value = 0;
      return false;
    }
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        best_move = m;
      }
      if (v >= beta) {
        tt_store_lower(key, m, 1, v);
        value = v;
        return false;
      }
    }
    return true;
  };

  MoveEntry list[MOVE_LIST_SIZE];
  MoveEntry losing[MOVE_LIST_SIZE];
  int losing_count = 0;
  generate_captures<Us>(pos, list, targets);
  promote_hash_entry(list, hash_move, HASH_CAPTURE_KEY, true);
  for (uint32_t i = 0;; ++i) {
    MoveEntry e = select_best(list, i);
    if (e == 0) break;
    Move m = e & MOVE_MASK;
    if (!(e & GOOD_CAPTURE_MASK) && m != hash_move && !see<Us>(pos, e)) {
      losing[losing_count++] = m;
      continue;
    }
    if (!try_move(m, depth - 1, false)) return value;
  }
  if (depth > 0)
    for (int i = 0; i < losing_count; ++i)
      if (!try_move(static_cast<Move>(losing[i]), depth - 1, false)) return value;

  if (depth >= -2 && checks_worth_trying(eval, alpha, depth, 5)) {
    generate_quiet_checks<Us>(pos, list, targets);
    for (MoveEntry* p = list; *p != 0; ++p)
      if (!try_move(*p & MOVE_MASK, depth - 1, true)) return value;
  }

  // Quiet moves that have been gaining enough to lift the score above alpha.
  if (depth >= 0 && alpha <= eval + PV_GAIN_WINDOW) {
    generate_gain_moves<Us>(pos, list, alpha - eval);
    for (MoveEntry* p = list; *p != 0; ++p) {
      Move m = *p & MOVE_MASK;
      make_move<Us>(pos, m);
      tt_prefetch(pos->state->key);
      evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, m);
      if (left_own_king_attacked<Us>(pos) || move_gave_check<Us>(pos) ||
          -pos->state->static_eval < alpha) {
        unmake_move<Us>(pos, m);
        continue;
      }
      int v = -pv_qsearch<Them>(pos, -beta, -alpha, 0);
      unmake_move<Us>(pos, m);
      if (stop_requested(pos)) return 0;
      if (v > best) {
        best = v;
        if (v > alpha) {
          alpha = v;
          best_move = m;
          tt_store_lower(key, m, 1, v);
          if (v >= beta) return v;
        }
      }
    }
  }

  store_open_window_result(pos, best_move, best);
  return best;
}

template <Color Us>
int pv_qsearch_check(Position* pos, int alpha, int beta, int depth) {
  if (ends_with_zero(pos)) return 0;
  int early;
  if (open_window_entry_ends(pos, alpha, beta, &early)) return early;
  PlyState* s = pos->state;
  Move hash_move;
  int value;
  if (probe_quiescence<true>(pos, alpha, beta, &hash_move, &value)) return value;

  const uint64_t key = s->key;
  MoveEntry list[MOVE_LIST_SIZE];
  int best;
  depth = prepare_evasions_below<Us>(pos, alpha, hash_move, depth, list, &best);

  Move best_move = 0;
  for (uint32_t i = 0;; ++i) {
    MoveEntry e = select_best(list, i);
    if (e == 0) break;
    Move m = e & MOVE_MASK;
    int v;
    if (!pv_reply<Us>(pos, m, alpha, beta, depth, false, &v)) continue;
    if (stop_requested(pos)) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        tt_store_lower(key, m, 1, v);
        alpha = v;
        best_move = m;
        if (v >= beta) return v;
      }
    }
  }

  store_open_window_result(pos, best_move, best);
  return best;
}

template int qsearch<WHITE>(Position*, int, int);
template int qsearch<BLACK>(Position*, int, int);
template int qsearch_check<WHITE>(Position*, int, int);
template int qsearch_check<BLACK>(Position*, int, int);
template int pv_qsearch<WHITE>(Position*, int, int, int);
template int pv_qsearch<BLACK>(Position*, int, int, int);
template int pv_qsearch_check<WHITE>(Position*, int, int, int);
template int pv_qsearch_check<BLACK>(Position*, int, int, int);

}  // namespace tarvelo
