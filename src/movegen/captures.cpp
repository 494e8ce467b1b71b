#include "movegen/generate.h"

namespace tarvelo {

template <Color Us>
MoveEntry* generate_captures(Position*, MoveEntry* list, Bitboard) {
  *list = 0;
  return list;
}

template MoveEntry* generate_captures<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_captures<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
