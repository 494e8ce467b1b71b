#include "movegen/see.h"

namespace tarvelo {

template <Color Us>
bool see(Position*, uint32_t) {
  return true;
}

template bool see<WHITE>(Position*, uint32_t);
template bool see<BLACK>(Position*, uint32_t);

}  // namespace tarvelo
