// Move texts for the exchange-test and checking-move tests, which run on an AttackedPosition
// (support/fresh_state.h).
#pragma once

#include <string>

#include "board/types.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

// "e4d6" -> the plain move code (from << 6 | to).
inline Move parse_move(const std::string& text) {
  return make_move_code(square_from_text(text.c_str()), square_from_text(text.c_str() + 2));
}

inline std::string move_text(uint32_t entry) {
  const int from = move_from(entry), to = move_to(entry);
  return std::string{static_cast<char>('a' + file_of(from)), static_cast<char>('1' + rank_of(from)),
                     static_cast<char>('a' + file_of(to)), static_cast<char>('1' + rank_of(to))};
}

}  // namespace tarvelo::test
