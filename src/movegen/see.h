// Static exchange test: does a move of the side to move lose more than 60 (pawn = 100)?
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

inline constexpr int see_value[16] = {0, 100, 325, 12345678, 325, 325, 500, 975,
                                      0, 100, 325, 12345678, 325, 325, 500, 975};

// True when the move (entry or Move; only from and to are read) loses at most 60.
template <Color Us>
bool see(Position* pos, uint32_t move);
inline bool see_white(Position* pos, uint32_t move) { return see<WHITE>(pos, move); }
inline bool see_black(Position* pos, uint32_t move) { return see<BLACK>(pos, move); }

}  // namespace tarvelo
