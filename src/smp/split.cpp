#include "smp/split.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "board/make_move.h"
#include "board/side.h"
#include "eval/evaluate.h"
#include "platform/thread.h"
#include "search/history.h"
#include "search/node_common.h"
#include "search/nodes.h"
#include "search/picker.h"
#include "search/tt.h"
#include "smp/stats.h"
#include "smp/threads.h"

namespace tarvelo {

namespace {
OwnCacheLine<std::atomic<int>> idle_count_line;
}  // namespace

SplitPoint split_points[MAX_SPLIT_POINTS];
int split_point_count = split_points_for(1);
std::atomic<int>& idle_thread_count = idle_count_line.value;

namespace {

// A reduced depth of a split node never goes below this.
constexpr int MIN_REDUCED_DEPTH = 8;

int floor_log2(uint32_t x) { return std::bit_width(x) - 1; }

// The node that offered a split may be left by an exception while it waits (a stop: the main
// thread's SearchAbort, a worker told to park). Its picker dies with its frame, so the split
// is marked cut off first: helpers call the picker only under split_lock after testing that.
struct AbandonedSplitGuard {
  SplitPoint* sp;
  bool finished = false;
  ~AbandonedSplitGuard() {
    if (finished) return;
    LockGuard hold(sp->split_lock);
    sp->cutoff.store(true, std::memory_order_relaxed);
  }
};

// The child nodes of the split nodes: a PV split tests its moves with cut-nodes, an all-node
// split searches cut-nodes, a cut-node split all-nodes.
template <Color Them, int Kind>
int split_child(Position* slot, int beta, int depth, bool gives_check) {
  if constexpr (Kind == SPLIT_CUT)
    return gives_check ? all_search_check<Them>(slot, beta, depth) : all_search<Them>(slot, beta, depth);
  else
    return gives_check ? cut_search_check<Them>(slot, beta, depth) : cut_search<Them>(slot, beta, depth);
}

// Searches a move of a PV split (made on the slot) and returns its score.
template <Color Us>
int search_pv_split_move(Position* slot, SplitPoint* sp, Move m, int alpha, int beta,
                         int depth, bool gives_check) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  const int to = move_to(m);
  const int rank = S::relative_rank(to);
  int extension = 0;
  if (rank >= 5 && is_passed_pawn_move<Us>(slot, to))
    extension = 2;
  else if (slot->state->captured != EMPTY || gives_check ||
           (rank >= 3 && is_passed_pawn_move<Us>(slot, to)))
    extension = 1;
  const int d = depth - 2 + extension;
  int v = -split_child<Them, SPLIT_PV>(slot, -alpha, d, gives_check);
  if (v > alpha && !sp->cutoff.load(std::memory_order_relaxed) && !stop_requested(slot))
    v = -pv_search<Them>(slot, -beta, -alpha, d, gives_check);
  return v;
}

// Searches a move of a cut or all split (made on the slot) and returns its score. Quiet moves
// are first searched reduced by their place in the picker's list.
template <Color Us, int Kind>
int search_zero_window_split_move(Position* slot, Move m, int beta, int depth, bool gives_check,
                                  int stage, uint32_t index) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  if (gives_check) return -split_child<Them, Kind>(slot, 1 - beta, depth - 1, true);
  const int to = move_to(m);
  const int p = S::relative_rank(to) >= 5 && is_passed_pawn_move<Us>(slot, to) ? 1 : 0;
  if (stage == STAGE_QUIETS && p == 0) {
    const int reduced = Kind == SPLIT_ALL ? depth - 2 - floor_log2(index + 2)
                                          : depth - 4 - floor_log2(index + 5);
    const int v = -split_child<Them, Kind>(slot, 1 - beta, std::max(reduced, MIN_REDUCED_DEPTH), false);
    if (v < beta) return v;
  }
  return -split_child<Them, Kind>(slot, 1 - beta, depth - 2 + p, false);
}

}  // namespace

// The split nodes prune nothing and extend only by the move itself: their moves were
// already ordered and partly searched by the node that offered them.
template <Color Us, int Kind>
void split_search(Position* slot) {
  SplitPoint* sp = slot->split_point;
  MovePicker* picker = sp->picker;
  const int depth = sp->depth;
  for (;;) {
    MoveEntry entry;
    int alpha, beta, stage, excluded;
    uint32_t index;
    {
      LockGuard hold(sp->split_lock);
      if (sp->cutoff.load(std::memory_order_relaxed) || stop_requested(slot)) return;
      entry = next_move<Us>(slot, picker);
      if (entry == 0) {
        picker->stage = STAGE_DONE;
        return;
      }
      stage = picker->stage;
      index = picker->index;
      excluded = picker->excluded_move;
      alpha = sp->alpha;
      beta = sp->beta;
    }
    const Move m = entry & MOVE_MASK;
    if (Kind == SPLIT_ALL && m == excluded) continue;
    const bool quiet = is_quiet_move(slot, m);
    make_move<Us>(slot, m);
    evaluate(slot, NO_LAZY_LOW, NO_LAZY_HIGH, m);
    if (left_own_king_attacked<Us>(slot)) {
      unmake_move<Us>(slot, m);
      continue;
    }
    const bool gives_check = move_gave_check<Us>(slot);
    int v;
    if constexpr (Kind == SPLIT_PV)
      v = search_pv_split_move<Us>(slot, sp, m, alpha, beta, depth, gives_check);
    else
      v = search_zero_window_split_move<Us, Kind>(slot, m, beta, depth, gives_check, stage, index);
    unmake_move<Us>(slot, m);
    // After a cut-off elsewhere this move's value (maybe only a zero-window bound) is moot.
    if (stop_requested(slot) || sp->cutoff.load(std::memory_order_relaxed)) return;

    if (Kind == SPLIT_PV && v > alpha) {
      {
        // A fail high of another helper since the test above has already fixed the result
        // and stored it, also under this lock: this lesser bound must not replace it.
        LockGuard hold(sp->split_lock);
        if (v > sp->alpha && !sp->cutoff.load(std::memory_order_relaxed)) {
          sp->alpha = v;
          sp->best = v;
          sp->best_move = m;
          tt_store_lower(slot->state->key, m, depth, v);
        }
      }
      if (v >= beta) {
        split_fail_high(sp, slot, m);
        return;
      }
      continue;
    }
    if (Kind != SPLIT_PV && v >= beta) {
      split_fail_high(sp, slot, m);
      return;
    }
    // alpha is the split's beta for the cut and all forms.
    if (quiet && slot->state->static_eval > alpha - 50) history_penalty(slot, m, depth);
  }
}

template void split_search<WHITE, SPLIT_PV>(Position*);
template void split_search<BLACK, SPLIT_PV>(Position*);
template void split_search<WHITE, SPLIT_ALL>(Position*);
template void split_search<BLACK, SPLIT_ALL>(Position*);
template void split_search<WHITE, SPLIT_CUT>(Position*);
template void split_search<BLACK, SPLIT_CUT>(Position*);

bool smp_split(Position* pos, MovePicker* picker, int depth, int beta, int second_bound,
               int node_kind, int* result) {
  const int own = static_cast<int>(pos->thread_index);
  SearchThread* self = &search_threads[own];
  const int n = search_thread_count;
  SMP_STAT(SmpThreadStats& stats = smp_thread_stats[own]; smp_stat_add(stats.offers, 1));
  // Every worker must be running; a stop on the way (workers parking) ends the wait.
  while (alive_count.load(std::memory_order_relaxed) < n) {
    if (stop_requested(pos) || self->park_request.load(std::memory_order_relaxed)) {
      SMP_STAT(smp_stat_add(stats.refused[REFUSED_STOP], 1));
      return false;
    }
    yield_processor();
  }

  std::unique_lock<Lock> hold(smp_lock);
  if (stop_requested(pos)) {
    SMP_STAT(smp_stat_add(stats.refused[REFUSED_STOP], 1));
    return false;
  }
  bool someone_free = false;
  for (int t = 0; t < n; ++t)
    if (search_threads[t].work.load(std::memory_order_relaxed) == nullptr) someone_free = true;
  if (!someone_free) {
    SMP_STAT(smp_stat_add(stats.refused[REFUSED_NO_IDLE], 1));
    return false;
  }
  SplitPoint* sp = nullptr;
  for (int i = 0; i < split_point_count; ++i) {
    if (!split_points[i].in_use) {
      sp = &split_points[i];
      break;
    }
  }
  if (sp == nullptr) {
    SMP_STAT(smp_stat_add(stats.refused[REFUSED_NO_SPLIT_POINT], 1));
    return false;
  }

  {
    LockGuard split_hold(sp->split_lock);
    sp->alpha = second_bound;
    sp->beta = beta;
    sp->depth = depth;
    sp->node_kind = node_kind;
    sp->best = node_kind == SPLIT_PV ? second_bound : beta - 1;
    sp->cutoff_move = 0;
    sp->best_move = 0;
    sp->active = 0;
    sp->picker = picker;
    sp->cutoff.store(false, std::memory_order_relaxed);
    sp->in_use = true;
  }

  // This thread becomes free to work at its own split point like any other.
  self->work.store(nullptr, std::memory_order_relaxed);
  Position* claimed[MAX_THREADS] = {};
  int claim_count = 0;
  {
    LockGuard pos_hold(pos->position_lock);
    pos->helper_count = 0;
    for (int t = 0; t < n && claim_count < SLOTS_PER_THREAD; ++t) {
      pos->helpers[t] = nullptr;
      if (search_threads[t].work.load(std::memory_order_relaxed) != nullptr) continue;
      Position* slot = claim_slot(t, pos);
      if (slot == nullptr) continue;
      pos->helpers[t] = slot;
      slot->parent = pos;
      slot->split_point = sp;
      ++pos->helper_count;
      claimed[t] = slot;
      ++claim_count;
    }
  }
  if (claim_count == 0) {
    self->work.store(pos, std::memory_order_relaxed);
    sp->in_use = false;
    SMP_STAT(smp_stat_add(stats.refused[REFUSED_NO_SLOT], 1));
    return false;
  }
  SMP_STAT({
    smp_stat_add(stats.splits, 1);
    smp_stat_add(stats.helpers, static_cast<uint64_t>(claim_count));
    if (claim_count == 1 && claimed[own] != nullptr) smp_stat_add(stats.lone_splits, 1);
    const int64_t now = smp_stats_now_ns();
    for (int t = 0; t < n; ++t)
      if (claimed[t] != nullptr)
        smp_thread_stats[t].handed_ns.store(t == own ? 0 : now, std::memory_order_relaxed);
  });
  for (int t = 0; t < n; ++t) {
    if (claimed[t] == nullptr) continue;
    SearchThread* helper = &search_threads[t];
    helper->work.store(claimed[t], std::memory_order_relaxed);
    // A thread handed a slot is no longer free: counting it until it wakes would have other
    // nodes offer splits that find nobody (and never offer again).
    if (helper->counted_idle) {
      helper->counted_idle = false;
      idle_thread_count.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  hold.unlock();
  // The wake-ups come after the lock is released (a sleeping thread's costs a system call);
  // every waiter re-tests its work pointer under smp_lock, which this split has left.
  for (int t = 0; t < n; ++t)
    if (claimed[t] != nullptr && t != own) event_signal(&search_threads[t].work_event);

  AbandonedSplitGuard guard{sp};
  idle_loop(pos, own);
  guard.finished = true;

  hold.lock();
  LockGuard split_hold(sp->split_lock);
  *result = sp->best;
  // The move that failed high, or for a PV split the one that raised alpha (0 when none did).
  best_move_slot(pos) = static_cast<Move>(sp->best >= sp->beta ? sp->cutoff_move : sp->best_move);
  sp->in_use = false;
  return true;
}

void helper_search(Position* slot) {
  SplitPoint* sp = slot->split_point;
  {
    LockGuard hold(sp->split_lock);
    ++sp->active;
  }
  const bool white = slot->side_to_move == WHITE;
  switch (sp->node_kind) {
    case SPLIT_PV:
      white ? split_search_pv_white(slot) : split_search_pv_black(slot);
      break;
    case SPLIT_ALL:
      white ? split_search_all_white(slot) : split_search_all_black(slot);
      break;
    default:
      white ? split_search_cut_white(slot) : split_search_cut_black(slot);
      break;
  }

  // The last helper out stores the node's result, unless the split was cut off (the fail
  // high stored it) or this slot was stopped (the result is incomplete).
  int kind, depth, best;
  Move best_move;
  {
    LockGuard hold(sp->split_lock);
    if (--sp->active != 0 || sp->cutoff.load(std::memory_order_relaxed) || stop_requested(slot))
      return;
    kind = sp->node_kind;
    depth = sp->depth;
    best = sp->best;
    best_move = static_cast<Move>(sp->best_move);
  }
  const uint64_t key = slot->state->key;
  if (kind == SPLIT_PV) {
    if (best_move != 0) {
      tt_store_exact(slot, best_move, depth, best);
      if (is_quiet_move(slot, best_move)) history_raise(slot, best_move, depth);
    } else {
      tt_store_upper(key, depth, best);
    }
  } else if (kind == SPLIT_ALL) {
    tt_store_upper(key, depth, best);
  } else {
    tt_store_cut_upper(slot, depth, best);
  }
}

void split_fail_high(SplitPoint* sp, Position* slot, Move move) {
  int depth;
  {
    // The store is made under the lock, after which no helper stores a bound for this node.
    LockGuard hold(sp->split_lock);
    if (sp->cutoff.load(std::memory_order_relaxed) || stop_requested(slot)) return;
    sp->cutoff.store(true, std::memory_order_relaxed);
    sp->best = sp->beta;
    sp->cutoff_move = move;
    depth = sp->depth;
    if (sp->node_kind == SPLIT_ALL)
      tt_store_all_lower(slot, move, depth, sp->beta);
    else
      tt_store_lower(slot->state->key, move, depth, sp->beta);
  }
  if (is_quiet_move(slot, move)) history_raise(slot, move, depth);

  LockGuard hold(smp_lock);
  Position* parent = slot->parent;
  LockGuard parent_hold(parent->position_lock);
  if (stop_requested(slot)) return;
  for (int t = 0; t < search_thread_count; ++t) {
    Position* helper = parent->helpers[t];
    if (helper != nullptr && helper != slot) stop_subtree(helper);
  }
}

// Called with smp_lock held, which every writer of a `helpers` list holds too, so the walk
// needs no Position locks. (Taking them on the way down would order them parent before
// helper, but the same slots meet in the other roles at later splits; a lock-order checker
// then sees cycles that smp_lock alone rules out.)
void stop_subtree(Position* p) {
  p->stop_flag.store(1, std::memory_order_relaxed);
  for (int t = 0; t < search_thread_count; ++t)
    if (p->helpers[t] != nullptr) stop_subtree(p->helpers[t]);
}

}  // namespace tarvelo
