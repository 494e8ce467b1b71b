// Small building blocks shared by the generators of this folder.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/side.h"
#include "board/types.h"

namespace tarvelo {

// Shifts a set by a signed number of squares (positive toward h8).
template <int D>
constexpr Bitboard shift_by(Bitboard b) {
  if constexpr (D >= 0) {
    return b << D;
  } else {
    return b >> -D;
  }
}

// Pawn geometry of the side to move: the two capture directions, named by the file the
// capture heads for, and the squares from which one of its pawns attacks a square.
template <Color Us>
struct PawnDirs {
  static constexpr int toward_a = Us == WHITE ? 7 : -9;
  static constexpr int toward_h = Us == WHITE ? 9 : -7;
  static constexpr Bitboard not_a_file = ~file_mask[0];
  static constexpr Bitboard not_h_file = ~file_mask[7];
  static constexpr Bitboard second_rank = rank_mask[Us == WHITE ? 1 : 6];
  static constexpr Bitboard seventh_rank = rank_mask[Us == WHITE ? 6 : 1];
  static constexpr Bitboard third_rank = rank_mask[Us == WHITE ? 2 : 5];
  static constexpr Bitboard last_rank = rank_mask[Us == WHITE ? 7 : 0];
};

template <Color Us>
inline Bitboard pawn_attackers_of(int sq) {
  return Us == WHITE ? pawn_attacks_black[sq] : pawn_attacks_white[sq];
}

constexpr uint32_t entry_of(int from, int to, int kind = MOVE_NORMAL) {
  return static_cast<uint32_t>(kind << 12 | from << 6 | to);
}

}  // namespace tarvelo
