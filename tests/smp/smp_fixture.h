// In-process fixture for the parallel search: root_position set up from a FEN the way the
// search driver leaves it (root in the second PlyState), the threads prepared for a search,
// and every worker parked again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "frontend/fen.h"
#include "frontend/settings.h"
#include "search/picker.h"
#include "search/tt.h"
#include "smp/split.h"
#include "smp/threads.h"
#include "support/positions.h"

namespace tarvelo::testing {

// The nodes that thread `t` searched, over all its slots.
inline uint64_t nodes_of_thread(int t) {
  uint64_t sum = 0;
  for (const Position& s : search_threads[t].slots) sum += s.nodes.load(std::memory_order_relaxed);
  return sum;
}

class SmpFixture : public ::testing::Test {
 protected:
  // Prepares a search of `fen` on `threads` threads; returns thread 0's search Position.
  Position* start(int threads, const char* fen = KIWIPETE_FEN) {
    num_cpus = threads;
    smp_enabled = true;
    tt_clear();
    setup_from_fen(&root_position, fen);
    PlyState root = *root_position.state;
    std::memset(static_cast<void*>(root_position.state_stack), 0, 2 * sizeof(PlyState));
    root_position.state_stack[1] = root;
    root_position.state = root_position.state_stack + 1;
    root_position.height = 0;
    main_ = smp_start_search(&root_position);
    return main_;
  }
  void TearDown() override { stop_workers(); }

  // The first transposition-table entry of the key, or nullptr.
  static const TransEntry* tt_entry(uint64_t key) {
    const TransEntry* bucket = tt_bucket(key);
    for (int i = 0; i < 4; ++i)
      if (tt_load(bucket[i].lock) == tt_lock_of(key)) return bucket + i;
    return nullptr;
  }

  template <class Condition>
  static bool wait_until(Condition condition, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  Position* main_ = nullptr;
};

}  // namespace tarvelo::testing
