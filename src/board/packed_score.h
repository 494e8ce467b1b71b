// A pair of scores (opening, endgame) packed into one signed 32-bit word, so that sums of
// pairs are plain additions. This is the only place that packs and unpacks them.
#pragma once

#include <cstdint>

namespace tarvelo {

using PackedScore = int32_t;

// (opening << 16) + endgame with two's-complement wrap-around.
constexpr PackedScore pack_score(int opening, int endgame) {
  return static_cast<PackedScore>((static_cast<uint32_t>(opening) << 16) +
                                  static_cast<uint32_t>(endgame));
}

// The lower half is sign-extended; the upper half gets back the borrow the lower half took.
constexpr int endgame_of(PackedScore s) { return static_cast<int16_t>(s & 0xFFFF); }
constexpr int opening_of(PackedScore s) { return (s >> 16) + (endgame_of(s) < 0 ? 1 : 0); }

// Blend the two halves by the game phase (32 = all pieces on the board); truncating division.
// The phase is used as given, also above 32.
constexpr int fold_score(PackedScore s, int phase) {
  return (opening_of(s) * phase + endgame_of(s) * (32 - phase)) / 32;
}

}  // namespace tarvelo
