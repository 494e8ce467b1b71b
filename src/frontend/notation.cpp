#include "frontend/notation.h"

namespace tarvelo {

char* move_to_text(Move, char* buffer) {
  buffer[0] = 0;
  return buffer;
}
void apply_move_list(Position*, const char*) {}
void make_move_silent(Position*, Move) {}

}  // namespace tarvelo
