#include "movegen/generate.h"

namespace tarvelo {

template <Color Us>
MoveEntry* generate_evasions(Position*, MoveEntry* list, Bitboard) {
  *list = 0;
  return list;
}

template MoveEntry* generate_evasions<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_evasions<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
