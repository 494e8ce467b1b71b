#include "movegen/see.h"

#include "board/geometry.h"
#include "board/side.h"

namespace tarvelo {

namespace {

// Values inside the exchange: a king can only "capture" when nothing defends the square, so
// the opponent's king is worth a sure win and the mover's own king a sure loss.
constexpr int OPPONENT_KING_VALUE = 12345;
constexpr int OWN_KING_VALUE = 23456;
constexpr int KING_ONLY = -1;          // the capturing side has nothing but its king
constexpr int SEE_MARGIN = -60;        // a loss of up to 60 still counts as safe
constexpr int KING_CAPTURE_SEEN = 6174;  // balance that only a king capture can reach

// Slider attacks from `from` along the line of `kind`, read with the occupancy index of the
// line through `target` (the same line, so no occupancy update is ever needed).
inline Bitboard line_attacks(const Position* pos, int from, int target, int kind) {
  switch (kind) {
    case LINE_DIAG_A8H1:
      return diag_a8h1_attacks[from][(pos->occupied_diag_a8h1 >> shift_diag_a8h1[target]) & 63];
    case LINE_DIAG_A1H8:
      return diag_a1h8_attacks[from][(pos->occupied_diag_a1h8 >> shift_diag_a1h8[target]) & 63];
    case LINE_RANK:
      return rank_attacks[from][(pos->occupied >> shift_rank[target]) & 63];
    case LINE_FILE:
      return file_attacks[from][(pos->occupied_files >> shift_files[target]) & 63];
    default:
      return 0;
  }
}

inline bool is_diagonal(int kind) { return kind == LINE_DIAG_A8H1 || kind == LINE_DIAG_A1H8; }

// The pieces that still may join the exchange on `target`.
struct Exchange {
  Bitboard attackers;  // pieces attacking the target now
  Bitboard unseen;     // squares whose pieces have not yet been attackers
  Bitboard diagonal;   // bishops and queens that take part
  Bitboard straight;   // rooks and queens that take part
  int target;
};

// A slider on `from` has left the attackers: the piece behind it on the same line joins.
inline void add_xray(const Position* pos, Exchange* ex, int from, Bitboard movers) {
  ex->attackers |= line_attacks(pos, from, ex->target, line_kind[from][ex->target]) &
                   ex->unseen & movers;
}

// Colour C captures on the target with its least valuable attacker, which leaves the set
// (a king stays). Returns the capturing piece's value, KING_ONLY when only the king can
// capture, or 0 when C has no attacker.
template <Color C>
inline int capture_least_valuable(const Position* pos, Exchange* ex) {
  Bitboard mine = ex->attackers & pieces_of<C>(pos);
  if (!mine) return 0;
  Bitboard set = mine & piece_set<C>(pos, WHITE_PAWN);
  if (set) {
    ex->attackers &= square_clear[lsb(set)];
    return 100;
  }
  set = mine & piece_set<C>(pos, WHITE_KNIGHT);
  if (set) {
    ex->attackers &= square_clear[lsb(set)];
    return 325;
  }
  set = mine & bishops_of<C>(pos);
  if (set) {
    int sq = lsb(set);
    ex->attackers &= square_clear[sq];
    add_xray(pos, ex, sq, ex->diagonal);
    return 325;
  }
  set = mine & piece_set<C>(pos, WHITE_ROOK);
  if (set) {
    int sq = lsb(set);
    ex->attackers &= square_clear[sq];
    add_xray(pos, ex, sq, ex->straight);
    return 500;
  }
  set = mine & piece_set<C>(pos, WHITE_QUEEN);
  if (set) {
    int sq = lsb(set);
    ex->attackers &= square_clear[sq];
    add_xray(pos, ex, sq, is_diagonal(line_kind[sq][ex->target]) ? ex->diagonal : ex->straight);
    return 975;
  }
  return KING_ONLY;
}

}  // namespace

template <Color Us>
bool see(Position* pos, uint32_t move) {
  constexpr Color Them = Side<Us>::them;
  const PlyState* st = pos->state;
  const int from = move_from(move);
  const int to = move_to(move);
  const int their_king = king_square_of<Them>(pos);

  // Enemy pieces pinned to their king by one of our sliders stay out of the exchange unless
  // the target lies on the pin line, or the pinning slider is the piece that moves. The
  // pinning slider of s is the first piece beyond s from the king, so the mover is it when s
  // is the only piece between the king and the mover. (The x-ray source arrays cannot tell:
  // they hold whatever position was evaluated last, often a child.)
  const Bitboard mover_line = check_block_mask[their_king][from] & pos->occupied;
  Bitboard pinned = 0;
  for (Bitboard b = xray_blockers_of<Us>(st) & pieces_of<Them>(pos); b;) {
    int s = pop_lsb(b);
    const bool pinned_by_mover = mover_line == (square_bit[s] | square_bit[from]);
    if (!pinned_by_mover && line_kind[s][their_king] != line_kind[to][s]) pinned |= square_bit[s];
  }
  const Bitboard allowed = pieces_of<Them>(pos) & ~pinned;

  // Quick refutations: a cheap defender on the target while the mover is worth more.
  const int d = see_value[pos->board[from]] - see_value[pos->board[to]];
  const Bitboard their_pawns = piece_set<Them>(pos, WHITE_PAWN) & allowed;
  if (d > 100 && (pawn_attackers_of<Them>(to) & their_pawns)) return false;

  const Bitboard their_knights = piece_set<Them>(pos, WHITE_KNIGHT) & allowed;
  Bitboard attackers = knight_attacks[to] & (piece_set<Us>(pos, WHITE_KNIGHT) | their_knights);
  if (d > 325 && (attackers & their_knights)) return false;

  const Bitboard their_bishops = bishops_of<Them>(pos) & allowed;
  const Bitboard their_queens = piece_set<Them>(pos, WHITE_QUEEN) & allowed;
  const Bitboard our_queens = piece_set<Us>(pos, WHITE_QUEEN);
  Exchange ex;
  ex.target = to;
  ex.diagonal = bishops_of<Us>(pos) | our_queens | their_bishops | their_queens;
  attackers |= bishop_attacks(pos, to) & ex.diagonal;
  if (d > 325 && (attackers & their_bishops)) return false;

  ex.straight = piece_set<Us>(pos, WHITE_ROOK) | our_queens |
                (piece_set<Them>(pos, WHITE_ROOK) & allowed) | their_queens;
  attackers |= (rook_attacks(pos, to) & ex.straight) |
               (king_attacks[to] & (piece_set<Us>(pos, WHITE_KING) |
                                    piece_set<Them>(pos, WHITE_KING))) |
               (pawn_attackers_of<Them>(to) & their_pawns) |
               (pawn_attackers_of<Us>(to) & piece_set<Us>(pos, WHITE_PAWN));
  ex.unseen = ~(square_bit[from] | square_bit[to]);
  ex.attackers = attackers & ex.unseen;

  // A slider standing behind the mover on its line joins once the mover has left.
  const int kind = line_kind[from][to];
  if (kind != LINE_NONE) add_xray(pos, &ex, from, is_diagonal(kind) ? ex.diagonal : ex.straight);

  int balance = see_value[pos->board[to]] - see_value[pos->board[from]];
  for (;;) {
    ex.unseen &= ~ex.attackers;
    int value = capture_least_valuable<Them>(pos, &ex);
    if (value == 0) return true;
    balance += value == KING_ONLY ? OPPONENT_KING_VALUE : value;
    if (balance < SEE_MARGIN) return false;

    value = capture_least_valuable<Us>(pos, &ex);
    if (value == 0) return false;
    if (value == KING_ONLY) {
      if (balance > KING_CAPTURE_SEEN) return true;
      value = OWN_KING_VALUE;
    }
    balance -= value;
    if (balance >= SEE_MARGIN) return true;
  }
}

template bool see<WHITE>(Position*, uint32_t);
template bool see<BLACK>(Position*, uint32_t);

}  // namespace tarvelo
