#include "eval/pawn_ending.h"

namespace tarvelo {

template <Color Us>
void pawn_ending(Position*, int, int, PawnEntry*) {}

template void pawn_ending<WHITE>(Position*, int, int, PawnEntry*);
template void pawn_ending<BLACK>(Position*, int, int, PawnEntry*);

}  // namespace tarvelo
