// The deep zero-window nodes (8 half-plies and more): expected cut-nodes, expected all-nodes
// and the exclusion search of the singular-move test, each with a form for a side to move in
// check.
//
// The three kinds share one frame. What makes them differ is gathered in DeepNode<K> below,
// side by side, and the two node templates read nothing kind-specific from anywhere else:
//   - deep_search<Us, K>        side to move not in check (staged picker, pruning, reductions)
//   - deep_search_check<Us, K>  side to move in check (own evasion list, nothing pruned)
//
// Depths reaching these routines are at least 8 half-plies (7 for the in-check forms, after a
// checking move of a cut-node at depth 8).
#include <algorithm>
#include <atomic>
#include <bit>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/position.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "frontend/settings.h"
#include "movegen/see.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/picker.h"
#include "search/score.h"
#include "search/tt.h"
#include "smp/split.h"

namespace tarvelo {

namespace {

enum class NodeKind { CUT, ALL, EXCLUSION };

// What a cut-node, an all-node and the exclusion search do differently. The exclusion search
// is an all-node with its own table key, one move left out, a wider quiet-pruning margin, plain
// stores, no split and no stalemate claim.
template <NodeKind K>
struct DeepNode;

template <>
struct DeepNode<NodeKind::CUT> {
  // Children (and the null-move child) are expected all-nodes.
  static constexpr NodeKind child = NodeKind::ALL;

  // Probe: a lower bound an all-node stored after failing high is no proof here.
  static constexpr uint8_t refused_lower = TT_ALL_LOWER;
  static constexpr uint8_t refused_upper = 0;

  // Only the cut-node looks for a better move order (IID) and for a singular hash move.
  static constexpr bool internal_deepening = true;
  static constexpr bool singular_test = true;

  // Tactical mode when beta - eval >= 48 * depth - margin (and depth < 20).
  static constexpr int tactical_margin = 240;

  // Move loop: threshold T = beta + base + 2n; quiet pruning when
  // eval + gain + (factor << (depth - 6)) < T.
  static constexpr int threshold_base = 35;
  static constexpr int quiet_margin_factor = 1;
  static constexpr bool exchange_prunes_quiets = false;
  static constexpr int futility_after_moves = 2;  // futility after the move once n > this

  // Extensions: the hash move also earns the pawn extension from the fourth rank on and the
  // recapture extension; ext = max(pawn, singular).
  static constexpr bool hash_move_extensions = true;

  // Late-move reduction in the quiet stage: d = depth - base + ext - floor(log2(n + offset)),
  // from move `min_moves` on; a cut-node reduces only unextended moves.
  static constexpr int reduction_base = 6;
  static constexpr int reduction_offset = 4;
  static constexpr int reduction_min_moves = 0;
  static constexpr bool reduce_only_unextended = true;

  // Split offer.
  static constexpr bool splits = true;
  static constexpr int split_depth = 16;
  static constexpr int split_kind = SPLIT_CUT;
  static constexpr bool stop_check_after_split = false;

  static constexpr bool claims_stalemate = true;
  static constexpr bool exclusion_key = false;

  // In check, from the second move on: d = depth - 2 + e - check_reduction.
  static int check_reduction(int n, int depth) {
    return 1 + std::min(n, 2) + (depth > 8 ? std::bit_width(static_cast<unsigned>(depth - 7)) - 1 : 0);
  }

  // A cut-node that fails low marks its upper bound, so that all-nodes do not trust it.
  static void store_fail_high(const Position*, uint64_t key, Move m, int depth, int v) {
    tt_store_lower(key, m, depth, v);
  }
  static void store_fail_low(const Position* pos, uint64_t, int depth, int v) {
    tt_store_cut_upper(pos, depth, v);
  }
};

template <>
struct DeepNode<NodeKind::ALL> {
  static constexpr NodeKind child = NodeKind::CUT;

  // Probe: an upper bound a cut-node stored after failing low is no proof here.
  static constexpr uint8_t refused_lower = 0;
  static constexpr uint8_t refused_upper = TT_CUT_UPPER;

  static constexpr bool internal_deepening = false;
  static constexpr bool singular_test = false;

  static constexpr int tactical_margin = 192;

  static constexpr int threshold_base = 35;
  static constexpr int quiet_margin_factor = 5;
  static constexpr bool exchange_prunes_quiets = true;
  static constexpr int futility_after_moves = 5;

  static constexpr bool hash_move_extensions = false;

  static constexpr int reduction_base = 2;
  static constexpr int reduction_offset = 1;
  static constexpr int reduction_min_moves = 3;
  static constexpr bool reduce_only_unextended = false;

  static constexpr bool splits = true;
  static constexpr int split_depth = 14;
  static constexpr int split_kind = SPLIT_ALL;
  static constexpr bool stop_check_after_split = true;

  static constexpr bool claims_stalemate = true;
  static constexpr bool exclusion_key = false;

  static int check_reduction(int n, int) { return std::min(n, 2); }

  // An all-node that fails high marks its lower bound, so that cut-nodes do not trust it.
  static void store_fail_high(const Position* pos, uint64_t, Move m, int depth, int v) {
    tt_store_all_lower(pos, m, depth, v);
  }
  static void store_fail_low(const Position*, uint64_t key, int depth, int v) {
    tt_store_upper(key, depth, v);
  }
};

template <>
struct DeepNode<NodeKind::EXCLUSION> {
  static constexpr NodeKind child = NodeKind::CUT;

  // Probe: no marks are looked at (the entries under the exclusion key are its own).
  static constexpr uint8_t refused_lower = 0;
  static constexpr uint8_t refused_upper = 0;

  static constexpr bool internal_deepening = false;
  static constexpr bool singular_test = false;

  static constexpr int tactical_margin = 192;

  static constexpr int threshold_base = 30;
  static constexpr int quiet_margin_factor = 6;
  static constexpr bool exchange_prunes_quiets = true;
  static constexpr int futility_after_moves = 5;

  static constexpr bool hash_move_extensions = false;

  static constexpr int reduction_base = 2;
  static constexpr int reduction_offset = 1;
  static constexpr int reduction_min_moves = 3;
  static constexpr bool reduce_only_unextended = false;

  static constexpr bool splits = false;
  static constexpr int split_depth = 0;
  static constexpr int split_kind = 0;
  static constexpr bool stop_check_after_split = false;

  // The excluded move exists, so having no other move proves nothing.
  static constexpr bool claims_stalemate = false;
  static constexpr bool exclusion_key = true;

  static int check_reduction(int n, int) { return std::min(n, 2); }

  // Plain stores, under the exclusion key.
  static void store_fail_high(const Position*, uint64_t key, Move m, int depth, int v) {
    tt_store_lower(key, m, depth, v);
  }
  static void store_fail_low(const Position*, uint64_t key, int depth, int v) {
    tt_store_upper(key, depth, v);
  }
};

template <Color Us, NodeKind K>
int deep_search(Position* pos, int beta, int depth, Move excluded);
template <Color Us, NodeKind K>
int deep_search_check(Position* pos, int beta, int depth, Move excluded);

// A non-checking child of the other colour at depth d, with the node kind's deep child.
template <Color Them, NodeKind Child>
inline int child_search(Position* pos, int beta, int d) {
  if (d <= 1) return qsearch<Them>(pos, beta, 0);
  if (d <= 7) return shallow_search<Them>(pos, beta, d);
  return deep_search<Them, Child>(pos, beta, d, 0);
}
// A checking move searched from an in-check node.
template <Color Them, NodeKind Child>
inline int check_child_search(Position* pos, int beta, int d) {
  if (d <= 7) return shallow_search_check<Them>(pos, beta, d);
  return deep_search_check<Them, Child>(pos, beta, d, 0);
}

// The pruning margins factor << (depth - 6). The clamp only keeps a call below the nodes'
// depth range (a developer's tool) well defined; it changes nothing from depth 6 on.
constexpr int depth_margin(int factor, int depth) { return factor << std::max(depth - 6, 0); }

// The exclusion search keeps its results apart from those of the position itself: the king
// keys of the excluded move's squares are mixed into the position key.
template <Color Us, NodeKind K>
inline uint64_t table_key(const Position* pos, Move excluded) {
  uint64_t key = pos->state->key;
  if constexpr (DeepNode<K>::exclusion_key)
    key ^= zobrist[Side<Us>::KING][move_from(excluded)] ^
           zobrist[Side<Side<Us>::them>::KING][move_to(excluded)];
  return key;
}

struct ProbeResult {
  bool cutoff;
  int value;
  Move hash_move;
};

// Walks the entries of the key. The deepest lower bound with a move gives the hash
// move, which is also left in the best-move slot (internal iterative deepening one level up
// reads it there). A bound deep enough and on the right side of beta ends the node, unless it
// carries a mark the node kind refuses; out of check a lower bound without a move is trusted
// only when the side to move may pass, since it may come from a null-move fail high.
template <Color Us, NodeKind K, bool InCheck>
ProbeResult probe_table(Position* pos, uint64_t key, int beta, int depth) {
  using N = DeepNode<K>;
  ProbeResult r{false, 0, 0};
  const bool may_pass = (pos->state->material_flags & own_pieces_flag<Us>) != 0;
  int hash_depth = -1;  // any entry with a move qualifies
  for (TransEntry* e : tt_entries_of(key)) {
    const Move move = tt_load(e->move);
    const int lower_depth = tt_load(e->lower_depth);
    const uint8_t flags = tt_load(e->flags);
    if (move != 0 && lower_depth > hash_depth) {
      hash_depth = lower_depth;
      r.hash_move = move;
      best_move_slot(pos) = move;
    }
    if (lower_depth >= depth && !(flags & N::refused_lower) && (InCheck || may_pass || move != 0)) {
      const int value = tt_load(e->lower_value);
      if (value >= beta) {
        tt_touch(e);
        r.cutoff = true;
        r.value = value;
        return r;
      }
    }
    if (tt_load(e->upper_depth) >= depth && !(flags & N::refused_upper)) {
      const int value = tt_load(e->upper_value);
      if (value < beta) {
        tt_touch(e);
        r.cutoff = true;
        r.value = value;
        return r;
      }
    }
  }
  return r;
}

// Entry steps shared by every form: bound clamps, stack guard, best-move slot, stop byte,
// fifty-move rule and repetition. Returns true with `*result` set when the node ends here.
inline bool node_prologue(Position* pos, int beta, int* result) {
  if (zero_window_entry_ends(pos, beta, result)) return true;
  best_move_slot(pos) = 0;
  if (ends_with_zero(pos)) {
    *result = 0;
    return true;
  }
  return false;
}

constexpr int SINGULAR_STOPPED = -1;

// The singular test of a cut-node: the hash move is searched deeper when no other move comes
// near beta (1 or 2 half-plies), and further when none even reaches beta - 2 * depth (up to 4).
// Near the root the first step gives only 1. SINGULAR_STOPPED when the thread was stopped.
template <Color Us, bool InCheck>
int singular_extension(Position* pos, int beta, int depth, Move hash) {
  if (depth < 16 || hash == 0 || !move_is_pseudo_legal<Us>(pos, hash)) return 0;
  auto excluded_search = [&](int bound) {
    const int reduced = depth - std::min(depth / 2, 12);
    return InCheck ? deep_search_check<Us, NodeKind::EXCLUSION>(pos, bound, reduced, hash)
                   : deep_search<Us, NodeKind::EXCLUSION>(pos, bound, reduced, hash);
  };
  const int height = pos->height;
  const int b1 = beta - depth;
  int v = excluded_search(b1);
  if (stop_requested(pos)) return SINGULAR_STOPPED;
  if (v >= b1) return 0;
  int s = 4 * height <= depth ? 2 : 1;
  const int b2 = beta - 2 * depth;
  v = excluded_search(b2);
  if (stop_requested(pos)) return SINGULAR_STOPPED;
  if (v < b2) {
    ++s;
    if (8 * height <= depth) ++s;
  }
  return s;
}

// The side to move is not in check. Fail high returns the score, fail low beta - 1.
template <Color Us, NodeKind K>
int deep_search(Position* pos, int beta, int depth, Move excluded) {
  using N = DeepNode<K>;
  constexpr Color Them = Side<Us>::them;

  // 1. Entry: bounds, stack guard, draws.
  int early;
  if (node_prologue(pos, beta, &early)) return early;
  // 2. Probe.
  const uint64_t key = table_key<Us, K>(pos, excluded);
  const ProbeResult probe = probe_table<Us, K, false>(pos, key, beta, depth);
  if (probe.cutoff) return probe.value;
  Move hash = probe.hash_move;

  PlyState* const own = pos->state;
  const int eval = own->static_eval;

  // 3. Null move: passing still reaches beta, so the node fails high. A bound from it goes to the
  // table only when the table has no move for the node; a known move is worth more.
  if (eval >= beta && (own->material_flags & own_pieces_flag<Us>)) {
    const int reduction = 8 + (std::min(eval - beta, 96) >> 5);
    make_null_move(pos);
    const int v = -child_search<Them, N::child>(pos, 1 - beta, depth - reduction);
    unmake_null_move(pos);
    if (stop_requested(pos)) return 0;
    if (v >= beta) {
      if (hash == 0) N::store_fail_high(pos, key, 0, depth, v);
      return v;
    }
  }

  // 4. Internal iterative deepening: a reduced search of the same node finds a move to
  // try first.
  if constexpr (N::internal_deepening) {
    if (hash == 0 && depth >= 6) {
      const int v = depth < 12 ? shallow_search<Us>(pos, beta, depth - 4)
                               : deep_search<Us, NodeKind::CUT>(pos, beta, depth - 4, 0);
      if (stop_requested(pos)) return 0;
      if (v >= beta) hash = best_move_slot(pos);
    }
  }

  // 5. Singular test of the hash move.
  int singular = 0;
  if constexpr (N::singular_test) {
    singular = singular_extension<Us, false>(pos, beta, depth, hash);
    if (singular == SINGULAR_STOPPED) return 0;
  }

  // 6. Move picker. Far below beta only captures and checks can help: tactical mode, which
  // starts the move count at 1 so that running out of moves is never taken for stalemate.
  int n = 0;
  int stage = STAGE_HASH;
  Bitboard targets = pieces_of<Them>(pos);
  if (depth < 20 && beta - eval >= 48 * depth - N::tactical_margin) {
    stage = STAGE_TACTICAL_HASH;
    n = 1;
    if (beta - eval >= 48 * depth - 96) targets &= ~piece_set<Them>(pos, WHITE_PAWN);
  }
  MovePicker picker;
  init_picker(&picker, stage, hash, targets);
  picker.excluded_move = excluded;

  bool offered_split = false;
  bool hash_pending = hash != 0;  // the hash move can only be the first entry handed out
  for (;;) {
    // 7. Split offer, once the first move has been searched.
    if constexpr (N::splits) {
      if (smp_enabled && idle_thread_count.load(std::memory_order_relaxed) > 0 &&
          depth >= N::split_depth && !offered_split && picker.stage >= STAGE_GEN_CAPTURES &&
          picker.stage <= STAGE_QUIETS && n >= 1) {
        offered_split = true;
        int result;
        const bool split = smp_split(pos, &picker, depth, beta, beta, N::split_kind, &result);
        if (N::stop_check_after_split && stop_requested(pos)) return 0;
        if (split) return result;
      }
    }

    // 8. Next move, and the pruning of late quiet moves before they are made.
    const MoveEntry entry = next_move<Us>(pos, &picker);
    if (entry == 0) break;
    const Move m = entry & MOVE_MASK;
    const bool is_hash = hash_pending && m == picker.hash_move;
    hash_pending = false;
    if (N::exclusion_key && m == excluded) continue;

    if (beta > 0 && is_reverse_move(pos, m)) {
      ++n;
      continue;
    }

    const int from = move_from(m);
    const int to = move_to(m);
    const bool may_discover = (xray_blockers_of<Us>(own) & bit(from)) != 0;
    const bool late_quiet = picker.stage == STAGE_QUIETS;
    const int threshold = beta + N::threshold_base + 2 * n;
    if (n > 5 && late_quiet && (entry & SPECIAL_MOVE_BITS) == 0 && !may_discover && depth < 20 &&
        eval + move_gain(pos, m) + depth_margin(N::quiet_margin_factor, depth) < threshold) {
      ++n;
      continue;
    }
    if constexpr (N::exchange_prunes_quiets) {
      if (depth < 20 && eval + depth_margin(2, depth) < beta + 125 && late_quiet &&
          pos->board[from] != Side<Us>::KING && !may_discover && (entry & MOVE_FLAG) == 0 &&
          !see<Us>(pos, entry)) {
        ++n;
        continue;
      }
    }

    // 9. Make the move; its extension.
    const bool quiet = is_quiet_move(pos, m);
    const bool hash_extended = N::hash_move_extensions && is_hash;
    const bool recapture = hash_extended && own->captured != EMPTY && to == move_to(own->move);
    make_move<Us>(pos, m);
    tt_prefetch(pos->state->key);
    evaluate(pos, beta - 300, beta + 300, m);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, m);
      continue;
    }

    // The singular extension belongs to the hash move alone.
    int pawn = 0;
    if (is_passed_pawn_move<Us>(pos, to)) {
      const int rank = Side<Us>::relative_rank(to);
      pawn = hash_extended ? rank >= 3 : (rank == 5 || rank == 6);
    }
    if (recapture) ++pawn;
    const int ext = std::max(pawn, is_hash ? singular : 0);

    // 10. Search: futility, the late-move reduction and the re-search at full depth.
    int v;
    if (move_gave_check<Us>(pos)) {
      // A check is extended by at least half a ply (an all-node's ext is at most 1, so it
      // gets exactly that).
      v = -deep_search_check<Them, N::child>(pos, 1 - beta, depth - 2 + std::max(ext, 1), 0);
    } else {
      if (n > N::futility_after_moves && depth < 20 && pos->state->captured == EMPTY &&
          -pos->state->static_eval + depth_margin(2, depth) < beta + n - 15) {
        unmake_move<Us>(pos, m);
        ++n;
        continue;
      }
      bool done = false;
      if (late_quiet && n >= N::reduction_min_moves && (!N::reduce_only_unextended || ext == 0)) {
        const int k = n + N::reduction_offset;
        const int d = depth - N::reduction_base + ext - (std::bit_width(static_cast<unsigned>(k)) - 1);
        v = -child_search<Them, N::child>(pos, 1 - beta, d);
        done = v < beta;
      }
      if (!done) v = -child_search<Them, N::child>(pos, 1 - beta, depth - 2 + ext);
    }
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;
    ++n;

    // 11. Result: a fail high is stored and ends the node.
    if (v >= beta) {
      if (quiet) history_reward(pos, m, depth);
      N::store_fail_high(pos, key, m, depth, v);
      return v;
    }
    if (quiet && eval > beta - 50) history_penalty(pos, m, depth);
  }

  // 12. Store: no move reached beta.
  // Up to stage 7 every move was generated: no move at all is stalemate.
  if (N::claims_stalemate && n == 0 && picker.stage <= STAGE_TACTICAL_HASH) return 0;
  N::store_fail_low(pos, key, depth, beta - 1);
  return beta - 1;
}

// The side to move is in check: every evasion is searched (none is pruned), the hash move
// first; fail-soft, with the mate score when no evasion is legal. No history or killer update.
template <Color Us, NodeKind K>
int deep_search_check(Position* pos, int beta, int depth, Move excluded) {
  using N = DeepNode<K>;
  constexpr Color Them = Side<Us>::them;

  int early;
  if (node_prologue(pos, beta, &early)) return early;
  const uint64_t key = table_key<Us, K>(pos, excluded);
  const ProbeResult probe = probe_table<Us, K, true>(pos, key, beta, depth);
  if (probe.cutoff) return probe.value;
  // The table is shared and may hold a move of another position with the same lock.
  Move hash = probe.hash_move;
  if (hash != 0 && !move_is_pseudo_legal<Us>(pos, hash)) hash = 0;

  int best = pos->height - MATE;

  int singular = 0;
  if constexpr (N::singular_test) {
    singular = singular_extension<Us, true>(pos, beta, depth, hash);
    if (singular == SINGULAR_STOPPED) return 0;
  }

  MoveEntry list[MOVE_LIST_SIZE];
  prepare_evasions<Us>(pos, list, hash, EvasionKeys::HISTORY);

  int n = 0;
  for (MoveEntry* p = list; *p != 0; ++p) {
    const Move m = *p & MOVE_MASK;
    if (N::exclusion_key && m == excluded) continue;
    const int t = hash != 0 && p == list ? singular : 0;  // the hash move stands first

    if (beta > 0 && is_reverse_move(pos, m)) {
      ++n;
      best = std::max(best, 0);
      continue;
    }

    make_move<Us>(pos, m);
    tt_prefetch(pos->state->key);
    evaluate(pos, beta - 300, beta + 300, m);
    if (left_own_king_attacked<Us>(pos)) {
      unmake_move<Us>(pos, m);
      continue;
    }
    // With much material left an evasion gains half a ply.
    const int e = material_phase(pos->state->material) >= 18 ? 1 : 0;

    int v;
    if (move_gave_check<Us>(pos)) {
      v = -check_child_search<Them, N::child>(pos, 1 - beta, depth - 2 + (t != 0 ? t : 1));
    } else {
      bool done = false;
      if (n >= 1) {
        v = -child_search<Them, N::child>(pos, 1 - beta, depth - 2 + e - N::check_reduction(n, depth));
        done = v < beta;
      }
      if (!done) v = -child_search<Them, N::child>(pos, 1 - beta, depth - 2 + t + (t == 0 ? e : 0));
    }
    unmake_move<Us>(pos, m);
    if (stop_requested(pos)) return 0;

    best = std::max(best, v);
    if (v >= beta) {
      N::store_fail_high(pos, key, m, std::max(depth, 1), v);
      return v;
    }
    ++n;
  }

  N::store_fail_low(pos, key, std::max(depth, 1), best);
  return best;
}

}  // namespace

template <Color Us>
int cut_search(Position* pos, int beta, int depth) {
  return deep_search<Us, NodeKind::CUT>(pos, beta, depth, 0);
}
template <Color Us>
int cut_search_check(Position* pos, int beta, int depth) {
  return deep_search_check<Us, NodeKind::CUT>(pos, beta, depth, 0);
}
template <Color Us>
int all_search(Position* pos, int beta, int depth) {
  return deep_search<Us, NodeKind::ALL>(pos, beta, depth, 0);
}
template <Color Us>
int all_search_check(Position* pos, int beta, int depth) {
  return deep_search_check<Us, NodeKind::ALL>(pos, beta, depth, 0);
}
template <Color Us>
int exclusion_search(Position* pos, int beta, int depth, Move excluded) {
  return deep_search<Us, NodeKind::EXCLUSION>(pos, beta, depth, excluded & MOVE_MASK);
}
template <Color Us>
int exclusion_search_check(Position* pos, int beta, int depth, Move excluded) {
  return deep_search_check<Us, NodeKind::EXCLUSION>(pos, beta, depth, excluded & MOVE_MASK);
}

#define TARVELO_DEEP_INSTANCES(C)                                  \
  template int cut_search<C>(Position*, int, int);                 \
  template int cut_search_check<C>(Position*, int, int);           \
  template int all_search<C>(Position*, int, int);                 \
  template int all_search_check<C>(Position*, int, int);           \
  template int exclusion_search<C>(Position*, int, int, Move);     \
  template int exclusion_search_check<C>(Position*, int, int, Move);
TARVELO_DEEP_INSTANCES(WHITE)
TARVELO_DEEP_INSTANCES(BLACK)
#undef TARVELO_DEEP_INSTANCES

}  // namespace tarvelo
