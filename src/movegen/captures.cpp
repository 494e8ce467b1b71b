/*
 * Fills a zero-terminated list with one side's en passant moves, captures onto `targets`, queen
 * promotions and checking knight promotions. A pawn entry is the move ORed with a key, which comes
 * from capture_order by victim or from the constants here. Other pieces go through the shared
 * helpers. Pawn moves are not tested for pins.
 */
#include "board/geometry.h"
#include "board/side.h"
#include "movegen/gen_common.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"

namespace tarvelo {

namespace {

constexpr uint32_t QUEEN_PROMOTION_KEY = 0xD8000000;
constexpr uint32_t KNIGHT_PROMOTION_KEY = 0xC2000000;
// Added to the victim's key, so one bonus serves every victim; the 32-bit sum wraps for keys from
// 0xD8000000 up.
constexpr uint32_t QUEEN_CAPTURE_PROMOTION_BONUS = 0x28000000;
constexpr uint32_t KNIGHT_CAPTURE_PROMOTION_BONUS = 0x1A000000;

}  // namespace

// `targets` must hold only enemy-occupied squares, since pawn captures are made without testing
// that a piece stands there.
template <Color Us>
MoveEntry* generate_captures(Position* pos, MoveEntry* list, Bitboard targets) {
  using S = Side<Us>;
  using P = PawnRanks<Us>;
  constexpr Color Them = S::them;
  const PlyState* st = pos->state;
  const Bitboard pawns = piece_set<Us>(pos, WHITE_PAWN);
  const uint32_t* pawn_keys = capture_order[S::PAWN];

  // En passant, the capturer on the h-side first; it does not depend on `targets`.
  if (int e = st->ep_square) {
    const uint32_t key = pawn_keys[Side<Them>::PAWN];
    // For White with e on e6, `behind` is e5, where the victim stands, and the capturers are on d5
    // and f5. The file tests keep the neighbours from wrapping round the edge.
    const int behind = e - S::forward;
    if (file_of(e) != 7 && pos->board[behind + 1] == S::PAWN)
      *list++ = entry_of(behind + 1, e, MOVE_EN_PASSANT) | key;
    if (file_of(e) != 0 && pos->board[behind - 1] == S::PAWN)
      *list++ = entry_of(behind - 1, e, MOVE_EN_PASSANT) | key;
  }

  // Ordinary captures only when something in `targets` is attacked at all.
  if (targets & attacks_of<Us>(st)) {
    const Bitboard movers = pawns & ~P::seventh_rank;
    // One direction per pass lets the origin follow from the target: for white pawns c4 and e4
    // attacking d5, this pass yields e4, the next c4.
    Bitboard to_set = pawn_attacks_toward_a<Us>(movers) & targets;
    while (to_set) {
      int to = pop_lsb(to_set);
      *list++ = entry_of(to - S::toward_a, to) | pawn_keys[pos->board[to]];
    }
    to_set = pawn_attacks_toward_h<Us>(movers) & targets;
    while (to_set) {
      int to = pop_lsb(to_set);
      *list++ = entry_of(to - S::toward_h, to) | pawn_keys[pos->board[to]];
    }

    list = add_keyed_piece_moves<Us>(pos, list, targets);
    const int king = king_square_of<Us>(pos);
    list = add_keyed_moves(pos, list, king, king_attacks[king] & targets, capture_order[S::KING]);
  }

  // Queen promotions, and knight promotions that give check; the rest come with the quiet
  // moves.
  const Bitboard enemy_king = bit(king_square_of<Them>(pos));
  for (Bitboard b = pawns & P::seventh_rank; b;) {
    const int from = pop_lsb(b);
    int to = from + S::forward;
    if (pos->board[to] == EMPTY) {
      *list++ = entry_of(from, to, MOVE_PROMO_QUEEN) | QUEEN_PROMOTION_KEY;
      if (knight_attacks[to] & enemy_king)
        *list++ = entry_of(from, to, MOVE_PROMO_KNIGHT) | KNIGHT_PROMOTION_KEY;
    }
    // `to` is reassigned only once the file test has passed, so an edge pawn cannot wrap to the
    // opposite side.
    if (file_of(from) != 0 && (targets & bit(to = from + S::toward_a))) {
      const uint32_t key = pawn_keys[pos->board[to]];
      *list++ = entry_of(from, to, MOVE_PROMO_QUEEN) | (key + QUEEN_CAPTURE_PROMOTION_BONUS);
      if (knight_attacks[to] & enemy_king)
        *list++ = entry_of(from, to, MOVE_PROMO_KNIGHT) | (key + KNIGHT_CAPTURE_PROMOTION_BONUS);
    }
    if (file_of(from) != 7 && (targets & bit(to = from + S::toward_h))) {
      const uint32_t key = pawn_keys[pos->board[to]];
      *list++ = entry_of(from, to, MOVE_PROMO_QUEEN) | (key + QUEEN_CAPTURE_PROMOTION_BONUS);
      if (knight_attacks[to] & enemy_king)
        *list++ = entry_of(from, to, MOVE_PROMO_KNIGHT) | (key + KNIGHT_CAPTURE_PROMOTION_BONUS);
    }
  }

  *list = 0;
  // Points at the terminating zero, so moves appended from here overwrite it.
  return list;
}

template MoveEntry* generate_captures<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_captures<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
