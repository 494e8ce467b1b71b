// Positions for the exchange-test and checking-move tests: set up from a FEN with the attack
// pass run, as the searches have it when they call these routines.
#pragma once

#include <string>

#include "board/types.h"
#include "eval/attack_info.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

struct AttackedPosition {
  OwnedPosition owned;
  explicit AttackedPosition(const std::string& fen) {
    place_fen(owned.get(), fen);
    compute_attack_info(owned.get());
  }
  Position* get() { return owned.get(); }
};

inline int parse_square(const char* text) { return make_square(text[0] - 'a', text[1] - '1'); }

// "e4d6" -> the plain move code (from << 6 | to).
inline Move parse_move(const std::string& text) {
  return make_move_code(parse_square(text.c_str()), parse_square(text.c_str() + 2));
}

inline std::string move_text(uint32_t entry) {
  const int from = move_from(entry), to = move_to(entry);
  return std::string{static_cast<char>('a' + file_of(from)), static_cast<char>('1' + rank_of(from)),
                     static_cast<char>('a' + file_of(to)), static_cast<char>('1' + rank_of(to))};
}

}  // namespace tarvelo::test
