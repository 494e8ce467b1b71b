// "ucinewgame": every table a search learns into is emptied, and the driver forgets the
// previous search, so that the hash-move shortcut cannot answer the first move of a new game.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "eval/evaluate.h"
#include "eval/gain.h"
#include "eval/pawn.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/tt.h"

namespace tarvelo {
namespace {

bool all_bytes_zero(const void* block, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != 0) return false;
  return true;
}

bool history_is_initial() {
  for (int t = 0; t < thread_rows_used; ++t)
    for (auto& piece : history_table[t])
      for (uint16_t entry : piece)
        if (entry != HISTORY_INITIAL) return false;
  return true;
}

TEST(NewGame, EmptiesEveryLearnedTableAndForgetsThePreviousSearch) {
  struct Learned {
    const char* what;
    std::function<bool()> fresh;  // as after start-up
  };
  const Learned learned[] = {
      {"transposition table", [] { return all_bytes_zero(tt_table, tt_entries * sizeof(TransEntry)); }},
      {"principal-variation table", [] { return all_bytes_zero(pv_table, sizeof pv_table); }},
      {"evaluation caches", [] { return all_bytes_zero(eval_caches, sizeof eval_caches); }},
      {"pawn table", [] { return all_bytes_zero(pawn_table, pawn_table_entries * sizeof(PawnSlot)); }},
      {"history", [] { return history_is_initial(); }},
      {"gain table", [] { return all_bytes_zero(gain_table, static_cast<size_t>(thread_rows_used) * sizeof gain_table[0]); }},
      {"previous search depth", [] { return prev_search_depth == 1000; }},
      {"hash-move shortcut", [] { return !hash_shortcut_allowed; }},
  };
  // A search fills the tables; a deep one would allow the shortcut next time.
  char position[] = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  execute_command(&root_position, position);
  search_fixed_depth(&root_position, 6);
  // A search on several threads leaves entries in the other threads' caches too.
  eval_caches[thread_rows_used - 1][0] = 1;
  prev_search_depth = 20;
  hash_shortcut_allowed = true;
  for (const Learned& l : learned) EXPECT_FALSE(l.fresh()) << l.what << " holds nothing to clear";

  char newgame[] = "ucinewgame";
  execute_command(&root_position, newgame);
  for (const Learned& l : learned) EXPECT_TRUE(l.fresh()) << l.what;
}

}  // namespace
}  // namespace tarvelo
