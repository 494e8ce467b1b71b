// Pseudo-legal move generators by kind of move. Each appends to a caller-supplied list, ends
// it with 0 and returns the address of that 0, so lists can be chained. The attack fields of
// the current PlyState must be valid (evaluate or compute_attack_info has run).
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// Captures of pieces in `targets`, en passant and the promotions that matter in quiescence.
template <Color Us>
MoveEntry* generate_captures(Position* pos, MoveEntry* list, Bitboard targets);
// Every quiet move and the under-promotions, keyed by history; MOVE_FLAG on direct checks.
template <Color Us>
MoveEntry* generate_quiet_moves(Position* pos, MoveEntry* list);
// Quiet moves whose positional gain reaches `threshold`, sorted.
template <Color Us>
MoveEntry* generate_gain_moves(Position* pos, MoveEntry* list, int threshold);
// Check evasions to squares in `targets` (side to move in check).
template <Color Us>
MoveEntry* generate_evasions(Position* pos, MoveEntry* list, Bitboard targets);
// Quiet checking moves (and checking pawn captures) to squares outside own pieces and
// `excluded`.
template <Color Us>
MoveEntry* generate_quiet_checks(Position* pos, MoveEntry* list, Bitboard excluded);

inline MoveEntry* generate_captures_white(Position* p, MoveEntry* l, Bitboard t) {
  return generate_captures<WHITE>(p, l, t);
}
inline MoveEntry* generate_captures_black(Position* p, MoveEntry* l, Bitboard t) {
  return generate_captures<BLACK>(p, l, t);
}
inline MoveEntry* generate_quiet_moves_white(Position* p, MoveEntry* l) {
  return generate_quiet_moves<WHITE>(p, l);
}
inline MoveEntry* generate_quiet_moves_black(Position* p, MoveEntry* l) {
  return generate_quiet_moves<BLACK>(p, l);
}
inline MoveEntry* generate_gain_moves_white(Position* p, MoveEntry* l, int threshold) {
  return generate_gain_moves<WHITE>(p, l, threshold);
}
inline MoveEntry* generate_gain_moves_black(Position* p, MoveEntry* l, int threshold) {
  return generate_gain_moves<BLACK>(p, l, threshold);
}
inline MoveEntry* generate_evasions_white(Position* p, MoveEntry* l, Bitboard t) {
  return generate_evasions<WHITE>(p, l, t);
}
inline MoveEntry* generate_evasions_black(Position* p, MoveEntry* l, Bitboard t) {
  return generate_evasions<BLACK>(p, l, t);
}
inline MoveEntry* generate_quiet_checks_white(Position* p, MoveEntry* l, Bitboard excluded) {
  return generate_quiet_checks<WHITE>(p, l, excluded);
}
inline MoveEntry* generate_quiet_checks_black(Position* p, MoveEntry* l, Bitboard excluded) {
  return generate_quiet_checks<BLACK>(p, l, excluded);
}

}  // namespace tarvelo
