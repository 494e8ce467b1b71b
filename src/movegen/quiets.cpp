/*
 * Two generators of non-capturing moves share the same walk over the pieces but take their sort
 * keys from different tables, each picked by the position's thread index. The first keys by piece
 * and destination from the history table, marks direct checks and adds castling and
 * under-promotions, including capturing ones. The second looks up a gain for the exact from-to
 * pair, drops moves below a threshold and sorts the rest. Both use the enemy attack map to keep
 * the king off attacked squares, but neither tests for pins, so a move can still expose its own
 * king.
 */
#include "board/castling.h"
#include "board/geometry.h"
#include "board/side.h"
#include "eval/gain.h"
#include "movegen/gen_common.h"
#include "movegen/generate.h"
#include "search/history.h"

namespace tarvelo {

namespace {

using HistoryRows = const uint16_t (*)[64];
using GainRows = const int16_t (*)[4096];

// Moves of one piece to the squares of `to_set`, keyed by history, marked when the
// destination lies in `checks`.
inline MoveEntry* add_quiets(MoveEntry* list, int from, Bitboard to_set, const uint16_t* keys,
                             Bitboard checks) {
  while (to_set) {
    int to = pop_lsb(to_set);
    // The mark sits below the key half, so it affects the order only between entries with equal
    // history.
    uint32_t flag = (checks >> to) & 1 ? MOVE_FLAG : 0;
    *list++ = static_cast<uint32_t>(keys[to]) << 16 | flag | entry_of(from, to);
  }
  return list;
}

// Moves of one piece to `to_set` whose gain reaches the threshold, the gain in the key half.
inline MoveEntry* add_gains(MoveEntry* list, int from, Bitboard to_set, const int16_t* gains,
                            int threshold) {
  while (to_set) {
    int to = pop_lsb(to_set);
    uint32_t move = entry_of(from, to);
    // An ordinary move's entry is from * 64 + to, which doubles as the index into a row of 4096:
    // from 12 to 28 gives 12 * 64 + 28 = 796.
    int gain = gains[move];
    if (gain >= threshold)
      *list++ = static_cast<uint32_t>(static_cast<uint16_t>(gain)) << 16 | move;
  }
  return list;
}

}  // namespace

// Entries come out grouped by piece and are not sorted here; the history value in the high half
// leaves the ordering to the caller.
template <Color Us>
MoveEntry* generate_quiet_moves(Position* pos, MoveEntry* list) {
  using S = Side<Us>;
  using P = PawnRanks<Us>;
  constexpr Color Them = S::them;
  const PlyState* st = pos->state;
  HistoryRows history = history_table[pos->thread_index];
  const Bitboard empty = ~pos->occupied;
  const Bitboard enemy_attacks = attacks_of<Them>(st);
  const int enemy_king = king_square_of<Them>(pos);

  const Bitboard queens = piece_set<Us>(pos, WHITE_QUEEN);
  const Bitboard rooks = piece_set<Us>(pos, WHITE_ROOK);
  const Bitboard bishops = bishops_of<Us>(pos);
  // Squares from which a piece of each kind would attack the enemy king directly.
  const Bitboard pawn_checks = pawn_attackers_of<Us>(enemy_king);
  const Bitboard knight_checks = knight_attacks[enemy_king];
  // Attacks are looked up outward from the enemy king, since a slider checks from exactly the
  // squares the king would reach moving like it. Without such a slider the lookup is skipped and
  // the mask stays 0.
  const Bitboard rook_checks = (rooks | queens) ? rook_attacks(pos, enemy_king) : 0;
  const Bitboard bishop_checks = (bishops | queens) ? bishop_attacks(pos, enemy_king) : 0;

  // Castling: both pieces' paths must be free and the king's unattacked; for the standard
  // long castle the rook's extra square b1 need only be empty.
  const uint8_t rights = st->castling;
  const CastlingRules& castling = pos->castling_rules;
  const int king = king_square_of<Us>(pos);
  for (const int i : {S::OO_INDEX, S::OOO_INDEX}) {
    if (castling_open(castling, rights, i, pos->occupied, enemy_attacks)) {
      // The destination comes from the castling index, not from the king's start. MOVE_CASTLE
      // keeps the entry apart from a plain king step that may have the same from and to.
      const int to = CASTLE_KING_TO[i];
      *list++ = static_cast<uint32_t>(history[S::KING][to]) << 16 |
                entry_of(king, to, MOVE_CASTLE);
    }
  }

  // Pawn pushes by destination of the single step, the double step first.
  const uint16_t* pawn_keys = history[S::PAWN];
  const Bitboard pawns = piece_set<Us>(pos, WHITE_PAWN);
  // All pawns are shifted at once and the blocked ones drop out. Pawns on the seventh rank are
  // left out because their push promotes, which the last loop handles.
  for (Bitboard b = S::shift_forward(pawns & ~P::seventh_rank) & empty; b;) {
    const int to = pop_lsb(b);
    const int from = to - S::forward;
    const int jump = to + S::forward;
    // Landing on the third rank proves the pawn started on the second. The square passed over is
    // already known to be empty, so only the jump square needs testing.
    if ((P::third_rank >> to & 1) && (empty >> jump & 1)) {
      uint32_t flag = (pawn_checks >> jump) & 1 ? MOVE_FLAG : 0;
      *list++ = static_cast<uint32_t>(pawn_keys[jump]) << 16 | flag | entry_of(from, jump);
    }
    uint32_t flag = (pawn_checks >> to) & 1 ? MOVE_FLAG : 0;
    *list++ = static_cast<uint32_t>(pawn_keys[to]) << 16 | flag | entry_of(from, to);
  }

  for (Bitboard b = queens; b;) {
    int from = pop_lsb(b);
    // A queen checks along both kinds of line, so it gets the union of the rook and bishop masks.
    list = add_quiets(list, from, queen_attacks(pos, from) & empty, history[S::QUEEN],
                      rook_checks | bishop_checks);
  }
  for (Bitboard b = rooks; b;) {
    int from = pop_lsb(b);
    list = add_quiets(list, from, rook_attacks(pos, from) & empty, history[S::ROOK], rook_checks);
  }
  for (Bitboard b = bishops; b;) {
    int from = pop_lsb(b);
    // The set mixes both bishop kinds, which have separate history rows, so the row is chosen by
    // the piece actually standing on the square.
    list = add_quiets(list, from, bishop_attacks(pos, from) & empty, history[pos->board[from]],
                      bishop_checks);
  }
  // A king cannot give a direct check, hence the empty check mask.
  list = add_quiets(list, king, king_attacks[king] & empty & ~enemy_attacks, history[S::KING], 0);
  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    int from = pop_lsb(b);
    list = add_quiets(list, from, knight_attacks[from] & empty, history[S::KNIGHT],
                      knight_checks);
  }

  // Under-promotions; the knight only where it would not check (the capture generator
  // produces the checking one).
  const Bitboard enemies = pieces_of<Them>(pos);
  const Bitboard enemy_king_bit = bit(enemy_king);
  // The promotions of one pawn to one square share the pawn's history key for that square.
  auto add_under_promotions = [&](int from, int to) {
    const uint32_t key = static_cast<uint32_t>(pawn_keys[to]) << 16;
    if (!(knight_attacks[to] & enemy_king_bit))
      *list++ = key | entry_of(from, to, MOVE_PROMO_KNIGHT);
    *list++ = key | entry_of(from, to, MOVE_PROMO_ROOK);
    *list++ = key | entry_of(from, to, MOVE_PROMO_BISHOP);
  };
  // A pawn has up to three destinations here, one push and two captures, so it can add as many as
  // nine entries. Promotions to a queen are not produced in this loop.
  for (Bitboard b = pawns & P::seventh_rank; b;) {
    const int from = pop_lsb(b);
    if (pos->board[from + S::forward] == EMPTY) add_under_promotions(from, from + S::forward);
    // The file test must come first: from an edge file the sideways step would wrap round to the
    // opposite edge of the board.
    if (file_of(from) != 0 && (enemies >> (from + S::toward_a) & 1))
      add_under_promotions(from, from + S::toward_a);
    if (file_of(from) != 7 && (enemies >> (from + S::toward_h) & 1))
      add_under_promotions(from, from + S::toward_h);
  }

  *list = 0;
  return list;
}

// Unlike the history generator, this one yields no castling, no promotions and no check marks.
template <Color Us>
MoveEntry* generate_gain_moves(Position* pos, MoveEntry* list, int threshold) {
  using S = Side<Us>;
  using P = PawnRanks<Us>;
  constexpr Color Them = S::them;
  // Remembers where this call began, so that the sort leaves alone entries already in a chained
  // list.
  MoveEntry* const first = list;
  GainRows gains = gain_table[pos->thread_index];
  const Bitboard empty = ~pos->occupied;

  const int16_t* pawn_gains = gains[S::PAWN];
  const Bitboard pawns = piece_set<Us>(pos, WHITE_PAWN);
  for (Bitboard b = S::shift_forward(pawns & ~P::seventh_rank) & empty; b;) {
    const int to = pop_lsb(b);
    const int from = to - S::forward;
    // The double step is passed as a one-square set and meets the threshold on its own gain, so it
    // may be kept while the single step is dropped, or the reverse.
    if ((P::third_rank >> to & 1) && (empty >> (to + S::forward) & 1))
      list = add_gains(list, from, bit(to + S::forward), pawn_gains, threshold);
    list = add_gains(list, from, bit(to), pawn_gains, threshold);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    int from = pop_lsb(b);
    list = add_gains(list, from, knight_attacks[from] & empty, gains[S::KNIGHT], threshold);
  }
  // Light and dark bishops are walked separately because each kind has its own row of gains.
  for (Bitboard b = piece_set<Us>(pos, WHITE_LIGHT_BISHOP); b;) {
    int from = pop_lsb(b);
    list = add_gains(list, from, bishop_attacks(pos, from) & empty, gains[S::LIGHT_BISHOP],
                     threshold);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_DARK_BISHOP); b;) {
    int from = pop_lsb(b);
    list = add_gains(list, from, bishop_attacks(pos, from) & empty, gains[S::DARK_BISHOP],
                     threshold);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_ROOK); b;) {
    int from = pop_lsb(b);
    list = add_gains(list, from, rook_attacks(pos, from) & empty, gains[S::ROOK], threshold);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_QUEEN); b;) {
    int from = pop_lsb(b);
    list = add_gains(list, from, queen_attacks(pos, from) & empty, gains[S::QUEEN], threshold);
  }
  const int king = king_square_of<Us>(pos);
  // The enemy attack map comes from the current state, so it must have been computed before this
  // call.
  list = add_gains(list, king, king_attacks[king] & empty & ~attacks_of<Them>(pos->state),
                   gains[S::KING], threshold);
  *list = 0;

  // Insertion sort into descending order of the whole entry, from the last entry back: each
  // entry sinks past the larger ones after it.
  const int count = static_cast<int>(list - first);
  // Everything after i is already in order, and with fewer than two moves the loop does not run.
  // Gains 3, 9, 5 show the steps: 9 stays ahead of 5, then 3 sinks past both, giving 9, 5, 3.
  for (int i = count - 2; i >= 0; --i) {
    const MoveEntry entry = first[i];
    int j = i;
    // The bound keeps the closing 0 out of the sort. Entries with equal gains are ordered by their
    // move bits, the larger first.
    while (j + 1 < count && first[j + 1] > entry) {
      first[j] = first[j + 1];
      ++j;
    }
    first[j] = entry;
  }
  return list;
}

// The template bodies live in this source file, so both colours are instantiated here for the
// callers that see only the declarations.
template MoveEntry* generate_quiet_moves<WHITE>(Position*, MoveEntry*);
template MoveEntry* generate_quiet_moves<BLACK>(Position*, MoveEntry*);
template MoveEntry* generate_gain_moves<WHITE>(Position*, MoveEntry*, int);
template MoveEntry* generate_gain_moves<BLACK>(Position*, MoveEntry*, int);

}  // namespace tarvelo
