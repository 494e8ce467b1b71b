/*
 * Lists one side's replies to a check, ending with a zero entry. King steps come first and are the
 * whole answer to a double check. Against a single checker, `targets` is narrowed to its square
 * and the line to the king, and pawn captures, en passant, pawn blocks and piece moves are drawn
 * from that set. Pawn moves are not tested for pins.
 */
#include "board/geometry.h"
#include "board/side.h"
#include "movegen/gen_common.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"

namespace tarvelo {

namespace {

// Goes on queen promotions that capture the checker; one that blocks by a push gets the plain
// block key.
constexpr uint32_t QUEEN_PROMOTION_BONUS = 0x20000000;

// The queen promotion with `queen_key`, then the minor ones unkeyed.
inline MoveEntry* add_promotions(MoveEntry* list, int from, int to, uint32_t queen_key) {
  *list++ = entry_of(from, to, MOVE_PROMO_QUEEN) | queen_key;
  *list++ = entry_of(from, to, MOVE_PROMO_KNIGHT);
  *list++ = entry_of(from, to, MOVE_PROMO_ROOK);
  *list++ = entry_of(from, to, MOVE_PROMO_BISHOP);
  return list;
}

}  // namespace

template <Color Us>
MoveEntry* generate_evasions(Position* pos, MoveEntry* list, Bitboard targets) {
  using S = Side<Us>;
  using P = PawnRanks<Us>;
  constexpr Color Them = S::them;
  constexpr PieceCode THEIR_PAWN = Side<Them>::PAWN;
  const PlyState* st = pos->state;
  const int king = king_square_of<Us>(pos);
  Bitboard checkers = king_checkers_of<Us>(st);
  // The king has to be in check, as the set is popped untested; anything left in `checkers`
  // afterwards means a double check.
  const int c1 = pop_lsb(checkers);

  // King steps: off the checking lines, onto unattacked squares. A pawn checks without an
  // x-ray along its diagonal, so the square behind the king stays open then.
  Bitboard steps = king_evasion_mask[king][c1];
  if (pos->board[c1] == THEIR_PAWN) steps |= king_attacks[king];
  steps &= ~attacks_of<Them>(st) & ~pieces_of<Us>(pos) & targets;
  if (checkers) {
    const int c2 = lsb(checkers);
    if (pos->board[c2] != THEIR_PAWN) steps &= king_evasion_mask[king][c2];
    list = add_keyed_moves(pos, list, king, steps, capture_order[S::KING]);
    *list = 0;
    return list;
  }
  // Listed before `targets` is narrowed, which would drop the steps that leave the checking line.
  list = add_keyed_moves(pos, list, king, steps, capture_order[S::KING]);

  // Against one checker: capture it or step into its line.
  targets &= check_block_mask[king][c1];
  if (!targets) {
    *list = 0;
    return list;
  }
  const uint32_t* pawn_keys = capture_order[S::PAWN];
  const Bitboard pawns = piece_set<Us>(pos, WHITE_PAWN);
  const Bitboard empty = ~pos->occupied;

  if (targets & bit(c1)) {
    const uint32_t key = pawn_keys[pos->board[c1]];
    const bool promotes = (P::last_rank >> c1) & 1;
    for (Bitboard b = pawn_attackers_of<Us>(c1) & pawns; b;) {
      const int from = pop_lsb(b);
      if (promotes) {
        list = add_promotions(list, from, c1, key + QUEEN_PROMOTION_BONUS);
      } else {
        *list++ = entry_of(from, c1) | key;
      }
    }
  }

  // En passant only removes a checking pawn; it never blocks a slider's line here.
  if (const int e = st->ep_square; e != 0 && (targets & bit(e - S::forward))) {
    // The en passant square itself is empty, so the key is looked up by the pawn taken, not by the
    // destination.
    const uint32_t key = pawn_keys[THEIR_PAWN];
    const int victim = e - S::forward;
    if (file_of(e) != 0 && pos->board[victim - 1] == S::PAWN)
      *list++ = entry_of(victim - 1, e, MOVE_EN_PASSANT) | key;
    if (file_of(e) != 7 && pos->board[victim + 1] == S::PAWN)
      *list++ = entry_of(victim + 1, e, MOVE_EN_PASSANT) | key;
  }

  const uint32_t block_key = pawn_keys[EMPTY];
  // `targets` may still include the checker's square; `empty` removes it, since a push cannot
  // capture.
  for (Bitboard b = S::shift_forward(pawns) & empty & targets; b;) {
    const int to = pop_lsb(b);
    const int from = to - S::forward;
    if ((P::last_rank >> to) & 1) {
      list = add_promotions(list, from, to, block_key);
    } else {
      *list++ = entry_of(from, to) | block_key;
    }
  }
  // The first step has to be empty but need not be a target: with the white king on a4 and a rook
  // checking from h4, e2-e4 blocks although e3 lies off the line.
  const Bitboard first_steps = S::shift_forward(pawns & P::second_rank) & empty;
  for (Bitboard b = S::shift_forward(first_steps) & empty & targets; b;) {
    const int to = pop_lsb(b);
    *list++ = entry_of(to - 2 * S::forward, to) | block_key;
  }

  list = add_keyed_piece_moves<Us>(pos, list, targets);

  *list = 0;
  return list;
}

template MoveEntry* generate_evasions<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_evasions<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
