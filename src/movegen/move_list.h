// Move-list entries: the Move in the low 16 bits, a sort key in the high 16 bits; larger
// entries are tried first and lists end with 0. Callers supply room for MOVE_LIST_SIZE.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace tarvelo {

constexpr int MOVE_LIST_SIZE = 256;

// The entry bits of en passant, the promotions and the generator mark: 0 for an ordinary move
// or a castling that the generator did not mark.
constexpr uint32_t SPECIAL_MOVE_BITS = 0xE000;

// Capture keys by [attacker][victim]: (key byte << 24) | flag, the flag comparing value
// classes; the EMPTY column keys non-capturing evasions.
constexpr uint32_t CAPTURE_GAIN = 0x200000;
constexpr uint32_t CAPTURE_EVEN = 0x100000;
constexpr uint32_t GOOD_CAPTURE_MASK = 0x300000;
extern uint32_t capture_order[16][16];

// Fills capture_order; called once at start-up, before init_geometry.
void init_capture_order();

}  // namespace tarvelo
