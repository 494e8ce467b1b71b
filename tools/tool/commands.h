// Subcommands of tarvelo-tool. Each takes the arguments after its own name (argv[0] is the
// first of them) and returns the exit status; TOOL_USAGE asks main to print the usage text.
#pragma once

namespace tarvelo {

constexpr int TOOL_USAGE = -1;

// show startpos|FEN [moves M1 M2 ...]: every field of the set-up position and its evaluation.
int tool_show(int argc, char** argv);
// perft DEPTH [startpos|FEN] [moves ...]: legal leaf counts per root move.
int tool_perft(int argc, char** argv);
// legal [startpos|FEN] [moves ...]: the legal moves, sorted. legal --stdin: the same for
// each position line read, the moves of each on one line.
int tool_legal(int argc, char** argv);
// evalbench [PASSES]: nanoseconds per full static evaluation over fixed positions.
int tool_evalbench(int argc, char** argv);
// bench [DEPTH]: fixed-depth searches of the bench positions; ends with nodes=, time_ms=, nps=.
int tool_bench(int argc, char** argv);
// search startpos|FEN DEPTH BETA [cut|all|shallow]: one zero-window node on a fresh table.
int tool_search(int argc, char** argv);

// --chess960 before the subcommand: positions are set up and moves read and written as the
// engine does with UCI_Chess960 on. A FEN whose castling field names files turns it on for
// that position anyway.
extern bool tool_chess960;

// Sets up root_position from "startpos|FEN [moves M1 M2 ...]" in argv[0..argc) exactly as
// the engine's "position" command would (bad FENs and moves end the process the same way).
// With `position_required` false an empty list means the initial position. Returns false
// when the arguments do not have that shape. `fen` receives the FEN used.
bool tool_set_up_position(int argc, char** argv, bool position_required, const char** fen);

}  // namespace tarvelo
