#include "board/make_move.h"

namespace tarvelo {

template <Color Us>
void make_move(Position*, Move) {}
template <Color Us>
void unmake_move(Position*, Move) {}
template <Color Us>
void castle_rook(Position*, int) {}
template <Color Us>
void uncastle_rook(Position*, int) {}
template <Color Us>
bool move_is_pseudo_legal(Position*, Move) {
  return false;
}
void make_null_move(Position*) {}
void unmake_null_move(Position*) {}

template void make_move<WHITE>(Position*, Move);
template void make_move<BLACK>(Position*, Move);
template void unmake_move<WHITE>(Position*, Move);
template void unmake_move<BLACK>(Position*, Move);
template void castle_rook<WHITE>(Position*, int);
template void castle_rook<BLACK>(Position*, int);
template void uncastle_rook<WHITE>(Position*, int);
template void uncastle_rook<BLACK>(Position*, int);
template bool move_is_pseudo_legal<WHITE>(Position*, Move);
template bool move_is_pseudo_legal<BLACK>(Position*, Move);

}  // namespace tarvelo
