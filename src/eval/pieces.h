// Piece terms, king safety, threats and passed pawns of the full evaluation.
#pragma once

#include <cstdint>

#include "board/packed_score.h"
#include "board/position.h"
#include "eval/pawn.h"

namespace tarvelo {

// Scores every knight, bishop, rook and queen of both colours, then the kings, king danger,
// threats, edge-king cut-offs and passed pawns. Returns the sum of these terms (White's view,
// to be added to the pawn score and psq) and writes the attack, checker and x-ray fields of
// the current PlyState and the xray_source arrays. `material_flags` gives the ending kind.
PackedScore evaluate_pieces(Position* pos, const PawnEntry* pawns, uint8_t material_flags);

}  // namespace tarvelo
