#include "movegen/generate.h"

namespace tarvelo {

template <Color Us>
MoveEntry* generate_quiet_moves(Position*, MoveEntry* list) {
  *list = 0;
  return list;
}
template <Color Us>
MoveEntry* generate_gain_moves(Position*, MoveEntry* list, int) {
  *list = 0;
  return list;
}

template MoveEntry* generate_quiet_moves<WHITE>(Position*, MoveEntry*);
template MoveEntry* generate_quiet_moves<BLACK>(Position*, MoveEntry*);
template MoveEntry* generate_gain_moves<WHITE>(Position*, MoveEntry*, int);
template MoveEntry* generate_gain_moves<BLACK>(Position*, MoveEntry*, int);

}  // namespace tarvelo
