// The root of the search: the list of legal root moves and the root move loop.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "movegen/move_list.h"

namespace tarvelo {

// Legal root moves, 0-terminated. Between passes an entry holds the move in its low 15 bits
// and (score + 32768) of its last result in its upper 16 bits.
extern MoveEntry root_moves[MOVE_LIST_SIZE];

// Evaluates the root and generates its pseudo-legal moves into root_moves (evasions when in
// check). Returns whether the side to move is in check.
template <Color Us>
bool generate_root_moves(Position* pos);
// Whether a pseudo-legal move of the root leaves the mover's own king safe.
template <Color Us>
bool root_move_is_legal(Position* pos, Move m);
// Keeps the legal moves of root_moves and orders them: a quiet `hash_move` first, then
// captures by victim and attacker, then the rest by move code. Returns the number kept.
template <Color Us>
int filter_and_order_root_moves(Position* pos, Move hash_move);

// Keeps only the root moves that are among the `n` moves of `listed`, in their order;
// returns how many remain.
int keep_listed_root_moves(const Move* listed, int n);

// Half a ply, after the move m of Us has been made, for a capture, a check, or a pawn move
// (promotions included) to its fourth rank or beyond with no enemy pawn in the passed-pawn
// span of its destination.
template <Color Us>
int root_extension(const Position* pos, Move m, bool gives_check);

// One pass over the root moves inside (alpha, beta) at `depth` half-plies. Returns the best
// score (-32750 when no move was searched, 0 when the search was stopped).
template <Color Us>
int root_move_loop(Position* pos, int alpha, int beta, int depth);
// The same pass over the moves from root_moves[first] on, for the further lines of a search
// with several lines: the moves before `first` are the lines already found in the iteration.
// Only the pass of line 0 (first == 0) sets the result globals and the time-control flags and
// reports; every pass sorts its own part of the list by score, so that its best move ends at
// root_moves[first].
template <Color Us>
int root_line_loop(Position* pos, int first, int alpha, int beta, int depth);
inline int root_move_loop_white(Position* p, int a, int b, int d) { return root_move_loop<WHITE>(p, a, b, d); }
inline int root_move_loop_black(Position* p, int a, int b, int d) { return root_move_loop<BLACK>(p, a, b, d); }

}  // namespace tarvelo
