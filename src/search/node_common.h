// Rules shared by the node searches: draws by repetition and the fifty-move rule, the
// stack guard, legality and check after a move, the reverse-move rule, the passed-pawn test.
#pragma once

#include "board/geometry.h"
#include "board/position.h"
#include "board/side.h"
#include "board/types.h"
#include "eval/gain.h"
#include "eval/material.h"
#include "search/score.h"

namespace tarvelo {

// Lines are bounded only by repetitions and the fifty-move rule; below this height (and
// with this much room left in the key history) a node returns its static evaluation
// instead of going deeper, so the PlyState stack and key history can never overflow.
constexpr int MAX_SEARCH_HEIGHT = 200;
constexpr int KEY_HISTORY_RESERVE = 8;
inline bool search_stack_full(const Position* pos) {
  return pos->height >= MAX_SEARCH_HEIGHT ||
         pos->key_count >= KEY_HISTORY_SIZE - KEY_HISTORY_RESERVE;
}

// A position seen 4, 6, 8 ... plies back within the reversible-move window is a draw.
inline bool is_repetition(const Position* pos) {
  const PlyState* s = pos->state;
  int rule50 = s->rule50;
  if (rule50 < 4) return false;
  int64_t n = pos->key_count;
  uint64_t key = s->key;
  for (int i = 4; i <= n && i <= rule50; i += 2)
    if (pos->key_history[n - i] == key) return true;
  return false;
}

// A stopped thread, the fifty-move rule and a repetition end a node with 0.
inline bool ends_with_zero(const Position* pos) {
  return stop_requested(pos) || pos->state->rule50 >= 100 || is_repetition(pos);
}

// The first steps of a node searched with the window (alpha, beta): a window wholly beyond
// [-limit, limit] returns the limit, and a full stack the static evaluation. True with
// `*result` set when the node ends here.
inline bool window_entry_ends(const Position* pos, int alpha, int beta, int limit, int* result) {
  if (beta < -limit) {
    *result = -limit;
    return true;
  }
  if (alpha > limit) {
    *result = limit;
    return true;
  }
  if (search_stack_full(pos)) {
    *result = pos->state->static_eval;
    return true;
  }
  return false;
}
inline bool zero_window_entry_ends(const Position* pos, int beta, int* result) {
  return window_entry_ends(pos, beta, beta, ZERO_WINDOW_LIMIT, result);
}
inline bool open_window_entry_ends(const Position* pos, int alpha, int beta, int* result) {
  return window_entry_ends(pos, alpha, beta, PV_LIMIT, result);
}

// After Us has made a move and the new position was evaluated: did Us leave its own king
// attacked, and does the move give check?
template <Color Us>
inline bool left_own_king_attacked(const Position* pos) {
  return king_checkers_of<Us>(pos->state) != 0;
}
template <Color Us>
inline bool move_gave_check(const Position* pos) {
  return king_checkers_of<Side<Us>::them>(pos->state) != 0;
}
// Is the side to move (Us) in check in the current position?
template <Color Us>
inline bool in_check(const Position* pos) {
  return king_checkers_of<Us>(pos->state) != 0;
}

// The material flag of Us having pieces besides pawns: Us may pass (the null move), and a
// quiet evasion or a lower bound without a move may be pruned or trusted.
template <Color Us>
constexpr uint8_t own_pieces_flag = Us == WHITE ? WHITE_HAS_PIECES : BLACK_HAS_PIECES;

// Quiet for history and killers: nothing on the destination, not en passant or a promotion.
// Read before the move is made.
inline bool is_quiet_move(const Position* pos, uint32_t m) {
  return pos->board[move_to(m)] == EMPTY && move_kind(m) != MOVE_EN_PASSANT && !is_promotion(m);
}

// Undoing one's own last move (an ordinary move back to an empty square) can at best reach a
// repetition, worth 0.
inline bool is_reverse_move(const Position* pos, uint32_t m) {
  const PlyState* s = pos->state;
  if (s->rule50 < 2) return false;
  Move previous = (s - 1)->move;
  if (previous == 0 || move_kind(previous) != MOVE_NORMAL) return false;
  return (m & MOVE_MASK) == make_move_code(move_to(previous), move_from(previous)) &&
         pos->board[move_to(m)] == EMPTY;
}

// After Us moved: does an own pawn stand on `to` with no enemy pawn in its passed span?
template <Color Us>
inline bool is_passed_pawn_move(const Position* pos, int to) {
  constexpr Color Them = Side<Us>::them;
  const Bitboard* span = Us == WHITE ? passed_mask_white : passed_mask_black;
  return pos->board[to] == Side<Us>::PAWN && (span[to] & piece_set<Them>(pos, WHITE_PAWN)) == 0;
}

// Positional gain learned for a quiet move of the piece on its from-square.
inline int move_gain(const Position* pos, uint32_t m) {
  return gain_table[pos->thread_index][pos->board[move_from(m)]][m & 0xFFF];
}

// The best-move slot of a node: the move field of the PlyState above the node's own.
inline Move& best_move_slot(Position* pos) { return (pos->state + 1)->move; }

}  // namespace tarvelo
