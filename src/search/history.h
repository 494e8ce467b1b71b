// History of quiet moves that caused cut-offs, one slice per search thread.
#pragma once

#include <cstdint>

namespace tarvelo {

constexpr uint16_t HISTORY_INITIAL = 2048;
constexpr int HISTORY_MAX = 0xFF00;

// [thread][piece code of the mover][to square]
extern uint16_t history_table[8][16][64];
void history_reset();

}  // namespace tarvelo
