#include "eval/evaluate.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "board/geometry.h"
#include "board/packed_score.h"
#include "board/side.h"
#include "eval/attack_info.h"
#include "eval/gain.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pawn_ending.h"
#include "eval/pieces.h"
#include "eval/psq.h"
#include "platform/atomic_ref.h"

namespace tarvelo {

// Each slot is one aligned word, read and written whole by every thread without a lock: a
// slot either verifies against the key or is ignored.
alignas(64) uint64_t eval_caches[MAX_THREADS][EVAL_CACHE_SIZE];
uint64_t (&eval_cache)[EVAL_CACHE_SIZE] = eval_caches[0];

namespace {

constexpr uint64_t CACHE_KEY_BITS = ~uint64_t{0xFFFF};

inline AtomicRef<uint64_t> cache_slot(const Position* pos, uint64_t key) {
  return AtomicRef<uint64_t>(eval_caches[pos->thread_index][key & (EVAL_CACHE_SIZE - 1)]);
}

inline void cache_store(const Position* pos, uint64_t key, int static_eval) {
  cache_slot(pos, key).store((key & CACHE_KEY_BITS) | (static_cast<uint64_t>(static_eval) & 0xFFFF),
                        std::memory_order_relaxed);
}

constexpr int chebyshev_distance(int a, int b) {
  return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

// King, bishop and knight against king: the mate needs the defending king in a corner of the
// bishop's colour, so the score falls with its distance to such a corner and to the edge.
template <Color Strong>
int kbn_corner_penalty(const Position* pos) {
  const bool light = piece_set<Strong>(pos, WHITE_LIGHT_BISHOP) != 0;
  const int corner_a = light ? A8 : A1;
  const int corner_b = light ? H1 : H8;
  const int king = king_square_of<Side<Strong>::them>(pos);
  const int f = file_of(king);
  const int r = rank_of(king);
  const int d = std::min(chebyshev_distance(king, corner_a), chebyshev_distance(king, corner_b));
  const int e = std::min({f, 7 - f, r, 7 - r});
  return 10 * (2 * d + e);
}

inline Bitboard on_or_next_to(int sq) { return king_attacks[sq] | bit(sq); }

// Whether an advantage of side Us is in fact a draw: the weak side, to move with only king and
// pawns that can neither step nor capture, is stalemated; or Us has a lone minor that cannot win (no pawn, a knight's
// rook pawn on the seventh with the king in the corner, a rook pawn whose queening corner the
// bishop does not cover).
template <Color Us>
bool advantage_is_drawn(const Position* pos, uint8_t flags) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  constexpr uint8_t THEM_HAS_PIECES = Us == WHITE ? BLACK_HAS_PIECES : WHITE_HAS_PIECES;
  constexpr uint8_t US_LONE_MINOR = Us == WHITE ? WHITE_LONE_MINOR : BLACK_LONE_MINOR;
  const PlyState* st = pos->state;
  const int their_king = king_square_of<Them>(pos);
  const Bitboard their_pawns = piece_set<Them>(pos, WHITE_PAWN);
  const Bitboard our_attacks = attacks_of<Us>(st);

  // The weak side's pawns have no move when none can step forward and none can capture, en
  // passant included.
  const Bitboard pawn_targets = pieces_of<Us>(pos) | (st->ep_square ? bit(st->ep_square) : 0);
  if (pos->side_to_move == Them && !(flags & THEM_HAS_PIECES) &&
      pieces_of<Them>(pos) == (their_pawns | bit(their_king)) &&
      (Side<Them>::shift_forward(their_pawns) & ~pos->occupied) == 0 &&
      (pawn_attack_set<Them>(their_pawns) & pawn_targets) == 0 &&
      (king_attacks[their_king] & ~our_attacks) == 0 && !(our_attacks & bit(their_king)))
    return true;

  if (!(flags & US_LONE_MINOR)) return false;
  const Bitboard our_pawns = piece_set<Us>(pos, WHITE_PAWN);
  if (our_pawns == 0) return true;
  const Bitboard their_king_bit = bit(their_king);
  const bool king_near_a8 = (on_or_next_to(S::relative_square(A8)) & their_king_bit) != 0;
  const bool king_near_h8 = (on_or_next_to(S::relative_square(H8)) & their_king_bit) != 0;

  if (piece_set<Us>(pos, WHITE_KNIGHT)) {
    return (our_pawns == bit(S::relative_square(A7)) && king_near_a8) ||
           (our_pawns == bit(S::relative_square(H7)) && king_near_h8);
  }
  // The bishop that cannot cover the queening corner of a rook pawn.
  constexpr PieceCode H_FILE_WRONG_BISHOP =
      is_dark_square(S::relative_square(H8)) ? WHITE_LIGHT_BISHOP : WHITE_DARK_BISHOP;
  constexpr PieceCode A_FILE_WRONG_BISHOP =
      is_dark_square(S::relative_square(A8)) ? WHITE_LIGHT_BISHOP : WHITE_DARK_BISHOP;
  if (piece_set<Us>(pos, H_FILE_WRONG_BISHOP) && (our_pawns & ~file_mask[7]) == 0 &&
      king_near_h8) {
    // A pawn ram on h5/h6 with g7 still lets the bishop's side break through.
    const bool breaks_through =
        (our_pawns & bit(S::relative_square(H5))) &&
        their_pawns == (bit(S::relative_square(H6)) | bit(S::relative_square(G7)));
    if (!breaks_through) return true;
  }
  if (piece_set<Us>(pos, A_FILE_WRONG_BISHOP) && (our_pawns & ~file_mask[0]) == 0 &&
      king_near_a8) {
    const bool breaks_through =
        (our_pawns & bit(S::relative_square(A5))) &&
        their_pawns == (bit(S::relative_square(A6)) | bit(S::relative_square(B7)));
    if (!breaks_through) return true;
  }
  return false;
}

}  // namespace

void eval_cache_clear() {
  // Only the caches of threads used so far: the others were never written.
  for (int t = 0; t < thread_rows_used; ++t)
    for (uint64_t& slot : eval_caches[t]) AtomicRef<uint64_t>(slot).store(0, std::memory_order_relaxed);
}

void evaluate(Position* pos, int lazy_low, int lazy_high, Move last_move) {
  PlyState* st = pos->state;
  const bool white_to_move = pos->side_to_move == WHITE;
  pawn_table_prefetch(pos);

  // Material. The index is trusted only while every piece count fits the table's radices.
  int value;
  int scale;
  uint8_t flags;
  bool table_usable = true;
  if (st->material & MATERIAL_UNUSUAL) {
    if (material_counts_fit(pos))
      st->material &= ~MATERIAL_UNUSUAL;
    else
      table_usable = false;
  }
  const uint32_t index = material_index(st->material);
  if (table_usable && index < MATERIAL_TABLE_SIZE) {
    const MaterialEntry& entry = material_table[index];
    value = entry.value;
    scale = entry.score_scale;
    flags = entry.flags;
  } else {
    value = material_fallback_value(pos);
    scale = 128;
    flags = material_fallback_flags(pos);
  }
  st->material_flags = flags;
  const int phase = material_phase(st->material);
  // The set-up position has no PlyState below it; everything that reads one needs it.
  const bool has_previous = st > pos->state_stack;
  const PlyState* prev = has_previous ? st - 1 : st;

  const uint64_t cached = cache_slot(pos, st->key).load(std::memory_order_relaxed);
  if (((cached ^ st->key) & CACHE_KEY_BITS) == 0) {
    const int v = static_cast<int16_t>(cached & 0xFFFF);
    st->lazy_count = 0;
    compute_attack_info(pos);
    st->positional_score = (white_to_move ? v : -v) - value;
    st->static_eval = v;
  } else {
    PawnEntry pawns;
    bool pawns_valid = pawn_table_probe(pos, &pawns);

    if (phase == 0) {
      if (white_to_move)
        pawn_ending_white(pos, value, scale, &pawns);
      else
        pawn_ending_black(pos, value, scale, &pawns);
      st->lazy_count = 1;
      st->positional_score = 0;
      cache_store(pos, st->key, st->static_eval);
      return;
    }

    // Lone-minor endings read the pawn files before deciding on the lazy exit.
    if ((flags & (WHITE_LONE_MINOR | BLACK_LONE_MINOR)) && !pawns_valid) {
      pawn_evaluate(pos, &pawns);
      pawns_valid = true;
    }

    const bool lazy_allowed = has_previous && !(flags & KBN_MATE) &&
                              !((flags & WHITE_LONE_MINOR) && pawns.white_pawn_files <= 1) &&
                              !((flags & BLACK_LONE_MINOR) && pawns.black_pawn_files <= 1);
    if (lazy_allowed) {
      // Estimate: the previous positional score moved on by the psq change of the last move.
      const int from = move_from(last_move);
      const int to = move_to(last_move);
      const PieceCode moved = pos->board[to];
      PackedScore delta = psq_table[moved][to] - psq_table[moved][from];
      if (st->captured != EMPTY) delta -= psq_table[st->captured][to];
      const int estimate = value + prev->positional_score + fold_score(delta, phase);
      // Each consecutive estimate below this ply widens the margin, as errors add up.
      const int margin = 16 * prev->lazy_count;
      const int mover_view = white_to_move ? -estimate : estimate;
      if (mover_view < lazy_low - margin || mover_view > lazy_high + margin) {
        st->lazy_count = static_cast<uint8_t>(prev->lazy_count + 1);
        st->static_eval = white_to_move ? estimate : -estimate;
        st->positional_score = estimate - value;
        compute_attack_info(pos);
        return;
      }
    }

    if (!pawns_valid) pawn_evaluate(pos, &pawns);
    const PackedScore total = pawns.score + st->psq + evaluate_pieces(pos, &pawns, flags);

    int v = fold_score(total, phase);
    v = (v + value) * scale / 128;
    // Pawn structures that are hard to win take back part of a small advantage.
    if (v > 0)
      v -= std::min(v, 100) * pawns.white_draw_weight / 64;
    else
      v += std::min(-v, 100) * pawns.black_draw_weight / 64;
    if (flags & KBN_MATE) {
      if (v > 0)
        v -= kbn_corner_penalty<WHITE>(pos);
      else
        v += kbn_corner_penalty<BLACK>(pos);
    }
    // Fade the score towards the fifty-move draw; a counter past 114 (a FEN may give up to
    // 255) leaves 0, never a score of the other sign.
    if (st->rule50 > 50) v = v * std::max(0, 114 - st->rule50) / 64;
    if (v > 0) {
      if (advantage_is_drawn<WHITE>(pos, flags)) v = 0;
    } else {
      if (advantage_is_drawn<BLACK>(pos, flags)) v = 0;
    }

    st->static_eval = white_to_move ? v : -v;
    st->positional_score = v - value;
    st->lazy_count = 0;
    cache_store(pos, st->key, st->static_eval);
  }

  // Gain of the last quiet move, learned only when both ends are real evaluations.
  if (last_move != 0 && has_previous && prev->lazy_count == 0) {
    if (white_to_move)
      gain_update_white(pos, last_move);
    else
      gain_update_black(pos, last_move);
  }
}

}  // namespace tarvelo
