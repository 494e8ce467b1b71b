// The two stages of the piece evaluation, exposed for the tests: the piece visits and what
// follows them (kings, king danger, threats, edge kings, passed pawns).
#pragma once

#include <cstdint>

#include "board/packed_score.h"
#include "board/position.h"
#include "eval/pawn.h"

namespace tarvelo {

// Accumulators that the piece visits hand to the king-safety and threat terms.
struct PieceEvalState {
  uint32_t king_attack[2];  // by colour of the king attacked: attackers << 16 | weight sum
  int threats[2];           // by colour of the side making the threats
};

// Visits every pawn, knight, bishop, rook and queen of both colours (White first); writes
// the attack, checker and x-ray fields except the kings' share and returns the terms.
PackedScore evaluate_piece_terms(Position* pos, const PawnEntry* pawns, PieceEvalState* acc);

// Kings, king danger, threats, edge kings and passed pawns, after evaluate_piece_terms.
PackedScore evaluate_king_terms(Position* pos, const PawnEntry* pawns, uint8_t material_flags,
                                const PieceEvalState* acc);

// Opening value of the king danger of one king: its attack accumulator, the opening half of
// its shelter penalty, and the attacker's queen and rook-bishop-knight counts.
int king_danger(uint32_t king_attack, int shelter, bool attacker_has_queen, int attacker_pieces);

}  // namespace tarvelo
