#include "eval/pieces.h"

namespace tarvelo {

PackedScore evaluate_pieces(Position*, const PawnEntry*, uint8_t) { return 0; }

}  // namespace tarvelo
