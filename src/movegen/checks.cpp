#include "board/geometry.h"
#include "board/side.h"
#include "movegen/generate.h"
#include "movegen/see.h"

namespace tarvelo {

namespace {

inline MoveEntry plain_move(int from, int to) { return static_cast<MoveEntry>(from << 6 | to); }

inline MoveEntry* add_moves(MoveEntry* list, int from, Bitboard targets) {
  while (targets) *list++ = plain_move(from, pop_lsb(targets));
  return list;
}

// Direct checks of one piece: destinations guarded by a free enemy pawn (or by one of
// `free_knights`) are dropped at once, the rest must pass the exchange test.
template <Color Us>
inline MoveEntry* add_safe_checks(Position* pos, MoveEntry* list, int from, Bitboard targets,
                                  Bitboard pawn_guarded, Bitboard free_knights) {
  while (targets) {
    int to = pop_lsb(targets);
    if ((pawn_guarded & square_bit[to]) || (knight_attacks[to] & free_knights)) continue;
    MoveEntry m = plain_move(from, to);
    if (see<Us>(pos, m)) *list++ = m;
  }
  return list;
}

// A checking pawn push is tried only when the pawn is supported: a piece attacks its
// destination or a rook or queen stands behind it on its file.
template <Color Us>
inline MoveEntry* add_supported_push(Position* pos, MoveEntry* list, int from, int to) {
  const Bitboard along_file = file_attacks[from][(pos->occupied_files >> shift_files[from]) & 63];
  const Bitboard file_sliders = piece_set<Us>(pos, WHITE_ROOK) | piece_set<Us>(pos, WHITE_QUEEN);
  if (!(attacks_of<Us>(pos->state) & square_bit[to]) && !(along_file & file_sliders)) return list;
  MoveEntry m = plain_move(from, to);
  if (see<Us>(pos, m)) *list++ = m;
  return list;
}

}  // namespace

template <Color Us>
MoveEntry* generate_quiet_checks(Position* pos, MoveEntry* list, Bitboard excluded) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  constexpr int up = S::forward;
  const PlyState* st = pos->state;
  const int k = king_square_of<Them>(pos);
  const Bitboard own = pieces_of<Us>(pos);
  const Bitboard enemy = pieces_of<Them>(pos);
  const Bitboard allowed = ~(own | excluded);
  const Bitboard empty = ~pos->occupied;
  const Bitboard blockers = xray_blockers_of<Us>(st);

  // Discovered checks: any move of a lone blocker that leaves the line uncovers the slider.
  for (Bitboard b = blockers & own; b;) {
    int from = pop_lsb(b);
    switch (piece_kind(pos->board[from])) {
      case WHITE_PAWN: {
        // A pawn on the last rank but one only moves by promoting, which the capture and
        // quiet generators cover.
        if (S::relative_rank(from) == 6) break;
        if (file_of(from) != file_of(k) && (empty & square_bit[from + up])) {
          *list++ = plain_move(from, from + up);
          if (S::relative_rank(from) == 1 && (empty & square_bit[from + 2 * up]))
            *list++ = plain_move(from, from + 2 * up);
        }
        const Bitboard victims = enemy & allowed;
        if (file_of(from) != 7 && (victims & square_bit[from + S::toward_h]))
          *list++ = plain_move(from, from + S::toward_h);
        if (file_of(from) != 0 && (victims & square_bit[from + S::toward_a]))
          *list++ = plain_move(from, from + S::toward_a);
        break;
      }
      case WHITE_KNIGHT:
        list = add_moves(list, from, knight_attacks[from] & allowed);
        break;
      case WHITE_LIGHT_BISHOP:
      case WHITE_DARK_BISHOP:
        list = add_moves(list, from, bishop_attacks(pos, from) & allowed);
        break;
      case WHITE_ROOK:
        list = add_moves(list, from, rook_attacks(pos, from) & allowed);
        break;
      case WHITE_KING: {
        const bool straight = rank_of(from) == rank_of(k) || file_of(from) == file_of(k);
        list = add_moves(list, from,
                         king_attacks[from] & allowed & ~attacks_of<Them>(st) &
                             (straight ? not_rook_rays[k] : not_bishop_rays[k]));
        break;
      }
      default:  // a queen alone on such a line would be giving check already
        break;
    }
  }

  // Pawn captures landing next to the king with check (pawns that do not promote).
  const Bitboard pawns = piece_set<Us>(pos, WHITE_PAWN) & ~relative_rank_mask<Us>(6);
  const Bitboard checking_victims = pawn_attackers_of<Us>(k) & enemy & allowed;
  for (Bitboard b = pawn_attacks_toward_a<Us>(pawns) & checking_victims; b;) {
    int to = pop_lsb(b);
    *list++ = plain_move(to - S::toward_a, to);
  }
  for (Bitboard b = pawn_attacks_toward_h<Us>(pawns) & checking_victims; b;) {
    int to = pop_lsb(b);
    *list++ = plain_move(to - S::toward_h, to);
  }

  // Direct checks, only to squares that look safe. Enemy pieces pinned to their king by our
  // sliders are not counted as guards.
  const Bitboard pawn_guarded =
      pawn_attack_set<Them>(piece_set<Them>(pos, WHITE_PAWN) & ~blockers);
  const Bitboard free_knights = piece_set<Them>(pos, WHITE_KNIGHT) & ~blockers;
  const Bitboard rook_lines = rook_attacks(pos, k) & allowed;
  const Bitboard bishop_lines = bishop_attacks(pos, k) & allowed;
  for (Bitboard b = piece_set<Us>(pos, WHITE_QUEEN); b;) {
    int from = pop_lsb(b);
    Bitboard targets = queen_attacks(pos, from) & (rook_lines | bishop_lines);
    list = add_safe_checks<Us>(pos, list, from, targets, pawn_guarded, free_knights);
  }
  for (Bitboard b = piece_set<Us>(pos, WHITE_ROOK); b;) {
    int from = pop_lsb(b);
    list = add_safe_checks<Us>(pos, list, from, rook_attacks(pos, from) & rook_lines,
                               pawn_guarded, free_knights);
  }
  for (Bitboard b = bishops_of<Us>(pos); b;) {
    int from = pop_lsb(b);
    list = add_safe_checks<Us>(pos, list, from, bishop_attacks(pos, from) & bishop_lines,
                               pawn_guarded, 0);
  }
  const Bitboard knight_lines = knight_attacks[k] & allowed;
  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    int from = pop_lsb(b);
    list = add_safe_checks<Us>(pos, list, from, knight_attacks[from] & knight_lines,
                               pawn_guarded, 0);
  }

  // Pawn pushes that check, supported and passing the exchange test.
  const int king_rank = S::relative_rank(k);
  if (king_rank >= 3) {
    int squares[2];
    int count = 0;
    if (file_of(k) != 7) squares[count++] = k - up + 1;
    if (file_of(k) != 0) squares[count++] = k - up - 1;
    for (int i = 0; i < count; ++i) {
      const int to = squares[i];
      if (pos->board[to] != EMPTY) continue;
      const int from = to - up;
      if (pos->board[from] == S::PAWN) list = add_supported_push<Us>(pos, list, from, to);
      if (king_rank == 4 && pos->board[from] == EMPTY && pos->board[from - up] == S::PAWN)
        list = add_supported_push<Us>(pos, list, from - up, to);
    }
  }

  *list = 0;
  return list;
}

template MoveEntry* generate_quiet_checks<WHITE>(Position*, MoveEntry*, Bitboard);
template MoveEntry* generate_quiet_checks<BLACK>(Position*, MoveEntry*, Bitboard);

}  // namespace tarvelo
