// The UCI command loop: reading lines, the dispatcher, the options, the new-game reset.
#pragma once

#include "board/position.h"

namespace tarvelo {

// Reads one line from standard input and executes it; ends the process with status 0 at the
// end of input (a GUI that died must not leave the engine running). The end of input during a
// search first ends the search as "stop" does, so that its bestmove line is printed.
void read_and_execute_line(Position* pos);
// Recognises the command of `line` and carries it out. The line may be modified.
void execute_command(Position* pos, char* line);
// Parses and applies a "setoption" line; malformed lines change nothing.
void apply_setoption(char* line);
// The reply to "uci".
void send_uci_identification();
// Resets the game to the initial position and clears every learned table.
void new_game(Position* pos);
// Parks the worker threads and, inside a search, leaves it (throws SearchAbort).
void stop_search();

}  // namespace tarvelo
