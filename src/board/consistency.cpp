/*
 * Recomputes from board[] the parts a Position stores redundantly and words the differences as
 * text. The board check rebuilds piece sets, occupancies and king squares; the state check
 * compares the current PlyState with compute_fresh_state. position_inconsistency runs them in that
 * order and stops at a damaged board, and check_position_after turns a non-empty result into a
 * report on stderr and an abort.
 */
#include "board/consistency.h"

#include <cstdio>
#include <cstdlib>

#include "board/castling.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/types.h"
#include "eval/psq.h"

namespace tarvelo {

namespace {

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// Takes out-of-range numbers too, because it also words reports of damaged fields: 28 gives "e4",
// 70 gives "square 70".
std::string square_name(int sq) {
  if (sq < 0 || sq > 63) return "square " + std::to_string(sq);
  return std::string{static_cast<char>('a' + (sq & 7)), static_cast<char>('1' + (sq >> 3))};
}

}  // namespace

FreshState compute_fresh_state(const Position* pos) {
  FreshState f;
  // make_move only XORs changes into the pawn key it carries, so that key can match only if the
  // position was set up from this same base.
  f.pawn_key = PAWN_KEY_BASE;
  uint32_t psq = 0;  // summed unsigned so that a bad table cannot overflow a signed sum
  for (int sq = 0; sq < 64; ++sq) {
    const PieceCode p = pos->board[sq];
    // Invalid codes are skipped, which keeps the table lookups below in range even for a damaged
    // board.
    if (p == EMPTY || p == 8 || p > 15) continue;
    f.key ^= zobrist[p][sq];
    if (piece_kind(p) == WHITE_PAWN || piece_kind(p) == WHITE_KING) f.pawn_key ^= zobrist[p][sq];
    f.material += material_weight[p];
    psq += static_cast<uint32_t>(psq_table[p][sq]);
  }
  f.psq = static_cast<PackedScore>(psq);
  const PlyState* st = pos->state;
  f.key ^= castle_keys[st->castling & 15];
  f.pawn_key ^= castle_keys[st->castling & 15];
  // Zero stands for no en-passant square, which is unambiguous because a1 can never be one.
  if (st->ep_square) f.key ^= ep_keys[st->ep_square & 7];
  if (pos->side_to_move == WHITE) f.key ^= side_key;
  return f;
}

std::string board_inconsistency(const Position* pos) {
  Bitboard expected[16] = {};
  Bitboard files = 0, a8h1 = 0, a1h8 = 0;
  int counts[16] = {};
  for (int sq = 0; sq < 64; ++sq) {
    const PieceCode p = pos->board[sq];
    if (p == EMPTY) continue;
    // Must come before p is used as an index into the 16-entry arrays.
    if (p == 8 || p > 15) return "bad piece code " + std::to_string(p) + " on " + square_name(sq);
    if (piece_kind(p) == WHITE_LIGHT_BISHOP && is_dark_square(sq))
      return "light-square bishop code on dark square " + square_name(sq);
    if (piece_kind(p) == WHITE_DARK_BISHOP && !is_dark_square(sq))
      return "dark-square bishop code on light square " + square_name(sq);
    expected[p] |= bit(sq);
    // p & 8 is 0 for White and 8 for Black, the slots of the two colour sets: a black rook, code
    // 14, lands in slots 14 and 8.
    expected[p & 8] |= bit(sq);
    files |= set_files[sq];
    a8h1 |= set_diag_a8h1[sq];
    a1h8 |= set_diag_a1h8[sq];
    counts[p]++;
  }
  for (int i = 0; i < 16; ++i)
    if (pos->bitboards[i] != expected[i])
      return "bitboards[" + std::to_string(i) + "] is " + hex(pos->bitboards[i]) + ", board says " +
             hex(expected[i]);
  if (pos->occupied != (expected[0] | expected[8]))
    return "occupied is " + hex(pos->occupied) + ", board says " + hex(expected[0] | expected[8]);
  if (pos->occupied_files != files) return "occupied_files is " + hex(pos->occupied_files) + ", board says " + hex(files);
  if (pos->occupied_diag_a8h1 != a8h1)
    return "occupied_diag_a8h1 is " + hex(pos->occupied_diag_a8h1) + ", board says " + hex(a8h1);
  if (pos->occupied_diag_a1h8 != a1h8)
    return "occupied_diag_a1h8 is " + hex(pos->occupied_diag_a1h8) + ", board says " + hex(a1h8);
  if (counts[WHITE_KING] != 1) return std::to_string(counts[WHITE_KING]) + " White kings";
  if (counts[BLACK_KING] != 1) return std::to_string(counts[BLACK_KING]) + " Black kings";
  // The range test comes first so that a damaged square number is never used to index board[].
  if (pos->white_king_square > 63 || pos->board[pos->white_king_square] != WHITE_KING)
    return "white_king_square is " + square_name(pos->white_king_square);
  if (pos->black_king_square > 63 || pos->board[pos->black_king_square] != BLACK_KING)
    return "black_king_square is " + square_name(pos->black_king_square);
  return {};
}

std::string state_inconsistency(const Position* pos) {
  const FreshState f = compute_fresh_state(pos);
  const PlyState* st = pos->state;
  std::string out;
  auto add = [&out](const char* name, uint64_t have, uint64_t fresh) {
    if (!out.empty()) out += "; ";
    out += std::string(name) + " is " + hex(have) + ", fresh " + hex(fresh);
  };
  if (st->key != f.key) add("key", st->key, f.key);
  if (st->pawn_key != f.pawn_key) add("pawn_key", st->pawn_key, f.pawn_key);
  // make_move may set this flag on a promotion and later moves carry it on; a fresh count cannot
  // know it, so it is left out of the comparison.
  if ((st->material & ~MATERIAL_UNUSUAL) != f.material) add("material", st->material, f.material);
  // Going through uint32_t keeps a negative sum at eight hex digits instead of sign-extending it
  // to sixteen.
  if (st->psq != f.psq) add("psq", static_cast<uint32_t>(st->psq), static_cast<uint32_t>(f.psq));
  const CastlingRules& rules = pos->castling_rules;
  for (int i = 0; i < 4; ++i) {
    const PieceCode king = i < 2 ? WHITE_KING : BLACK_KING, rook = i < 2 ? WHITE_ROOK : BLACK_ROOK;
    if (((st->castling >> i) & 1) == 0 ||
        (pos->board[rules.king_from[i]] == king && pos->board[rules.rook_from[i]] == rook))
      continue;
    if (!out.empty()) out += "; ";
    out += "castling right " + std::to_string(1 << i) + " held without its king on " +
           square_name(rules.king_from[i]) + " and rook on " + square_name(rules.rook_from[i]);
  }
  return out;
}

std::string position_inconsistency(const Position* pos) {
  // The state fields are derived from board[], so on a damaged board their differences would only
  // echo the first mismatch.
  std::string board = board_inconsistency(pos);
  if (!board.empty()) return board;
  return state_inconsistency(pos);
}

std::string board_text(const Position* pos) {
  // Indexed by piece code; both bishop codes print alike, and code 8, which is no piece, shows as
  // '?'.
  static const char letters[] = ".PNKBBRQ?pnkbbrq";
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const PieceCode p = pos->board[rank * 8 + file];
      if (p == EMPTY) {
        ++empty;
        continue;
      }
      // The run of empty squares is written before the piece that ends it, so a rank with only a
      // white king on e1 reads 4K3.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += p < 16 ? letters[p] : '?';
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  const PlyState* st = pos->state;
  text += pos->side_to_move == WHITE ? " w " : " b ";
  std::string rights;
  if (st->castling & WHITE_OO) rights += 'K';
  if (st->castling & WHITE_OOO) rights += 'Q';
  if (st->castling & BLACK_OO) rights += 'k';
  if (st->castling & BLACK_OOO) rights += 'q';
  text += rights.empty() ? "-" : rights;
  text += ' ';
  text += st->ep_square ? square_name(st->ep_square) : "-";
  return text;
}

void check_position_after(const Position* pos, const char* action, Move m) {
  const std::string mismatch = position_inconsistency(pos);
  if (mismatch.empty()) return;
  std::fprintf(stderr,
               "position check failed after %s of %s%s (kind %d) at height %d, thread %lld: %s\n"
               "position now: %s\n",
               action, square_name(move_from(m)).c_str(), square_name(move_to(m)).c_str(),
               move_kind(m), pos->height, static_cast<long long>(pos->thread_index),
               mismatch.c_str(), board_text(pos).c_str());
  // abort need not flush open streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace tarvelo
