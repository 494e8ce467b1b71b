// Test helper: UCI_Chess960 on for the life of a scope (FEN castling fields with rook files,
// castling read and written as the king taking its own rook), off again afterwards.
//
//   Chess960Mode on;
//   PositionPtr pos = position_from_fen("bqnb1rkr/... w HFhf - 2 9");
#pragma once

#include "frontend/settings.h"

namespace tarvelo::testing {

struct Chess960Mode {
  Chess960Mode() { chess960_enabled = true; }
  ~Chess960Mode() { chess960_enabled = false; }
  Chess960Mode(const Chess960Mode&) = delete;
  Chess960Mode& operator=(const Chess960Mode&) = delete;
};

}  // namespace tarvelo::testing
