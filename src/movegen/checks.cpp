#include "movegen/generate.h"

namespace tarvelo {

template <Color Us>
MoveEntry* generate_quiet_checks(Position*, MoveEntry* list, Bitboard) {
  *list = 0;
  return list;
}

template MoveEntry* generate_quiet_checks<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_quiet_checks<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
