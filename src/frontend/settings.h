// Engine settings (changed only by "setoption") and the control flags shared with the search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"

namespace tarvelo {

constexpr int PONDERHIT_NEVER = 1;
constexpr int PONDERHIT_SOMETIMES = 2;
constexpr int PONDERHIT_ALWAYS = 3;

extern bool ponder_enabled;
extern int ponderhit_mode;
extern bool smp_enabled;
extern int64_t num_cpus;
// "NumCPUs" of an engine nobody sets up: the processors, but at most DEFAULT_MAX_THREADS, so
// that it searches the same on every big machine.
int default_thread_count(int processors);
// "Move Overhead" in milliseconds: taken off the remaining time before the limits of a move.
extern int64_t move_overhead_ms;
// UCI_Chess960: FEN castling fields name the castling rooks, castling is written as the
// king taking its own rook.
extern bool chess960_enabled;

extern bool search_running;
extern bool pondering;
// The GUI ended the running search ("stop", "setoption", "ucinewgame", "ponderhit" in the
// Always mode); reset by "go".
extern bool stop_commanded;
extern bool position_valid;
extern bool new_game_pending;

// The main thread's position; every UCI command outside a search works on it.
extern Position root_position;

}  // namespace tarvelo
