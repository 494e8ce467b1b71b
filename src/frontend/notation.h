// Coordinate move notation and the move list of the "position" command.
#pragma once

#include <cstddef>

#include "board/position.h"

namespace tarvelo {

// Writes the move as e2e4 / e7e8q ("NULL" for 0) into `buffer` (at least 6 bytes). Castling
// reads as the king's move (e1g1), or with UCI_Chess960 on as the king taking its own rook
// (e1h1), the rook being the one of root_position's game. Moves are read the same way.
char* move_to_text(Move m, char* buffer);
// The legal move of the position that the word (of `length` characters, not necessarily
// ended by 0) stands for, or 0. The position is left as it was.
Move read_legal_move(Position* pos, const char* word, size_t length);
// Plays every move of the text; ends the process on a move it cannot find.
void apply_move_list(Position* pos, const char* text);
// Makes a move without counting a node or a ply of the selective depth, or letting the input
// poll fire.
void make_move_silent(Position* pos, Move m);

// A game longer than this many plies has its stack compacted after the next move.
constexpr int GAME_STACK_LIMIT = 640;
// Moves the positions since the last irreversible move (and the one before them) to the
// bottom of the PlyState stack and the key history; older positions can never repeat.
void compact_game_history(Position* pos);

}  // namespace tarvelo
