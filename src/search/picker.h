// The staged move picker of the full-width nodes, and the ordering of evasion lists.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "movegen/move_list.h"

namespace tarvelo {

// Stage numbers; the searches test them (a node that ran out of moves at a stage of at most 7
// generated every move, so having none means stalemate).
constexpr int STAGE_HASH = 0;
constexpr int STAGE_GEN_CAPTURES = 1;
constexpr int STAGE_CAPTURES = 2;
constexpr int STAGE_KILLER1 = 3;
constexpr int STAGE_KILLER2 = 4;
constexpr int STAGE_QUIETS = 5;
constexpr int STAGE_BAD_CAPTURES = 6;
constexpr int STAGE_TACTICAL_HASH = 7;
constexpr int STAGE_TACTICAL_GEN_CAPTURES = 8;
constexpr int STAGE_TACTICAL_CAPTURES = 9;
constexpr int STAGE_TACTICAL_CHECKS = 10;
constexpr int STAGE_LIST = 11;
constexpr int STAGE_GAIN_HASH = 12;
constexpr int STAGE_GAIN_GEN_CAPTURES = 13;
constexpr int STAGE_GAIN_CAPTURES = 14;
constexpr int STAGE_GAIN_CHECKS = 15;
constexpr int STAGE_GAIN_QUIETS = 16;
constexpr int STAGE_DONE = 17;

// One per node, in the node's stack frame. The caller sets stage, hash_move, index = 0,
// bad_capture_count = 0 and, where the mode needs them, target_mask, quiet_gain_threshold
// and excluded_move (init_picker does exactly that).
struct MovePicker {
  int stage;
  int quiet_gain_threshold;
  int bad_capture_count;
  int hash_move;
  uint32_t index;
  int excluded_move;
  Bitboard target_mask;
  MoveEntry moves[MOVE_LIST_SIZE];
  MoveEntry bad_captures[MOVE_LIST_SIZE];
};

inline void init_picker(MovePicker* picker, int stage, Move hash_move, Bitboard target_mask = 0) {
  picker->stage = stage;
  picker->quiet_gain_threshold = 0;
  picker->bad_capture_count = 0;
  picker->hash_move = hash_move & MOVE_MASK;
  picker->index = 0;
  picker->excluded_move = 0;
  picker->target_mask = target_mask;
}

// The next entry (key bits included) or 0 when the picker is exhausted; once it returned 0 it
// must not be called again unless the stage was set to STAGE_DONE.
template <Color Us>
MoveEntry next_move(Position* pos, MovePicker* picker);
inline MoveEntry next_move_white(Position* pos, MovePicker* p) { return next_move<WHITE>(pos, p); }
inline MoveEntry next_move_black(Position* pos, MovePicker* p) { return next_move<BLACK>(pos, p); }

// Sorts [begin, end) into descending order and removes the entries of the three moves; the
// list stays 0-terminated.
void sort_quiet_moves(MoveEntry* begin, MoveEntry* end, Move hash, Move killer1, Move killer2);

// Selects the largest entry from `index` on (one pass, the others keep their places in the
// rest of the list); 0 when the list is used up.
MoveEntry select_best(MoveEntry* list, uint32_t index);

// Keys of the evasion lists of the in-check nodes.
enum class EvasionKeys {
  HALF_HISTORY,  // shallow search in check: history / 2 in the key
  HISTORY,       // cut, all and exclusion searches in check
  PV_LIST,       // PV search in check: the hash move keyed first inside the list
};

// Fills `list` with every evasion, ordered: for HALF_HISTORY and HISTORY a pseudo-legal hash
// move stands first as its own element and its duplicate is removed; for PV_LIST the hash
// move's entry gets the top key. Returns the number of evasions generated (without the
// separate hash element). The list is 0-terminated.
template <Color Us>
int prepare_evasions(Position* pos, MoveEntry* list, Move hash, EvasionKeys keys);

}  // namespace tarvelo
