#include "search/tt.h"

namespace tarvelo {

int tt_allocate(int megabytes) { return megabytes; }
void tt_clear() {}

}  // namespace tarvelo
