// Position set-up from FEN, and the derivation and validation of every redundant field.
#pragma once

#include "board/position.h"

namespace tarvelo {

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The "position" command with the text after "position ".
void handle_position_command(Position* pos, const char* text);
// Reads the six FEN fields; returns the text just after them. Ends the process on bad input.
const char* setup_from_fen(Position* pos, const char* text);
// Fills `board` from the placement field.
void parse_fen_board(Position* pos, const char* word);
// Derives every other field from board, side to move, castling, ep square and rule50, and
// validates the position (ends the process when it is impossible).
void init_position(Position* pos);

}  // namespace tarvelo
