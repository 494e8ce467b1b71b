#include "search/picker.h"

#include <algorithm>
#include <functional>

#include "board/make_move.h"
#include "board/side.h"
#include "movegen/generate.h"
#include "movegen/see.h"
#include "search/history.h"

namespace tarvelo {

namespace {

bool usable_hash_move(Position* pos, MovePicker* picker, auto pseudo_legal) {
  return picker->hash_move != 0 && pseudo_legal(pos, static_cast<Move>(picker->hash_move));
}

// Killers are quiet moves of this ply from sibling nodes; they are tried only when they are
// not the hash move, their destination is empty and they are possible here.
template <Color Us>
bool usable_killer(Position* pos, const MovePicker* picker, Move killer) {
  return killer != 0 && killer != picker->hash_move && pos->board[move_to(killer)] == EMPTY &&
         move_is_pseudo_legal<Us>(pos, killer);
}

// Best remaining capture other than the hash move (which was handed out already).
MoveEntry next_capture(MovePicker* picker) {
  for (;;) {
    MoveEntry e = select_best(picker->moves, picker->index);
    if (e == 0) return 0;
    ++picker->index;
    if (static_cast<int>(e & MOVE_MASK) != picker->hash_move) return e;
  }
}

}  // namespace

MoveEntry select_best(MoveEntry* list, uint32_t index) {
  MoveEntry held = list[index];
  if (held == 0) return 0;
  for (MoveEntry* p = list + index + 1; *p != 0; ++p) {
    if (*p > held) {
      MoveEntry larger = *p;
      *p = held;
      held = larger;
    }
  }
  list[index] = held;
  return held;
}

void sort_quiet_moves(MoveEntry* begin, MoveEntry* end, Move hash, Move killer1, Move killer2) {
  auto excluded = [&](MoveEntry e) {
    Move m = e & MOVE_MASK;
    return m == hash || m == killer1 || m == killer2;
  };
  MoveEntry* out = begin;
  for (MoveEntry* p = begin; p < end; ++p)
    if (!excluded(*p)) *out++ = *p;
  for (MoveEntry* p = out; p < end; ++p) *p = 0;
  // Descending order of the whole entry: equal history keys are ordered by the low half, so
  // moves with the direct-check mark come first. No two entries are equal, so the order is
  // fully determined.
  std::sort(begin, out, std::greater<MoveEntry>());
}

template <Color Us>
MoveEntry next_move(Position* pos, MovePicker* picker) {
  constexpr Color Them = Side<Us>::them;
  auto pseudo_legal = [](Position* p, Move m) { return move_is_pseudo_legal<Us>(p, m); };
  PlyState* s = pos->state;
  MoveEntry e;
  switch (picker->stage) {
    case STAGE_HASH:
      picker->stage = STAGE_GEN_CAPTURES;
      if (usable_hash_move(pos, picker, pseudo_legal)) return picker->hash_move;
      [[fallthrough]];
    case STAGE_GEN_CAPTURES:
      picker->stage = STAGE_CAPTURES;
      picker->index = 0;
      generate_captures<Us>(pos, picker->moves, pieces_of<Them>(pos));
      [[fallthrough]];
    case STAGE_CAPTURES:
      while ((e = next_capture(picker)) != 0) {
        // Winning and even captures need no exchange test; the others are tried at the very
        // end when they lose material.
        if ((e & GOOD_CAPTURE_MASK) != 0 || see<Us>(pos, e)) return e;
        picker->bad_captures[picker->bad_capture_count++] = e;
      }
      picker->stage = STAGE_KILLER1;
      [[fallthrough]];
    case STAGE_KILLER1:
      picker->stage = STAGE_KILLER2;
      if (usable_killer<Us>(pos, picker, s->killer1)) return s->killer1;
      [[fallthrough]];
    case STAGE_KILLER2: {
      // The quiet list is built on entering its stage, so that killer 2 already comes out in
      // it (the searches treat every move of that stage as a late quiet move).
      picker->stage = STAGE_QUIETS;
      picker->index = 0;
      MoveEntry* end = generate_quiet_moves<Us>(pos, picker->moves);
      sort_quiet_moves(picker->moves, end, static_cast<Move>(picker->hash_move), s->killer1,
                       s->killer2);
      if (usable_killer<Us>(pos, picker, s->killer2)) return s->killer2;
    }
      [[fallthrough]];
    case STAGE_QUIETS:
      if ((e = picker->moves[picker->index++]) != 0) return e;
      picker->bad_captures[picker->bad_capture_count] = 0;
      picker->index = 0;
      picker->stage = STAGE_BAD_CAPTURES;
      [[fallthrough]];
    case STAGE_BAD_CAPTURES:
      return picker->bad_captures[picker->index++];

    case STAGE_TACTICAL_HASH:
      picker->stage = STAGE_TACTICAL_GEN_CAPTURES;
      if (usable_hash_move(pos, picker, pseudo_legal)) return picker->hash_move;
      [[fallthrough]];
    case STAGE_TACTICAL_GEN_CAPTURES:
      picker->stage = STAGE_TACTICAL_CAPTURES;
      picker->index = 0;
      generate_captures<Us>(pos, picker->moves, picker->target_mask);
      [[fallthrough]];
    case STAGE_TACTICAL_CAPTURES:
      if ((e = next_capture(picker)) != 0) return e;
      picker->index = 0;
      picker->stage = STAGE_TACTICAL_CHECKS;
      // Checks go to squares outside the targets, so a checking capture of a dropped target
      // comes here.
      generate_quiet_checks<Us>(pos, picker->moves, picker->target_mask);
      [[fallthrough]];
    case STAGE_TACTICAL_CHECKS:
    case STAGE_LIST:
      return picker->moves[picker->index++];

    case STAGE_GAIN_HASH:
      picker->stage = STAGE_GAIN_GEN_CAPTURES;
      if (usable_hash_move(pos, picker, pseudo_legal)) return picker->hash_move;
      [[fallthrough]];
    case STAGE_GAIN_GEN_CAPTURES:
      picker->stage = STAGE_GAIN_CAPTURES;
      picker->index = 0;
      generate_captures<Us>(pos, picker->moves, pieces_of<Them>(pos));
      [[fallthrough]];
    case STAGE_GAIN_CAPTURES:
      if ((e = next_capture(picker)) != 0) return e;
      picker->index = 0;
      picker->stage = STAGE_GAIN_CHECKS;
      picker->target_mask = pieces_of<Them>(pos);
      generate_quiet_checks<Us>(pos, picker->moves, picker->target_mask);
      [[fallthrough]];
    case STAGE_GAIN_CHECKS:
      if ((e = picker->moves[picker->index++]) != 0) return e;
      picker->index = 0;
      picker->stage = STAGE_GAIN_QUIETS;
      generate_gain_moves<Us>(pos, picker->moves, picker->quiet_gain_threshold);
      [[fallthrough]];
    case STAGE_GAIN_QUIETS:
      return picker->moves[picker->index++];

    default:
      return 0;
  }
}

template <Color Us>
int prepare_evasions(Position* pos, MoveEntry* list, Move hash, EvasionKeys keys) {
  const PlyState* s = pos->state;
  hash &= MOVE_MASK;
  MoveEntry* first = list;
  bool hash_first = keys != EvasionKeys::PV_LIST && hash != 0 && move_is_pseudo_legal<Us>(pos, hash);
  if (hash_first) *first++ = hash;
  MoveEntry* end = generate_evasions<Us>(pos, first, ~Bitboard{0});
  int count = static_cast<int>(end - first);
  for (MoveEntry* p = first; p < end; ++p) {
    MoveEntry e = *p;
    Move m = e & MOVE_MASK;
    if (hash_first && m == hash) {
      e = 0;
    } else if (keys == EvasionKeys::PV_LIST && hash != 0 && m == hash) {
      e |= 0xFFFF0000u;
    } else if (e > 0x80000000u) {
      // a capture keeps its generator key
    } else if (m == s->killer1) {
      e |= 0x7FFF8000u;
    } else if (m == s->killer2) {
      e |= 0x7FFF0000u;
    } else {
      uint32_t history = history_entry(pos, m);
      e |= keys == EvasionKeys::HALF_HISTORY ? ((history << 15) & 0xFFFF0000u) : (history << 15);
    }
    *p = e;
  }
  // Insertion sort, descending; a removed duplicate (0) sinks to the end and ends the list.
  for (MoveEntry* p = first + 1; p < end; ++p) {
    MoveEntry e = *p;
    MoveEntry* q = p;
    while (q > first && *(q - 1) < e) {
      *q = *(q - 1);
      --q;
    }
    *q = e;
  }
  return count;
}

template MoveEntry next_move<WHITE>(Position*, MovePicker*);
template MoveEntry next_move<BLACK>(Position*, MovePicker*);
template int prepare_evasions<WHITE>(Position*, MoveEntry*, Move, EvasionKeys);
template int prepare_evasions<BLACK>(Position*, MoveEntry*, Move, EvasionKeys);

}  // namespace tarvelo
