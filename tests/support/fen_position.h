// Test helpers: Positions owned by a test, empty or set up from a FEN text by the engine's
// own FEN set-up (validated, every derived field computed).
//
//   PositionPtr pos = new_position();                 // zeroed, with its own PlyState stack
//   PositionPtr pos = position_from_fen("8/8/... w - - 0 1");
#pragma once

#include <memory>
#include <string>

#include "board/position.h"
#include "frontend/fen.h"
#include "support/mirror.h"

namespace tarvelo::testing {

struct PositionDeleter {
  void operator()(Position* pos) const {
    delete[] pos->state_stack;
    delete pos;
  }
};
using PositionPtr = std::unique_ptr<Position, PositionDeleter>;

// A value-initialised Position that owns its PlyState stack.
inline PositionPtr new_position() {
  PositionPtr pos(new Position());
  position_allocate_stack(pos.get());
  return pos;
}

inline PositionPtr position_from_fen(const std::string& fen) {
  PositionPtr pos = new_position();
  setup_from_fen(pos.get(), fen.c_str());
  return pos;
}

// The colour mirror of support/mirror.h, under the name this namespace's users know.
using test::mirror_fen;

}  // namespace tarvelo::testing
