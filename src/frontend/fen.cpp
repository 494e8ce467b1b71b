#include "frontend/fen.h"

namespace tarvelo {

void handle_position_command(Position*, const char*) {}
const char* setup_from_fen(Position*, const char* text) { return text; }
void parse_fen_board(Position*, const char*) {}
void init_position(Position*) {}

}  // namespace tarvelo
