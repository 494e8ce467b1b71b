// Split points: a node hands its remaining moves to idle threads.
#pragma once

#include <atomic>

#include "board/position.h"

namespace tarvelo {

struct MovePicker;

constexpr int SPLIT_PV = 1;
constexpr int SPLIT_ALL = 2;
constexpr int SPLIT_CUT = 3;

// Threads waiting in their idle loop; a node offers a split only when it is non-zero.
extern std::atomic<int> idle_thread_count;

// Offers the picker's remaining moves to idle threads. True: they have been searched and
// `result` holds the node's score; false: nothing was split, the node goes on alone.
bool smp_split(Position* pos, MovePicker* picker, int depth, int beta, int second_bound,
               int node_kind, int* result);

}  // namespace tarvelo
