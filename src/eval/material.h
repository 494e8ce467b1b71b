// The material table: value, score scale and flags for every combination of piece counts.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvelo {

struct MaterialEntry {
  int16_t value;        // White's view, drawishness factor applied
  uint8_t score_scale;  // multiplier in 1/128 for the whole final score
  uint8_t flags;
};

constexpr int MATERIAL_TABLE_SIZE = 419904;

// Flag bits.
constexpr uint8_t BLACK_HAS_PIECES = 0x01;  // null-move permission of Black
constexpr uint8_t WHITE_HAS_PIECES = 0x02;  // null-move permission of White
constexpr uint8_t ENDGAME_KIND_MASK = 0x1C;
constexpr uint8_t WHITE_LONE_MINOR = 0x20;
constexpr uint8_t BLACK_LONE_MINOR = 0x40;
constexpr uint8_t KBN_MATE = 0x80;

// Special endings (the flag field holds kind << 2).
constexpr int EG_NONE = 0;
constexpr int EG_QUEENS = 1;
constexpr int EG_ROOKS = 2;
constexpr int EG_BISHOPS_SAME = 3;
constexpr int EG_BISHOPS_OPPOSITE = 4;
constexpr int EG_KNIGHTS = 5;
constexpr int EG_KNIGHT_BISHOP = 6;
constexpr int EG_SINGLE_PAWN = 7;
constexpr int endgame_kind(uint8_t flags) { return (flags & ENDGAME_KIND_MASK) >> 2; }

extern MaterialEntry material_table[MATERIAL_TABLE_SIZE];

// Computes the entry of one index.
void material_table_init_entry(int index);
// Fills the whole table, index by index.
void material_table_init();

// Whether every piece count of the position fits the table's radices.
bool material_counts_fit(const Position* pos);
// Plain material count for positions whose counts do not fit the table (White's view).
int material_fallback_value(const Position* pos);
// Flags for such positions: the has-pieces bits only.
uint8_t material_fallback_flags(const Position* pos);

}  // namespace tarvelo
