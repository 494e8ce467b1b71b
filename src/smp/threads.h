// Worker threads of the parallel search: their slot Positions, the idle loop in which every
// thread waits for split points, the start of a search, and parking between searches.
//
// Thread 0 is the main thread; workers 1..63 are created at the first search that needs them
// and live until the process ends. A worker is parked (waiting for its start event) between
// searches and released by the next search that uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "board/position.h"
#include "platform/event.h"
#include "platform/lock.h"

namespace tarvelo {

constexpr int SLOTS_PER_THREAD = 8;
constexpr int CACHE_LINE = 64;

// A shared word on a cache line of its own, so that writing it does not slow down the
// threads that read its neighbours (the table age, say) at every node.
template <class T>
struct alignas(CACHE_LINE) OwnCacheLine {
  T value{};
};

struct SearchThread {
  // Where this thread searches when it works for a split point; thread 0's first slot also
  // holds the main search. Each has its own PlyState stack and thread_index. Allocated when
  // the thread first takes part in a search (empty until then), so that the threads a user
  // never asks for cost no memory.
  std::span<Position> slots;
  // The Position this thread is to search, or nullptr. Written under smp_lock; the idle loop
  // peeks at it without the lock and takes the lock before acting on it.
  alignas(CACHE_LINE) std::atomic<Position*> work;
  std::atomic<bool> park_request;
  Event work_event;
  Event start_event;
  // Counted in idle_thread_count: waiting in its idle loop with no slot handed to it yet.
  // Guarded by smp_lock; the split that hands the thread a slot takes it out of the count.
  bool counted_idle;
  bool created;  // guarded by smp_lock
  bool parked;   // guarded by smp_lock: waits for start_event, not counted in alive_count
};

// Allocated by smp_init and never freed: parked threads wait on these events to the end.
extern SearchThread* search_threads;
// Guards all thread bookkeeping and the creation of split points.
extern Lock& smp_lock;
// Threads released for the current search and not yet parked again, the main thread
// included. Changed under smp_lock; the spins read it without.
extern std::atomic<int>& alive_count;
// Threads that have started running, the main thread included.
extern std::atomic<int>& started_count;
extern bool threads_created;
// Workers without a split point of their own wait on this Position; its helper count never
// reaches 0.
extern Position idle_position;
// Threads taking part in the running (or last) search.
extern int search_thread_count;

// Start-up: the thread records, the main thread's slot Positions with their stacks, the split
// points. No thread is created.
void smp_init();
// Prepares the threads for a search of `root` (creating and releasing workers as "NumCPUs"
// asks) and returns the Position the main thread searches: thread 0's first slot, a copy of
// the root, which stays untouched.
Position* smp_start_search(const Position* root);
// The search begun by smp_start_search has ended by itself (its best move is about to be
// reported): the workers left in their idle loops stop watching for work and sleep.
void smp_end_search();
// Body of worker thread t.
void worker_main(int t);
// Thread t waits here for work, searching whatever split point hands it a slot, until p's
// helper count is 0. Workers wait on idle_position.
void idle_loop(Position* p, int t);
// A free slot Position of thread t holding a copy of `parent`, or nullptr if all are taken.
// Caller holds smp_lock.
Position* claim_slot(int t, Position* parent);
// Stops every search Position and waits until all worker threads have parked.
void stop_workers();
// Nodes searched by all threads of the current search (a relaxed sum: the others keep
// counting while it is taken).
uint64_t smp_node_count();
// The greatest height a move reached on any slot of the current search's threads since the
// last clear, and the clear (at the start of each iteration, when the helpers are idle).
int smp_deepest_height();
void smp_clear_deepest_height();

}  // namespace tarvelo
