// Test helpers that place a position on the board by hand (no validation, no evaluation; the
// engine's own set-up is position_from_fen in support/fen_position.h), and that check a
// Position's redundant fields against its board (board/consistency.h), to check what make and
// unmake keep up to date incrementally.
//
//   OwnedPosition owned;                          // zeroed, with its own PlyState stack
//   place_fen(owned.get(), "8/8/... w KQ - 0 1");  // board and fresh keys, material and psq
//   AttackedPosition pos("8/8/... w - - 0 1");     // the same with the attack pass run
//   fen_of(pos) == "8/8/... w - - 0 1";            // and back (full-move number 1)
//   make_for_side(pos, m); unmake_for_side(pos, m);
//   EXPECT_TRUE(board_is_consistent(pos));         // bitboards, occupancies, king squares
//   EXPECT_TRUE(state_is_fresh(pos));              // key, pawn_key, material, psq, key history
//   PositionSnapshot before = take_snapshot(pos);  // ... same_position(before, take_snapshot(pos))
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/consistency.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/position.h"
#include "board/types.h"
#include "eval/attack_info.h"
#include "support/fen_position.h"

namespace tarvelo::test {

// A value-initialised Position that owns its PlyState stack.
struct OwnedPosition : testing::PositionPtr {
  OwnedPosition() : testing::PositionPtr(testing::new_position()) {}
};

// "e4" -> E4.
inline int square_from_text(const char* text) { return make_square(text[0] - 'a', text[1] - '1'); }

// Bitboards, plain and rotated occupancies and king squares agree with `board`.
inline ::testing::AssertionResult board_is_consistent(const Position* pos) {
  const std::string mismatch = board_inconsistency(pos);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

// The current PlyState's keys, material (without MATERIAL_UNUSUAL) and psq are what a fresh
// computation gives, and the key history ends with the current key.
inline ::testing::AssertionResult state_is_fresh(const Position* pos) {
  std::string mismatch = state_inconsistency(pos);
  if (pos->key_history[pos->key_count] != pos->state->key)
    mismatch += " key_history[key_count] differs from the key";
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

// Puts the piece of a FEN letter on an empty square: board, bitboards, occupancies and king
// square, the state left alone. A bishop gets the code of its square's colour.
inline void put_piece(Position* pos, char letter, int sq) {
  static const std::string letters = "PNKBRQ";
  static const PieceCode codes[] = {WHITE_PAWN,         WHITE_KNIGHT, WHITE_KING,
                                    WHITE_LIGHT_BISHOP, WHITE_ROOK,   WHITE_QUEEN};
  PieceCode p = codes[letters.find(static_cast<char>(std::toupper(letter)))];
  if (p == WHITE_LIGHT_BISHOP && is_dark_square(sq)) p = WHITE_DARK_BISHOP;
  if (std::islower(static_cast<unsigned char>(letter))) p |= 8;
  pos->board[sq] = p;
  pos->bitboards[p] |= bit(sq);
  pos->bitboards[p & 8] |= bit(sq);
  occupancy_add(pos, sq);
  if (p == WHITE_KING) pos->white_king_square = static_cast<uint8_t>(sq);
  if (p == BLACK_KING) pos->black_king_square = static_cast<uint8_t>(sq);
}

// Sets up a position from the first four FEN fields (rule50 from the fifth when present; the
// castling letters KQkq with the standard castling squares), by hand: no validation, no
// evaluation. The attack and evaluation fields of the state stay 0.
inline void place_fen(Position* pos, const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep;
  int rule50 = 0;
  in >> placement >> side >> castling >> ep >> rule50;
  std::memset(pos->board, 0, sizeof pos->board);
  std::memset(pos->bitboards, 0, sizeof pos->bitboards);
  pos->occupied = pos->occupied_files = pos->occupied_diag_a8h1 = pos->occupied_diag_a1h8 = 0;
  int sq = A8;
  for (char ch : placement) {
    if (ch == '/') {
      sq -= 16;
    } else if (ch >= '1' && ch <= '8') {
      sq += ch - '0';
    } else {
      put_piece(pos, ch, sq++);
    }
  }
  pos->side_to_move = side == "w" ? WHITE : BLACK;
  pos->height = 0;
  std::memset(static_cast<void*>(pos->state_stack), 0, sizeof(PlyState) * CLEARED_PLY_STATES);
  pos->state = pos->state_stack;
  PlyState* st = pos->state;
  set_standard_castling_rules(&pos->castling_rules);
  for (char ch : castling) {
    if (ch == 'K') st->castling |= WHITE_OO;
    if (ch == 'Q') st->castling |= WHITE_OOO;
    if (ch == 'k') st->castling |= BLACK_OO;
    if (ch == 'q') st->castling |= BLACK_OOO;
  }
  st->ep_square = ep == "-" ? 0 : static_cast<uint8_t>(square_from_text(ep.c_str()));
  st->rule50 = static_cast<uint8_t>(rule50);
  FreshState f = compute_fresh_state(pos);
  st->key = f.key;
  st->pawn_key = f.pawn_key;
  st->material = f.material;
  st->psq = f.psq;
  pos->key_count = 0;
  pos->key_history[0] = st->key;
}

// Make and unmake for whichever side has the move; unmake is called with the side that made
// the move, i.e. the one not to move now.
inline void make_for_side(Position* pos, Move m) {
  if (pos->side_to_move == WHITE)
    make_move_white(pos, m);
  else
    make_move_black(pos, m);
}
inline void unmake_for_side(Position* pos, Move m) {
  if (pos->side_to_move == WHITE)
    unmake_move_black(pos, m);
  else
    unmake_move_white(pos, m);
}

// A placed position with the attack pass run, as the searches have it when they call the
// generators and the exchange test.
struct AttackedPosition : OwnedPosition {
  explicit AttackedPosition(const std::string& fen) {
    place_fen(get(), fen);
    compute_attack_info(get());
  }
};

// The FEN of a position (full-move number 1).
inline std::string fen_of(const Position* pos) {
  return board_text(pos) + " " + std::to_string(pos->state->rule50) + " 1";
}

// Everything make and unmake may touch, copied bit for bit (but `nodes`): the board part of
// the Position, the stack pointers, the key history up to the current key and the raw bytes
// of the current PlyState.
struct PositionSnapshot {
  PieceCode board[64];
  Bitboard bitboards[16];
  Bitboard occupied, occupied_files, occupied_diag_a8h1, occupied_diag_a1h8;
  uint8_t white_xray_source[64], black_xray_source[64];
  uint8_t side_to_move, white_king_square, black_king_square, height;
  const PlyState* state;
  int64_t key_count;
  std::vector<uint64_t> key_history;
  unsigned char state_bytes[sizeof(PlyState)];

  // The current PlyState as a record, to adjust a field the caller expects to differ.
  PlyState ply_state() const {
    PlyState s;
    std::memcpy(static_cast<void*>(&s), state_bytes, sizeof s);
    return s;
  }
  void set_ply_state(const PlyState& s) { std::memcpy(state_bytes, static_cast<const void*>(&s), sizeof s); }
};

inline PositionSnapshot take_snapshot(const Position* pos) {
  PositionSnapshot s;
  std::memcpy(s.board, pos->board, sizeof s.board);
  std::memcpy(s.bitboards, pos->bitboards, sizeof s.bitboards);
  s.occupied = pos->occupied;
  s.occupied_files = pos->occupied_files;
  s.occupied_diag_a8h1 = pos->occupied_diag_a8h1;
  s.occupied_diag_a1h8 = pos->occupied_diag_a1h8;
  std::memcpy(s.white_xray_source, pos->white_xray_source, sizeof s.white_xray_source);
  std::memcpy(s.black_xray_source, pos->black_xray_source, sizeof s.black_xray_source);
  s.side_to_move = pos->side_to_move;
  s.white_king_square = pos->white_king_square;
  s.black_king_square = pos->black_king_square;
  s.height = pos->height;
  s.state = pos->state;
  s.key_count = pos->key_count;
  s.key_history.assign(pos->key_history, pos->key_history + pos->key_count + 1);
  std::memcpy(s.state_bytes, static_cast<const void*>(pos->state), sizeof(PlyState));
  return s;
}

// Names every part in which two snapshots differ.
inline ::testing::AssertionResult same_position(const PositionSnapshot& a, const PositionSnapshot& b) {
  std::string diff;
  auto check = [&diff](bool same, const char* name) {
    if (!same) diff += std::string(" ") + name;
  };
  check(!std::memcmp(a.board, b.board, sizeof a.board), "board");
  check(!std::memcmp(a.bitboards, b.bitboards, sizeof a.bitboards), "bitboards");
  check(a.occupied == b.occupied, "occupied");
  check(a.occupied_files == b.occupied_files, "occupied_files");
  check(a.occupied_diag_a8h1 == b.occupied_diag_a8h1, "occupied_diag_a8h1");
  check(a.occupied_diag_a1h8 == b.occupied_diag_a1h8, "occupied_diag_a1h8");
  check(!std::memcmp(a.white_xray_source, b.white_xray_source, 64), "white_xray_source");
  check(!std::memcmp(a.black_xray_source, b.black_xray_source, 64), "black_xray_source");
  check(a.side_to_move == b.side_to_move, "side_to_move");
  check(a.white_king_square == b.white_king_square, "white_king_square");
  check(a.black_king_square == b.black_king_square, "black_king_square");
  check(a.height == b.height, "height");
  check(a.state == b.state, "state");
  check(a.key_count == b.key_count, "key_count");
  check(a.key_history == b.key_history, "key_history");
  check(!std::memcmp(a.state_bytes, b.state_bytes, sizeof a.state_bytes), "current PlyState");
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs in" << diff;
}

}  // namespace tarvelo::test
