#include "board/make_move.h"

#include "board/castling.h"
#include "board/consistency.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/move_poll.h"
#include "board/side.h"
#include "eval/psq.h"

namespace tarvelo {

namespace {

// The fields every make carries forward; the rest of the entry belongs to its height.
inline void copy_leading_group(PlyState* to, const PlyState* from) {
  to->key = from->key;
  to->pawn_key = from->pawn_key;
  to->material = from->material;
  to->psq = from->psq;
  to->castling = from->castling;
  to->rule50 = from->rule50;
  to->ep_square = from->ep_square;
  to->captured = from->captured;
}

template <Color Us>
constexpr Bitboard ep_neighbours(int file) {
  return Us == WHITE ? ep_neighbours_white[file] : ep_neighbours_black[file];
}

// Flips a rook between two squares in the piece sets and every occupancy.
template <Color Us>
inline void toggle_rook(Position* pos, int a, int b) {
  using S = Side<Us>;
  Bitboard both = square_bit[a] | square_bit[b];
  pos->bitboards[S::all] ^= both;
  pos->bitboards[S::ROOK] ^= both;
  pos->occupied ^= both;
  pos->occupied_files ^= set_files[a] | set_files[b];
  pos->occupied_diag_a8h1 ^= set_diag_a8h1[a] | set_diag_a8h1[b];
  pos->occupied_diag_a1h8 ^= set_diag_a1h8[a] | set_diag_a1h8[b];
}

// The right castled by a king arriving on king_to (g1 or c1 as seen from Us).
template <Color Us>
constexpr int castling_index(int king_to) {
  using S = Side<Us>;
  return king_to == S::relative_square(G1) ? S::OO_INDEX : S::OOO_INDEX;
}

// Moves the castling rook for a king arriving on king_to, updating the given key and psq.
// The king is off the board meanwhile: in Chess960 the rook may start on the king's
// destination or end on the king's start square, or already stand on its own destination.
template <Color Us>
inline void move_castling_rook(Position* pos, int king_to, uint64_t* key, PackedScore* psq) {
  using S = Side<Us>;
  const int i = castling_index<Us>(king_to);
  const int origin = pos->castling_rules.rook_from[i], destination = CASTLE_ROOK_TO[i];
  if (origin == destination) return;
  toggle_rook<Us>(pos, origin, destination);
  *psq += psq_table[S::ROOK][destination] - psq_table[S::ROOK][origin];
  *key ^= zobrist[S::ROOK][origin] ^ zobrist[S::ROOK][destination];
  pos->board[origin] = EMPTY;
  pos->board[destination] = S::ROOK;
}

// Takes the king off `sq` / puts it on `sq`: board, piece sets and occupancies.
template <Color Us>
inline void lift_king(Position* pos, int sq) {
  using S = Side<Us>;
  pos->board[sq] = EMPTY;
  pos->bitboards[S::all] &= square_clear[sq];
  pos->bitboards[S::KING] &= square_clear[sq];
  occupancy_remove(pos, sq);
}
template <Color Us>
inline void place_king(Position* pos, int sq) {
  using S = Side<Us>;
  pos->board[sq] = S::KING;
  pos->bitboards[S::all] |= square_bit[sq];
  pos->bitboards[S::KING] |= square_bit[sq];
  occupancy_add(pos, sq);
  set_king_square<Us>(pos, sq);
}

// Pushes the new PlyState with the fields make gathered.
inline void push_state(Position* pos, Move m, uint64_t key, uint64_t pawn_key, uint32_t material,
                       PackedScore psq, uint8_t castling, uint8_t rule50, uint8_t ep_square,
                       PieceCode captured) {
  PlyState* st = pos->state + 1;
  st->key = key;
  st->pawn_key = pawn_key;
  st->material = material;
  st->psq = psq;
  st->castling = castling;
  st->rule50 = rule50;
  st->ep_square = ep_square;
  st->captured = captured;
  st->move = m;
  pos->state = st;
  pos->key_history[++pos->key_count] = key;
#ifdef TARVELO_CHECKED
  check_position_after(pos, "make", m);
#endif
}

inline void pop_state(Position* pos, [[maybe_unused]] Move m) {
  pos->state--;
  pos->key_count--;
#ifdef TARVELO_CHECKED
  check_position_after(pos, "unmake", m);
#endif
}

// The rest of make for a castling, given the keys and rights make has brought up to date. The
// king leaves first and arrives last, so that any overlap of the two pieces' squares
// (Chess960) comes out right.
template <Color Us>
[[gnu::noinline]] void make_castling(Position* pos, Move m, uint64_t key, uint64_t pawn_key,
                                     uint8_t castling) {
  using S = Side<Us>;
  const int from = move_from(m), to = move_to(m);
  PackedScore psq = pos->state->psq;
  lift_king<Us>(pos, from);
  move_castling_rook<Us>(pos, to, &key, &psq);
  place_king<Us>(pos, to);
  psq += psq_table[S::KING][to] - psq_table[S::KING][from];
  const uint64_t z = zobrist[S::KING][from] ^ zobrist[S::KING][to];
  key ^= z;
  pawn_key ^= z;
  pos->side_to_move ^= 1;
  pos->height++;
  push_state(pos, m, key, pawn_key, pos->state->material, psq, castling, 0, 0, EMPTY);
  note_height(pos);
}

}  // namespace

template <Color Us>
void castle_rook(Position* pos, int king_to) {
  move_castling_rook<Us>(pos, king_to, &pos->state->key, &pos->state->psq);
}

template <Color Us>
void uncastle_rook(Position* pos, int king_to) {
  using S = Side<Us>;
  const int i = castling_index<Us>(king_to);
  const int origin = pos->castling_rules.rook_from[i], destination = CASTLE_ROOK_TO[i];
  if (origin == destination) return;
  toggle_rook<Us>(pos, origin, destination);
  pos->board[destination] = EMPTY;
  pos->board[origin] = S::ROOK;
}

namespace {

// The rest of unmake for a castling (the side to move and the height already restored).
template <Color Us>
[[gnu::noinline]] void unmake_castling(Position* pos, Move m) {
  const int from = move_from(m), to = move_to(m);
  lift_king<Us>(pos, to);
  uncastle_rook<Us>(pos, to);
  place_king<Us>(pos, from);
  pop_state(pos, m);
}

}  // namespace

// The incremental fields are gathered in locals and stored once at the end: the board is an
// array of bytes, and every store into it would otherwise force the fields of the new
// PlyState to be reloaded from memory.
template <Color Us>
void make_move(Position* pos, Move m) {
  using S = Side<Us>;
  using T = Side<S::them>;
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);

  // The poll may leave the search; nothing has been changed yet at this point.
  count_node(pos);
  if constexpr (Us == WHITE) {
    if (pos->thread_index == 0 && (++poll_counter & INPUT_POLL_MASK) == 0 && move_poll != nullptr)
      move_poll(pos, 0);
  }

  const PlyState* prev = pos->state;
  uint64_t key = prev->key ^ side_key;
  uint64_t pawn_key = prev->pawn_key;
  uint32_t material = prev->material;
  PackedScore psq = prev->psq;
  uint8_t rule50 = static_cast<uint8_t>(prev->rule50 + 1);
  uint8_t ep_square = 0;

  const uint8_t* kept = pos->castling_rules.kept_rights;
  const uint8_t castling = prev->castling & kept[from] & kept[to];
  const uint64_t lost_rights = castle_keys[prev->castling ^ castling];
  key ^= lost_rights;
  pawn_key ^= lost_rights;
  if (prev->ep_square) key ^= ep_keys[prev->ep_square & 7];

  // Castling is made out of line: the common moves keep their code as it is.
  if (kind == MOVE_CASTLE) [[unlikely]] {
    make_castling<Us>(pos, m, key, pawn_key, castling);
    return;
  }

  const PieceCode p = pos->board[from];
  const PieceCode c = pos->board[to];
  const Bitboard from_bit = bit(from), to_bit = bit(to);
  pos->board[from] = EMPTY;
  pos->bitboards[S::all] ^= from_bit | to_bit;
  pos->bitboards[p] ^= from_bit | to_bit;
  occupancy_remove(pos, from);

  psq += psq_table[p][to] - psq_table[p][from];
  const uint64_t z = zobrist[p][from] ^ zobrist[p][to];
  key ^= z;
  if (p == S::PAWN || p == S::KING) pawn_key ^= z;

  pos->side_to_move ^= 1;
  pos->height++;

  if (p == S::KING) set_king_square<Us>(pos, to);

  if (c != EMPTY) {
    // The square stays occupied, so the occupancies keep it.
    pos->bitboards[T::all] ^= to_bit;
    pos->bitboards[c] ^= to_bit;
    material -= material_weight[c];
    psq -= psq_table[c][to];
    if (c == T::PAWN) pawn_key ^= zobrist[c][to];
    key ^= zobrist[c][to];
    rule50 = 0;
  } else {
    occupancy_add(pos, to);
  }

  pos->board[to] = p;

  if (p == S::PAWN) {
    rule50 = 0;
    if (kind == MOVE_EN_PASSANT) {
      const int x = to ^ 8;  // the captured pawn stands behind the destination
      pos->bitboards[T::all] &= square_clear[x];
      pos->bitboards[T::PAWN] &= square_clear[x];
      occupancy_remove(pos, x);
      material -= material_weight[T::PAWN];
      psq -= psq_table[T::PAWN][x];
      key ^= zobrist[T::PAWN][x];
      pawn_key ^= zobrist[T::PAWN][x];
      pos->board[x] = EMPTY;
    } else if (kind >= MOVE_PROMO_KNIGHT) {
      PieceCode n = promotion_piece[S::base + kind];
      if (n == S::LIGHT_BISHOP && is_dark_square(to)) n = S::DARK_BISHOP;
      pos->board[to] = n;
      // A second piece of the promoted kind may not fit the material table's counts.
      if (pos->bitboards[n]) material |= MATERIAL_UNUSUAL;
      pos->bitboards[S::PAWN] ^= to_bit;
      pos->bitboards[n] |= to_bit;
      material += material_weight[n] - material_weight[S::PAWN];
      psq += psq_table[n][to] - psq_table[S::PAWN][to];
      key ^= zobrist[n][to] ^ zobrist[S::PAWN][to];
      pawn_key ^= zobrist[S::PAWN][to];
    } else if ((to ^ from) == 16 && (pos->bitboards[T::PAWN] & ep_neighbours<Us>(to & 7))) {
      ep_square = static_cast<uint8_t>((from + to) / 2);
      key ^= ep_keys[ep_square & 7];
    }
  }

  push_state(pos, m, key, pawn_key, material, psq, castling, rule50, ep_square, c);
  // Last, so that its byte store cannot make the fields above be read again.
  note_height(pos);
}

template <Color Us>
void unmake_move(Position* pos, Move m) {
  using S = Side<Us>;
  using T = Side<S::them>;
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);

  pos->side_to_move ^= 1;
  pos->height--;

  // Castling is unmade out of line, as it is made.
  if (kind == MOVE_CASTLE) [[unlikely]] {
    unmake_castling<Us>(pos, m);
    return;
  }

  const Bitboard from_bit = bit(from), to_bit = bit(to);
  PieceCode p = pos->board[to];
  if (kind >= MOVE_PROMO_KNIGHT) {
    // The promoted piece leaves to; the pawn comes back to from.
    pos->bitboards[p] ^= to_bit;
    p = S::PAWN;
    pos->bitboards[p] ^= from_bit;
  } else {
    pos->bitboards[p] ^= from_bit | to_bit;
  }
  pos->bitboards[S::all] ^= from_bit | to_bit;
  const PieceCode c = pos->state->captured;
  pos->board[from] = p;
  pos->board[to] = c;
  if (p == S::KING) set_king_square<Us>(pos, from);
  occupancy_add(pos, from);

  if (c != EMPTY) {
    pos->bitboards[T::all] |= to_bit;
    pos->bitboards[c] |= to_bit;
  } else {
    occupancy_remove(pos, to);
    if (kind == MOVE_EN_PASSANT) {
      const int x = to ^ 8;
      pos->board[x] = T::PAWN;
      pos->bitboards[T::all] |= square_bit[x];
      pos->bitboards[T::PAWN] |= square_bit[x];
      occupancy_add(pos, x);
    }
  }

  pop_state(pos, m);
}

void make_null_move(Position* pos) {
  count_node(pos);
  PlyState* prev = pos->state;
  prev->saved_material_flags = prev->material_flags;

  PlyState* st = prev + 1;
  copy_leading_group(st, prev);
  st->white_attacks = prev->white_attacks;
  st->black_attacks = prev->black_attacks;
  st->white_xray_blockers = prev->white_xray_blockers;
  st->black_xray_blockers = prev->black_xray_blockers;
  pos->state = st;

  st->key ^= side_key;
  pos->side_to_move ^= 1;
  pos->height++;
  st->rule50++;
  if (st->ep_square) {
    st->key ^= ep_keys[st->ep_square & 7];
    st->ep_square = 0;
  }
  // The side to move has changed but nothing else, so the evaluation carries over, less a
  // small tempo.
  st->static_eval = -prev->static_eval - 5;
  st->positional_score = prev->positional_score;
  st->lazy_count = prev->lazy_count;
  // No second null move in a row.
  st->material_flags &= static_cast<uint8_t>(~3u);
  st->move = 0;

  pos->key_history[++pos->key_count] = st->key;
  note_height(pos);
#ifdef TARVELO_CHECKED
  check_position_after(pos, "null make", 0);
#endif
}

void unmake_null_move(Position* pos) {
  pos->state--;
  pos->key_count--;
  pos->height--;
  pos->side_to_move ^= 1;
  pos->state->material_flags = pos->state->saved_material_flags;
#ifdef TARVELO_CHECKED
  check_position_after(pos, "null unmake", 0);
#endif
}

template <Color Us>
bool move_is_pseudo_legal(Position* pos, Move m) {
  using S = Side<Us>;
  using T = Side<S::them>;
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);
  const PieceCode p = pos->board[from];
  const PieceCode c = pos->board[to];
  auto ours = [](PieceCode q) { return q != EMPTY && is_black_piece(q) == (Us == BLACK); };

  if (!ours(p)) return false;
  const Bitboard enemy_attacks = attacks_of<S::them>(pos->state);
  // A castle-kind move is the castling of the king from its start square or nothing: make
  // moves a rook along with it, and with any other piece, or from an attacked square (no
  // castling out of check; the generators never offer it, but a stale hash move or killer
  // could), that rook move would corrupt the board. It is tested before the destination,
  // which in Chess960 may hold the castling rook or the king itself.
  if (kind == MOVE_CASTLE) {
    const int i = castling_index_of(to);
    if (i != S::OO_INDEX && i != S::OOO_INDEX) return false;
    return p == S::KING && from == pos->castling_rules.king_from[i] &&
           castling_open(pos->castling_rules, pos->state->castling, i, pos->occupied, enemy_attacks);
  }
  if (ours(c) || c == T::KING) return false;
  if (kind == 2) return false;  // no move has this kind

  if (p == S::PAWN) {
    // Promotion kinds belong to moves onto the last rank, and those need one.
    if ((S::relative_rank(to) == 7) != (kind >= MOVE_PROMO_KNIGHT)) return false;
    const int behind = to - S::forward;  // the square one step back from `to`
    // A capture moves one file: without the file test a pawn on the h-file would "capture"
    // on the a-file of the next rank.
    const bool diagonal = (from == behind - 1 || from == behind + 1) &&
                          (file_of(from) - file_of(to) == 1 || file_of(to) - file_of(from) == 1);
    // An en-passant move is only good on the current en-passant square: elsewhere make would
    // remove a pawn that is not there.
    if (kind == MOVE_EN_PASSANT) return diagonal && to == pos->state->ep_square;
    if (diagonal) return c != EMPTY;
    if (from == behind) return c == EMPTY;
    if (from == behind - S::forward && S::relative_rank(from) == 1)
      return c == EMPTY && pos->board[behind] == EMPTY;
    return false;
  }
  // The special kinds belong to pawn moves: a stale move with such a kind whose origin now
  // holds another piece would be unmade wrongly.
  if (kind == MOVE_EN_PASSANT || kind >= MOVE_PROMO_KNIGHT) return false;

  if (piece_kind(p) == WHITE_KNIGHT) return (knight_attacks[from] & square_bit[to]) != 0;
  if (piece_kind(p) == WHITE_LIGHT_BISHOP || piece_kind(p) == WHITE_DARK_BISHOP)
    return (bishop_attacks(pos, from) & square_bit[to]) != 0;

  switch (piece_kind(p)) {
    case WHITE_ROOK:
      return (rook_attacks(pos, from) & square_bit[to]) != 0;
    case WHITE_QUEEN:
      return (queen_attacks(pos, from) & square_bit[to]) != 0;
    case WHITE_KING:
      return (king_attacks[from] & square_bit[to] & ~enemy_attacks) != 0;
    default:
      return false;
  }
}

template void make_move<WHITE>(Position*, Move);
template void make_move<BLACK>(Position*, Move);
template void unmake_move<WHITE>(Position*, Move);
template void unmake_move<BLACK>(Position*, Move);
template void castle_rook<WHITE>(Position*, int);
template void castle_rook<BLACK>(Position*, int);
template void uncastle_rook<WHITE>(Position*, int);
template void uncastle_rook<BLACK>(Position*, int);
template bool move_is_pseudo_legal<WHITE>(Position*, Move);
template bool move_is_pseudo_legal<BLACK>(Position*, Move);

}  // namespace tarvelo
