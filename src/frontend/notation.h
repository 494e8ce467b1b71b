// Coordinate move notation and the move list of the "position" command.
#pragma once

#include "board/position.h"

namespace tarvelo {

// Writes the move as e2e4 / e7e8q ("NULL" for 0) into `buffer` (at least 6 bytes).
char* move_to_text(Move m, char* buffer);
// Plays every move of the text; ends the process on a move it cannot find.
void apply_move_list(Position* pos, const char* text);
// Makes a move without counting a node or letting the input poll fire.
void make_move_silent(Position* pos, Move m);

}  // namespace tarvelo
