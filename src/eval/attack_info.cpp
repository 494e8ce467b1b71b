/*
 * Rebuilds the attack sets, checkers and x-ray blockers of both colours, which evaluate needs when
 * a cache hit or the lazy exit skips the full piece evaluation. compute_attack_info first
 * overwrites the fields of the current PlyState with the pawn contributions, then piece_attacks
 * adds the other pieces of each colour and add_king_attacks the kings. Those later steps only OR
 * bits in, so the assignments must come first.
 */
#include "eval/attack_info.h"

#include "eval/attack_internal.h"

namespace tarvelo {

namespace {

// Attacks, checks and x-ray blockers of the pieces of colour Us (pawns excluded). The pieces
// are visited in the same order as the full evaluation visits them, so that both leave the
// same x-ray sources behind.
template <Color Us>
void piece_attacks(Position* pos, PlyState* st) {
  constexpr Color Them = Side<Us>::them;
  const int king = king_square_of<Them>(pos);
  const Bitboard king_bit = bit(king);
  Bitboard attacks = 0;
  Bitboard checkers = 0;

  // Looking outward from the king lets apply_xray intersect both views: with one piece between
  // slider and king the two sets meet on its square, with two they do not meet.
  const Bitboard king_diagonal = bishop_attacks(pos, king);
  const Bitboard king_line = rook_attacks(pos, king);

  for (Bitboard b = piece_set<Us>(pos, WHITE_QUEEN); b;) {
    int sq = pop_lsb(b);
    Bitboard diagonal = bishop_attacks(pos, sq);
    Bitboard line = rook_attacks(pos, sq);
    Bitboard a = diagonal | line;
    attacks |= a;
    if (a & king_bit) {
      checkers |= bit(sq);
    } else if (bishop_rays[sq] & king_bit) {
      // Only the diagonal part goes in, because the queen's rank and file could cross the king's
      // diagonals on squares that do not lie between them. The returned bonus is dropped here.
      apply_xray<Us>(pos, st, sq, diagonal, king_diagonal, XRAY_QUEEN_DIAGONAL);
    } else if (rook_rays[sq] & king_bit) {
      apply_xray<Us>(pos, st, sq, line, king_line, XRAY_QUEEN_LINE);
    }
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_ROOK); b;) {
    int sq = pop_lsb(b);
    Bitboard a = rook_attacks(pos, sq);
    attacks |= a;
    if (a & king_bit) checkers |= bit(sq);
    else if (rook_rays[sq] & king_bit) apply_xray<Us>(pos, st, sq, a, king_line, XRAY_ROOK);
  }
  for (Bitboard b = bishops_of<Us>(pos); b;) {
    int sq = pop_lsb(b);
    Bitboard a = bishop_attacks(pos, sq);
    attacks |= a;
    if (a & king_bit) checkers |= bit(sq);
    else if (bishop_rays[sq] & king_bit)
      apply_xray<Us>(pos, st, sq, a, king_diagonal, XRAY_BISHOP);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    int sq = pop_lsb(b);
    attacks |= knight_attacks[sq];
    if (knight_attacks[sq] & king_bit) checkers |= bit(sq);
  }
  attacks_of<Us>(st) |= attacks;
  king_checkers_of<Them>(st) |= checkers;
}

}  // namespace

void compute_attack_info(Position* pos) {
  PlyState* st = pos->state;
  const Bitboard white_pawns = pos->bitboards[WHITE_PAWN];
  const Bitboard black_pawns = pos->bitboards[BLACK_PAWN];
  const int white_king = pos->white_king_square;
  const int black_king = pos->black_king_square;

  st->white_xray_blockers = 0;
  st->black_xray_blockers = 0;
  st->white_attacks = pawn_attack_set<WHITE>(white_pawns);
  st->black_attacks = pawn_attack_set<BLACK>(black_pawns);
  st->black_king_checkers = pawn_attackers_of<WHITE>(black_king) & white_pawns;
  st->white_king_checkers = pawn_attackers_of<BLACK>(white_king) & black_pawns;

  piece_attacks<WHITE>(pos, st);
  piece_attacks<BLACK>(pos, st);

  add_king_attacks(pos, st);
}

}  // namespace tarvelo
