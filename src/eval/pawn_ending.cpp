#include "eval/pawn_ending.h"

#include <algorithm>
#include <bit>

#include "board/geometry.h"
#include "board/side.h"
#include "eval/attack_internal.h"
#include "eval/material.h"
#include "eval/pawn_side.h"

namespace tarvelo {

namespace {

// Rank index of the best passed pawn of colour P that the defending king cannot stop:
// either its own king escorts it from a support square, or its path is clear and the
// defender is outside its square. 0 when there is none.
template <Color P>
int best_unstoppable_passer(const Position* pos, uint8_t passed_files, bool defender_to_move) {
  const Bitboard pawns = piece_set<P>(pos, WHITE_PAWN), units = pieces_of<P>(pos);
  const Bitboard own_king = bit(king_square_of<P>(pos));
  const Bitboard defender = bit(king_square_of<Side<P>::them>(pos));
  int best = 0;
  for (unsigned files = passed_files; files; files &= files - 1) {
    const Bitboard on_file = pawns & file_mask[std::countr_zero(files)];
    if (!on_file) continue;
    const int sq = farthest_from_own_side<P>(on_file), r = Side<P>::relative_rank(sq);
    if (passer_support<P>(sq) & own_king)
      best = std::max(best, r);
    else if (!(units & front_span<P>(sq)) && (outside_pawn_square<P>(sq, defender_to_move) & defender))
      best = std::max(best, r);
  }
  return best;
}

// v > 0 is an advantage of colour P (seen from P). A lone rook pawn whose queening corner the
// defending king holds draws; with a single pawn the KPK verdict replaces the estimate.
template <Color P>
int settle_advantage(const Position* pos, int v, bool pawn_side_to_move) {
  const Bitboard pawns = piece_set<P>(pos, WHITE_PAWN);
  const int defender = king_square_of<Side<P>::them>(pos);
  const int h_corner = Side<P>::relative_square(H8), a_corner = Side<P>::relative_square(A8);
  if (!(pawns & ~file_mask[7]) && ((king_attacks[h_corner] | bit(h_corner)) & bit(defender))) v = 0;
  if (!(pawns & ~file_mask[0]) && ((king_attacks[a_corner] | bit(a_corner)) & bit(defender))) v = 0;
  if (endgame_kind(pos->state->material_flags) != EG_SINGLE_PAWN) return v;

  // Table squares are in the pawn side's orientation: a Black pawn's board is turned around.
  const auto oriented = [](int sq) { return P == WHITE ? sq : 63 - sq; };
  const int pawn = oriented(lsb(pawns));
  const auto& table = pawn_side_to_move ? kpk_pawn_to_move : kpk_defender_to_move;
  const bool wins = (table[oriented(king_square_of<P>(pos))][oriented(defender)][rank_of(pawn) - 1] >>
                     file_of(pawn)) & 1;
  if (!wins) return 0;
  const int psq_endgame = endgame_of(pos->state->psq);
  return (P == WHITE ? psq_endgame : -psq_endgame) + 75 * rank_of(pawn) + 250;
}

}  // namespace

template <Color Us>
void pawn_ending(Position* pos, int value, int score_scale, PawnEntry* pawns) {
  constexpr Color Them = Side<Us>::them;
  PlyState* st = pos->state;
  if (pawns->key != st->pawn_key) pawn_evaluate(pos, pawns);
  st->white_xray_blockers = 0;
  st->black_xray_blockers = 0;

  // The two endgame halves wrap at 16 bits, as the packed sum would.
  const int d = static_cast<int16_t>(
      static_cast<uint16_t>(endgame_of(pawns->score) + endgame_of(st->psq)));
  const int white_best = best_unstoppable_passer<WHITE>(pos, pawns->white_passed_files, Us == BLACK);
  const int black_best = best_unstoppable_passer<BLACK>(pos, pawns->black_passed_files, Us == WHITE);
  int v = (value + d) * score_scale / 128;

  // A runner that queens first wins; the side to move gains one tempo in the race.
  const int ours = Us == WHITE ? white_best : black_best;
  const int theirs = Us == WHITE ? black_best : white_best;
  int race = 0;
  if (ours > theirs && furthest_pawn_rank<Them>(pos) < ours) race += 150 + 50 * ours;
  if (theirs > ours + 1 && furthest_pawn_rank<Us>(pos) < theirs - 1) race -= 150 + 50 * theirs;
  v += Us == WHITE ? race : -race;

  const Bitboard white_pawns = pos->bitboards[WHITE_PAWN], black_pawns = pos->bitboards[BLACK_PAWN];
  st->white_attacks = pawn_attack_set<WHITE>(white_pawns);
  st->black_attacks = pawn_attack_set<BLACK>(black_pawns);
  st->white_king_checkers = black_pawns & pawn_attackers_of<BLACK>(pos->white_king_square);
  st->black_king_checkers = white_pawns & pawn_attackers_of<WHITE>(pos->black_king_square);
  add_king_attacks(pos, st);

  if (v > 0 && !white_pawns) v = 0;
  if (v < 0 && !black_pawns) v = 0;
  if (v > 0) v = settle_advantage<WHITE>(pos, v, Us == WHITE);
  if (v < 0) v = -settle_advantage<BLACK>(pos, -v, Us == BLACK);
  st->static_eval = Us == WHITE ? v : -v;
}

template void pawn_ending<WHITE>(Position*, int, int, PawnEntry*);
template void pawn_ending<BLACK>(Position*, int, int, PawnEntry*);

}  // namespace tarvelo
