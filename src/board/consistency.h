// A check of the redundant parts of a position against a computation from scratch: the piece
// sets and occupancies against `board`, the king squares, and the keys, material word and
// piece-square sum of the current PlyState. Slow (it walks the board); meant for tests, fuzzing
// and the checked build, never for the search itself.
#pragma once

#include <cstdint>
#include <string>

#include "board/packed_score.h"
#include "board/position.h"

namespace tarvelo {

// key, pawn_key, material word (never with MATERIAL_UNUSUAL) and psq computed from board,
// side_to_move and the current castling rights and en-passant square.
struct FreshState {
  uint64_t key = 0;
  uint64_t pawn_key = 0;
  uint32_t material = 0;
  PackedScore psq = 0;
};
FreshState compute_fresh_state(const Position* pos);

// Empty when bitboards[] (the pieces and both colour sets), occupied, the three rotated
// occupancies and the king squares agree with board[]; otherwise the first mismatch.
std::string board_inconsistency(const Position* pos);
// Empty when key, pawn_key, material word (ignoring MATERIAL_UNUSUAL) and psq of pos->state
// equal compute_fresh_state and every castling right held has its king and rook on their
// start squares; otherwise every field that differs.
std::string state_inconsistency(const Position* pos);
// The board check, then the state check: empty when both pass.
std::string position_inconsistency(const Position* pos);

// The first four FEN fields of the position as its board[] and PlyState hold them (a bishop of
// either square colour is a 'b'), for reports of a damaged position.
std::string board_text(const Position* pos);

// Checked build (TARVELO_CHECKED): called by make, unmake and the null move after each call.
// At the first mismatch it prints what was done (`action` "make"/"unmake"/"null make"/
// "null unmake", the move as from, to and kind), the mismatch and the position to stderr and
// aborts.
void check_position_after(const Position* pos, const char* action, Move m);

}  // namespace tarvelo
