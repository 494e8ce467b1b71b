// Evaluation of positions with kings and pawns only, with the exact KPK verdicts.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "eval/pawn.h"

namespace tarvelo {

// Byte [strong king][weak king][pawn rank index - 1], bit = pawn file, in the pawn side's
// orientation; set means the side with the pawn wins.
extern uint8_t kpk_pawn_to_move[64][64][6];
extern uint8_t kpk_defender_to_move[64][64][6];
// Generates both tables by retrograde analysis; called once at start-up.
void kpk_init();

// Us is the side to move. Writes static_eval, the attack and checker fields and clears both
// x-ray blocker sets. The caller has already copied the material flags into the PlyState
// (the single-pawn ending is recognised from them).
template <Color Us>
void pawn_ending(Position* pos, int value, int score_scale, PawnEntry* pawns);
inline void pawn_ending_white(Position* pos, int value, int scale, PawnEntry* pawns) {
  pawn_ending<WHITE>(pos, value, scale, pawns);
}
inline void pawn_ending_black(Position* pos, int value, int scale, PawnEntry* pawns) {
  pawn_ending<BLACK>(pos, value, scale, pawns);
}

}  // namespace tarvelo
