#include "search/limits.h"

namespace tarvelo {

SearchLimits search_limits;

}  // namespace tarvelo
