// Split points: a node hands its remaining moves to idle threads. Each joining thread
// searches moves taken one at a time from the node's own picker on its own slot Position;
// the offering thread waits (and helps) until every helper is done.
#pragma once

#include <atomic>

#include "board/position.h"
#include "board/types.h"
#include "platform/lock.h"

namespace tarvelo {

struct MovePicker;

constexpr int SPLIT_PV = 1;
constexpr int SPLIT_ALL = 2;
constexpr int SPLIT_CUT = 3;
// Split points in use at once: 16 serve up to DEFAULT_MAX_THREADS threads; a larger count
// gets two per thread.
constexpr int MAX_SPLIT_POINTS = 2 * MAX_THREADS;
constexpr int split_points_for(int threads) { return threads <= DEFAULT_MAX_THREADS ? 16 : 2 * threads; }

struct alignas(64) SplitPoint {
  int alpha;  // PV split: the node's alpha, raised as better moves are found; else beta
  int beta;
  int depth;
  int node_kind;
  int best;         // the node's result so far
  int cutoff_move;  // the move that failed high
  int best_move;    // PV split: the move that last raised alpha
  int active;       // helpers inside their split-node search
  MovePicker* picker;  // the offering node's picker, in that node's stack frame
  // A move failed high (or the offering node was abandoned): no further move is taken.
  // Written under split_lock; read without it as a hint that the work is wasted.
  std::atomic<bool> cutoff;
  bool in_use;  // guarded by smp_lock
  Lock split_lock;  // guards the fields above and every call of the shared picker
};

extern SplitPoint split_points[MAX_SPLIT_POINTS];
// Of these, the ones the running search uses: split_points_for(its thread count).
extern int split_point_count;

// Threads waiting in their idle loop; a node offers a split only when it is non-zero. Every
// thread reads it at every deep node, so it has a cache line of its own.
extern std::atomic<int>& idle_thread_count;

// Offers the picker's remaining moves to idle threads. True: they have been searched and
// `result` holds the node's score; false: nothing was split, the node goes on alone.
// second_bound is alpha for a PV split and beta for the others.
bool smp_split(Position* pos, MovePicker* picker, int depth, int beta, int second_bound,
               int node_kind, int* result);

// One thread's share of the split point its slot serves; the last helper out stores the
// node's result.
void helper_search(Position* slot);

// The move loops of the split nodes, by kind and side to move.
template <Color Us, int Kind>
void split_search(Position* slot);
inline void split_search_pv_white(Position* s) { split_search<WHITE, SPLIT_PV>(s); }
inline void split_search_pv_black(Position* s) { split_search<BLACK, SPLIT_PV>(s); }
inline void split_search_all_white(Position* s) { split_search<WHITE, SPLIT_ALL>(s); }
inline void split_search_all_black(Position* s) { split_search<BLACK, SPLIT_ALL>(s); }
inline void split_search_cut_white(Position* s) { split_search<WHITE, SPLIT_CUT>(s); }
inline void split_search_cut_black(Position* s) { split_search<BLACK, SPLIT_CUT>(s); }

// A move of `slot` failed high: records it, stores it and stops every other helper of the
// split point with everything below them.
void split_fail_high(SplitPoint* sp, Position* slot, Move move);
// Sets the stop byte of p and of every Position helping it, recursively. Caller holds
// smp_lock.
void stop_subtree(Position* p);

}  // namespace tarvelo
