// Legal-move enumeration built on the pseudo-legal generators and the attack pass: the
// reference for counting leaf nodes (perft) and for listing the legal moves of a position.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// All pseudo-legal moves of the side to move: the evasions when it is in check, otherwise
// the captures of every enemy piece followed by the quiet moves. Needs the attack fields of
// the current PlyState.
template <Color Us>
MoveEntry* generate_pseudo_legal(Position* pos, MoveEntry* list);

// Makes the move (given without the generator mark) and computes the new position's attack
// fields. When that leaves the mover's king attacked, the move is taken back and false is
// returned.
template <Color Us>
bool make_if_legal(Position* pos, Move m);

// The legal moves of the position, in generator order, without marks; returns the count.
// Computes the attack fields of the current PlyState first. `moves` has room for 256.
int generate_legal_moves(Position* pos, Move* moves);

// Legal leaf nodes `depth` plies below the position (1 at depth 0). Computes the attack
// fields of the current PlyState first.
uint64_t perft(Position* pos, int depth);

}  // namespace tarvelo
