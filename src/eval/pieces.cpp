/*
 * Scores the pieces, kings and passed pawns of both colours in two stages. evaluate_pieces first
 * runs evaluate_piece_terms, which builds a SideView per colour and visits that colour's pieces
 * with side_piece_terms, then runs evaluate_king_terms. The first stage leaves attack sets in the
 * current PlyState, and king attack totals and threat counts in a PieceEvalState. The second stage
 * reads both, so the order cannot be swapped. The templates score from the view of colour Us, and
 * their callers subtract Black's result from White's.
 */
#include "eval/pieces.h"

#include <algorithm>

#include "eval/attack_internal.h"
#include "eval/material.h"
#include "eval/pieces_internal.h"

namespace tarvelo {

namespace {

constexpr PackedScore S(int opening, int endgame) { return pack_score(opening, endgame); }
// Scales both halves of a packed score with one multiplication, so each product must still fit its
// half.
constexpr PackedScore times(PackedScore s, int n) { return static_cast<PackedScore>(s * n); }

// The attacker count sits in the upper 16 bits and the weights add up in the lower 16, so one
// addition updates both. Even sixteen pieces at the queen's 40 give 640, far too little to carry
// into the count.
constexpr uint32_t ONE_ATTACKER = 1u << 16;
constexpr uint32_t QUEEN_ZONE_ATTACK = ONE_ATTACKER + 40;
constexpr uint32_t ROOK_ZONE_ATTACK = ONE_ATTACKER + 25;
constexpr uint32_t MINOR_ZONE_ATTACK = ONE_ATTACKER + 15;

// Indexed by the number of attackers: the square of the count up to seven, then flat at 50. The 16
// entries match the cap of 15 in king_danger.
constexpr int KING_DANGER[16] = {0, 1, 4, 9, 16, 25, 36, 49, 50, 50, 50, 50, 50, 50, 50, 50};

// Passed-pawn terms by the pawn's rank counted from its own side.
constexpr PackedScore PASSER_AHEAD_EMPTY[8] = {0, 0, 0, S(1, 2), S(2, 3), S(3, 5), S(5, 10), 0};
constexpr PackedScore PASSER_NO_OWN_AHEAD[8] = {0, 0, 0, 0, 0, S(3, 5), S(5, 10), 0};
constexpr PackedScore PASSER_NO_ENEMY_AHEAD[8] = {0, 0, 0, 0, S(5, 10), S(15, 30), S(25, 50), 0};
constexpr PackedScore PASSER_FREE_PATH[8] = {0, 0, 0, 0, S(5, 10), S(10, 20), S(20, 40), 0};
constexpr PackedScore PASSER_QUEEN_ENDING[8] = {0, 0, 0, S(5, 5), S(10, 10), S(20, 20), S(40, 40), 0};

// A bishop on one of these squares is walled in when enemy pawns stand on the first square
// (and worse, also on the second). Both colours use the same squares.
struct BishopTrap {
  Bitboard first;
  Bitboard second;
};
constexpr BishopTrap make_trap(int first, int second) { return {bit(first), bit(second)}; }
// t{} starts with empty masks, so a bishop on an unlisted square never matches. No colour is
// stored: a7 with b6 and c7 catches a white bishop behind black pawns, a2 with b3 and c2 a black
// bishop behind white ones.
constexpr auto BISHOP_TRAPS = [] {
  struct {
    BishopTrap at[64];
  } t{};
  t.at[A7] = make_trap(B6, C7);
  t.at[H7] = make_trap(G6, F7);
  t.at[A6] = make_trap(B5, C6);
  t.at[H6] = make_trap(G5, F6);
  t.at[B8] = make_trap(C7, D8);
  t.at[G8] = make_trap(F7, E8);
  t.at[A2] = make_trap(B3, C2);
  t.at[H2] = make_trap(G3, F2);
  t.at[A3] = make_trap(B4, C3);
  t.at[H3] = make_trap(G4, F3);
  t.at[B1] = make_trap(C2, D1);
  t.at[G1] = make_trap(F2, E1);
  return t;
}();

// Rook squares shut in by the king standing on the index square.
constexpr auto ROOK_TRAPS = [] {
  struct {
    Bitboard at[64];
  } t{};
  t.at[B1] = bit(A1) | bit(A2);
  t.at[C1] = bit(A1) | bit(B1) | bit(A2) | bit(B2);
  t.at[F1] = bit(G1) | bit(H1) | bit(G2) | bit(H2);
  t.at[G1] = bit(H1) | bit(H2);
  t.at[B8] = bit(A7) | bit(A8);
  t.at[C8] = bit(A7) | bit(B7) | bit(A8) | bit(B8);
  t.at[F8] = bit(G7) | bit(H7) | bit(G8) | bit(H8);
  t.at[G8] = bit(H7) | bit(H8);
  return t;
}();

// The file next to a king on the a- or h-file; empty for other kings.
inline Bitboard edge_neighbour_file(int king) {
  const int f = file_of(king);
  return f == 0 ? file_mask[1] : f == 7 ? file_mask[6] : 0;
}

// Outpost squares: files b to g, ranks 4 to 6 counted from the piece's own side.
template <Color Us>
inline bool on_outpost_square(int sq) {
  constexpr Bitboard FILES_B_TO_G = 0x7E7E7E7E7E7E7E7EULL;
  constexpr Bitboard RANKS_4_TO_6 =
      relative_rank_mask<Us>(3) | relative_rank_mask<Us>(4) | relative_rank_mask<Us>(5);
  return (FILES_B_TO_G & RANKS_4_TO_6 & bit(sq)) != 0;
}

// Us is simply the colour asked for: the bishop terms call this for the enemy's pawns too.
template <Color Us>
inline int own_pawns_on_colour(const PawnEntry* p, bool dark) {
  if constexpr (Us == WHITE) return dark ? p->white_dark_pawns : p->white_light_pawns;
  else return dark ? p->black_dark_pawns : p->black_light_pawns;
}

// The result is a packed score, of which king_safety passes only the opening half to king_danger.
template <Color Us>
inline PackedScore shelter_of(const PawnEntry* p) {
  return Us == WHITE ? p->white_shelter : p->black_shelter;
}

// One bit per file, bit 0 being the a-file; passed_pawns uses the bit number as an index into
// file_mask.
template <Color Us>
inline uint8_t passed_files_of(const PawnEntry* p) {
  return Us == WHITE ? p->white_passed_files : p->black_passed_files;
}

// What the piece visits of one colour read; filled once per side.
struct SideView {
  Bitboard own, enemy;
  Bitboard own_pawns, enemy_pawns;
  Bitboard own_pawn_attacks, enemy_pawn_attacks;
  Bitboard own_rooks, own_queens;
  Bitboard enemy_knights, enemy_bishops, enemy_rooks, enemy_queens;
  Bitboard their_king, their_zone;  // the enemy king and the squares next to it
  Bitboard own_king, own_zone;
  Bitboard their_king_diagonal, their_king_line;  // slider attacks from the enemy king
  Bitboard undefended;                            // enemy units no enemy pawn defends
  Bitboard outpost_targets;                       // undefended enemy units and enemy king zone
  // Squares that count for mobility. All three leave out squares attacked by enemy pawns, except
  // that minor_area takes back those holding an enemy piece other than a pawn.
  Bitboard queen_area, rook_area, minor_area;
  Bitboard their_last_ranks;  // enemy pawns or king on the enemy's first two ranks
};

template <Color Us>
SideView make_side_view(const Position* pos, Bitboard own_pawn_attacks,
                        Bitboard enemy_pawn_attacks) {
  constexpr Color Them = Side<Us>::them;
  SideView v;
  v.own = pieces_of<Us>(pos);
  v.enemy = pieces_of<Them>(pos);
  v.own_pawns = piece_set<Us>(pos, WHITE_PAWN);
  v.enemy_pawns = piece_set<Them>(pos, WHITE_PAWN);
  v.own_pawn_attacks = own_pawn_attacks;
  v.enemy_pawn_attacks = enemy_pawn_attacks;
  v.own_rooks = piece_set<Us>(pos, WHITE_ROOK);
  v.own_queens = piece_set<Us>(pos, WHITE_QUEEN);
  v.enemy_knights = piece_set<Them>(pos, WHITE_KNIGHT);
  v.enemy_bishops = bishops_of<Them>(pos);
  v.enemy_rooks = piece_set<Them>(pos, WHITE_ROOK);
  v.enemy_queens = piece_set<Them>(pos, WHITE_QUEEN);
  const int their_king = king_square_of<Them>(pos);
  const int own_king = king_square_of<Us>(pos);
  v.their_king = bit(their_king);
  v.their_zone = king_attacks[their_king];
  v.own_king = bit(own_king);
  v.own_zone = king_attacks[own_king];
  v.their_king_diagonal = bishop_attacks(pos, their_king);
  v.their_king_line = rook_attacks(pos, their_king);
  // Only pawn protection matters here: a unit guarded by a piece but by no pawn still counts as
  // undefended.
  v.undefended = v.enemy & ~enemy_pawn_attacks;
  v.outpost_targets = v.undefended | v.their_zone;
  v.queen_area = ~v.own & ~enemy_pawn_attacks;
  // Only the rook's own pawns are excluded, so a rook gets mobility for squares where it protects
  // its own pieces, unlike the queen.
  v.rook_area = ~v.own_pawns & ~enemy_pawn_attacks;
  v.minor_area = v.queen_area | (v.enemy & ~v.enemy_pawns);
  v.their_last_ranks = (v.enemy_pawns | v.their_king) &
                       (relative_rank_mask<Us>(6) | relative_rank_mask<Us>(7));
  return v;
}

// Pawns, queens, rooks, bishops and knights of colour Us, from Us's view.
template <Color Us>
PackedScore side_piece_terms(Position* pos, const PawnEntry* pawns, const SideView& v,
                             PieceEvalState* acc) {
  constexpr Color Them = Side<Us>::them;
  PlyState* st = pos->state;
  // Visiting Us fills the attack total on the other king, while the threat counters of both sides
  // may grow. That is why king_attack can be initialised here but the threats must be cleared
  // before either side is visited.
  uint32_t& king_attack = acc->king_attack[Them];
  int& own_threats = acc->threats[Us];
  int& enemy_threats = acc->threats[Them];
  const Bitboard seventh = relative_rank_mask<Us>(6);
  const Bitboard eighth = relative_rank_mask<Us>(7);
  PackedScore score = 0;
  Bitboard attacks = v.own_pawn_attacks;
  Bitboard checkers = v.own_pawns & pawn_attackers_of<Us>(lsb(v.their_king));

  // Cleared here because apply_xray runs only for sliders lined up with the enemy king; without
  // such a slider nothing else in this function would reset the old value.
  xray_blockers_of<Us>(st) = 0;
  // A plain assignment, since the accumulator arrives uninitialised. Pawns touching the king zone
  // count together as one attacker of weight 0: they raise the KING_DANGER index but add no weight
  // themselves.
  king_attack = (v.own_pawn_attacks & v.their_zone) ? ONE_ATTACKER : 0;
  // Moving all own pawns one step and intersecting with the occupied squares counts the blocked
  // ones, whichever colour blocks them.
  score -= times(S(3, 10), popcount(Side<Us>::shift_forward(v.own_pawns) & pos->occupied));

  for (Bitboard b = v.own_queens; b;) {
    const int sq = pop_lsb(b);
    const Bitboard diagonal = bishop_attacks(pos, sq);
    const Bitboard line = rook_attacks(pos, sq);
    const Bitboard a = diagonal | line;
    // The ray tables depend only on the square, not on occupancy, so this asks whether queen and
    // king share a diagonal even with units between them. They cannot share a diagonal and a line
    // at once, hence the else.
    if (bishop_rays[sq] & v.their_king)
      score += apply_xray<Us>(pos, st, sq, diagonal, v.their_king_diagonal, XRAY_QUEEN_DIAGONAL);
    else if (rook_rays[sq] & v.their_king)
      score += apply_xray<Us>(pos, st, sq, line, v.their_king_line, XRAY_QUEEN_LINE);
    attacks |= a;
    if (a & v.their_zone) king_attack += QUEEN_ZONE_ATTACK;
    if (a & v.their_king) checkers |= bit(sq);
    if (a & v.own_zone) score += S(5, 2);
    score += times(S(2, 2), popcount(a & v.queen_area));
    if (a & v.undefended) score += S(4, 4);
    if (bit(sq) & v.enemy_pawn_attacks) {
      score -= S(8, 12);
      ++enemy_threats;
    }
    if ((bit(sq) & seventh) && v.their_last_ranks) {
      // Slider attacks include the first own piece they meet, so this finds a rook next along the
      // rank with nothing between. Without the enemy king on its back rank the pair earns only the
      // single bonus.
      const bool doubled = (line & v.own_rooks & seventh) && (v.their_king & eighth);
      score += doubled ? S(15, 40) : S(5, 25);
    }
  }

  for (Bitboard b = v.own_rooks; b;) {
    const int sq = pop_lsb(b);
    const int file = file_of(sq);
    const int rank = rank_of(sq);
    const int relative_rank = Side<Us>::relative_rank(sq);
    const Bitboard a = rook_attacks(pos, sq);
    attacks |= a;
    if (rook_rays[sq] & v.their_king)
      score += apply_xray<Us>(pos, st, sq, a, v.their_king_line, XRAY_ROOK);
    if (a & v.their_zone) king_attack += ROOK_ZONE_ATTACK;
    if (a & v.their_king) checkers |= bit(sq);
    if (a & v.own_zone) score += S(3, 1);
    score += times(S(2, 3), popcount(a & v.rook_area));
    if (a & v.enemy_pawns & v.undefended) score += S(2, 3);
    if (a & (v.enemy_knights | v.enemy_bishops) & v.undefended) score += S(4, 5);
    if (a & v.enemy_queens) {
      score += S(5, 5);
      ++own_threats;
    }
    if (bit(sq) & v.enemy_pawn_attacks) {
      score -= S(7, 10);
      ++enemy_threats;
    }

    const Bitboard span = front_span<Us>(sq);
    // No own pawn ahead makes the file at least half-open. The bonus then depends on the first
    // obstacle: none is best, a minor piece guarded by a pawn is next, and an enemy pawn is worst.
    if (!(span & v.own_pawns)) {
      if (!(span & v.enemy_pawns)) {
        const Bitboard guarded_minors =
            span & (v.enemy_knights | v.enemy_bishops) & v.enemy_pawn_attacks;
        if (!guarded_minors) {
          score += S(23, 16);
        } else {
          const int t = nearest_to_own_side<Us>(guarded_minors);
          // An own pawn on a neighbouring file, still behind the minor piece, may advance and
          // attack it, so the blockade is worth less to the enemy.
          const bool challenged =
              adjacent_files[file_of(t)] & ranks_behind<Us>(rank_of(t)) & v.own_pawns;
          score += challenged ? S(18, 11) : S(13, 6);
        }
      } else {
        const int t = nearest_to_own_side<Us>(span & v.enemy_pawns);
        // Ahead for Us is behind for the enemy: a black pawn on d7 can still step up to protect
        // one on e6, so a white rook on e1 gets S(3, 6) instead of S(8, 11).
        const bool supportable =
            adjacent_files[file_of(t)] & ranks_ahead<Us>(rank_of(t)) & v.enemy_pawns;
        score += supportable ? S(3, 6) : S(8, 11);
      }
      if (span & v.their_king) score += S(15, 0);
    }

    // With no enemy pawn ahead on the neighbouring files, none can advance to drive the rook away.
    // Unlike a knight, a rook or bishop earns nothing here unless an own pawn protects it.
    if (on_outpost_square<Us>(sq) && !(adjacent_files[file] & ranks_ahead<Us>(rank) & v.enemy_pawns) &&
        (bit(sq) & v.own_pawn_attacks)) {
      // Only targets along the rank count, since pressure up the file is scored above.
      score += (a & rank_mask[rank] & v.outpost_targets) ? S(4, 6) : S(1, 2);
    }

    if (relative_rank == 7) {
      if (v.their_king & eighth) score += S(5, 10);
    } else if (relative_rank == 6) {
      if (v.their_last_ranks) {
        const bool doubled =
            (v.their_king & eighth) && (a & (v.own_queens | v.own_rooks) & seventh);
        score += doubled ? S(20, 50) : S(10, 30);
      }
    } else if (relative_rank == 5) {
      // their_last_ranks would miss enemy pawns on the rook's own rank, so the sixth rank is added
      // to the test here.
      if ((v.enemy_pawns | v.their_king) & (relative_rank_mask<Us>(5) | seventh | eighth))
        score += S(5, 15);
    }
  }

  for (Bitboard b = bishops_of<Us>(pos); b;) {
    const int sq = pop_lsb(b);
    const int file = file_of(sq);
    const int rank = rank_of(sq);
    const Bitboard a = bishop_attacks(pos, sq);
    attacks |= a;
    if (bishop_rays[sq] & v.their_king)
      score += apply_xray<Us>(pos, st, sq, a, v.their_king_diagonal, XRAY_BISHOP);
    if (a & v.their_zone) king_attack += MINOR_ZONE_ATTACK;
    if (a & v.their_king) checkers |= bit(sq);
    if (a & v.own_zone) score += S(2, 1);
    // Only squares in front of the bishop count, so a retreat along the diagonal adds no mobility.
    score += times(S(5, 5), popcount(a & v.minor_area & ranks_ahead<Us>(rank)));
    if (a & v.enemy_pawns & v.undefended) score += S(3, 4);
    if (a & v.enemy_knights & v.undefended) score += S(5, 5);
    if (a & (v.enemy_queens | v.enemy_rooks)) {
      score += S(7, 10);
      ++own_threats;
    }
    if (bit(sq) & v.enemy_pawn_attacks) {
      score -= S(5, 7);
      ++enemy_threats;
    }

    const bool dark = is_dark_square(sq);
    const Bitboard colour = dark ? DARK_SQUARES : ~DARK_SQUARES;
    // Enemy pawns the bishop has already passed, on its colour and without pawn protection; each
    // adds 2 to the endgame half only.
    const int targets =
        popcount(v.enemy_pawns & colour & ranks_behind<Us>(rank) & ~v.enemy_pawn_attacks);
    score += S(0, 2 * targets);
    // Own pawns on the bishop's colour count in full and enemy pawns by half, rounded down: five
    // own and three enemy pawns give 5 + 1 = 6, a penalty of S(6, 6).
    const int crowding =
        own_pawns_on_colour<Us>(pawns, dark) + own_pawns_on_colour<Them>(pawns, dark) / 2;
    score -= S(crowding, crowding);

    if (on_outpost_square<Us>(sq) && !(adjacent_files[file] & ranks_ahead<Us>(rank) & v.enemy_pawns) &&
        (bit(sq) & v.own_pawn_attacks)) {
      score += (a & v.outpost_targets) ? S(4, 6) : S(1, 2);
    }

    const BishopTrap& trap = BISHOP_TRAPS.at[sq];
    if (v.enemy_pawns & trap.first)
      score -= (v.enemy_pawns & trap.second) ? S(80, 80) : S(40, 40);
  }

  for (Bitboard b = piece_set<Us>(pos, WHITE_KNIGHT); b;) {
    const int sq = pop_lsb(b);
    const int file = file_of(sq);
    const int rank = rank_of(sq);
    const Bitboard a = knight_attacks[sq];
    attacks |= a;
    // The king's square is included because a knight can give check without touching the zone:
    // from c2 it attacks a1 but none of a2, b1 and b2.
    if (a & (v.their_zone | v.their_king)) king_attack += MINOR_ZONE_ATTACK;
    if (a & v.their_king) checkers |= bit(sq);
    if (a & (v.own_zone | v.own_king)) score += S(4, 2);
    score += times(S(6, 8), popcount(a & v.minor_area & ranks_ahead<Us>(rank)));
    if (a & v.enemy_pawns & v.undefended) score += S(3, 4);
    if (a & v.enemy_bishops & v.undefended) score += S(5, 5);
    if (a & (v.enemy_queens | v.enemy_rooks)) {
      score += S(7, 10);
      ++own_threats;
    }
    if (bit(sq) & v.enemy_pawn_attacks) {
      score -= S(5, 7);
      ++enemy_threats;
    }

    // Knights get graded outposts: a small bonus without pawn support, more with it, and most when
    // a target is also in reach. A supported white knight on e5 with a target gets S(11, 13) plus
    // S(3, 3) for the centre file, S(14, 16) in all.
    if (on_outpost_square<Us>(sq) && !(adjacent_files[file] & ranks_ahead<Us>(rank) & v.enemy_pawns)) {
      if (!(bit(sq) & v.own_pawn_attacks)) {
        score += S(2, 3);
      } else if (a & v.outpost_targets) {
        score += Side<Us>::relative_rank(sq) == 4 ? S(11, 13) : S(9, 11);
        if (file == 3 || file == 4) score += S(3, 3);
      } else {
        score += S(4, 6);
      }
    }
  }

  // Stored only after the last visit, and still without the king's own attacks;
  // evaluate_king_terms adds those before anything there reads the set.
  attacks_of<Us>(st) = attacks;
  king_checkers_of<Them>(st) = checkers;
  return score;
}

// Loose enemy pawns by the king, the rook shut in by its own king, and king danger, for the
// king of colour Us (from Us's view).
template <Color Us>
PackedScore king_safety(const Position* pos, const PawnEntry* pawns, const PieceEvalState* acc) {
  constexpr Color Them = Side<Us>::them;
  const PlyState* st = pos->state;
  const int king = king_square_of<Us>(pos);
  const Bitboard own_pawns = piece_set<Us>(pos, WHITE_PAWN);
  PackedScore score = 0;

  // Relies on the enemy king's attacks being in the set already; otherwise a pawn guarded only by
  // its king would pass for a loose one.
  if (king_attacks[king] & piece_set<Them>(pos, WHITE_PAWN) & ~attacks_of<Them>(st))
    score += S(0, 5);

  // The rook counts as shut in only when an own pawn also stands ahead of it on its file. The less
  // that pawn has advanced, the larger the penalty: 50 for a pawn on h2, 30 on h4 and 0 on the
  // seventh rank, so it never turns into a bonus.
  if (const Bitboard rooks = piece_set<Us>(pos, WHITE_ROOK) & ROOK_TRAPS.at[king]) {
    const Bitboard in_front = own_pawns & front_span<Us>(nearest_to_own_side<Us>(rooks));
    if (in_front) {
      const int r = Side<Us>::relative_rank(nearest_to_own_side<Us>(in_front));
      score -= S(60 - 10 * r, 0);
    }
  }

  const int attacker_pieces = popcount(piece_set<Them>(pos, WHITE_ROOK) | bishops_of<Them>(pos) |
                                       piece_set<Them>(pos, WHITE_KNIGHT));
  score -= S(king_danger(acc->king_attack[Us], opening_of(shelter_of<Us>(pawns)),
                         piece_set<Them>(pos, WHITE_QUEEN) != 0, attacker_pieces),
             0);
  return score;
}

// Rooks and queens of colour Us on the file next to the enemy king on the edge.
template <Color Us>
PackedScore edge_king_cut_off(const Position* pos) {
  constexpr Color Them = Side<Us>::them;
  const Bitboard file = edge_neighbour_file(king_square_of<Them>(pos));
  // For a king away from the edge files the mask is empty, so this test also returns 0 for it.
  if (!(file & (piece_set<Us>(pos, WHITE_ROOK) | piece_set<Us>(pos, WHITE_QUEEN)))) return 0;
  const Bitboard all_pawns = pos->bitboards[WHITE_PAWN] | pos->bitboards[BLACK_PAWN];
  return (file & all_pawns) ? S(0, 5) : S(5, 20);
}

// Passed pawns of colour Us (from Us's view).
template <Color Us>
PackedScore passed_pawns(const Position* pos, const PawnEntry* pawns, int ending) {
  constexpr Color Them = Side<Us>::them;
  const PlyState* st = pos->state;
  const Bitboard own = pieces_of<Us>(pos);
  const Bitboard enemy = pieces_of<Them>(pos);
  const Bitboard own_pawns = piece_set<Us>(pos, WHITE_PAWN);
  // Squares the enemy attacks and Us does not. Both sides' complete attack sets, kings included,
  // must be stored by now.
  const Bitboard contested = attacks_of<Them>(st) & ~attacks_of<Us>(st);
  const int own_king = king_square_of<Us>(pos);
  PackedScore score = 0;

  for (unsigned files = passed_files_of<Us>(pawns); files; files &= files - 1) {
    const Bitboard on_file = own_pawns & file_mask[std::countr_zero(files)];
    if (!on_file) continue;  // the entry always matches the board; this only guards the scan
    // With doubled pawns on the file, only the front one is scored.
    const int sq = farthest_from_own_side<Us>(on_file);
    const int r = Side<Us>::relative_rank(sq);
    if (r < 3) continue;
    const Bitboard span = front_span<Us>(sq);

    // In rook endings an own rook in front of its passed pawn blocks it, which costs most one step
    // from promotion.
    if (ending == EG_ROOKS) {
      if (span & piece_set<Us>(pos, WHITE_ROOK)) {
        if (r == 6) score -= S(100, 100);
        else if (r == 5) score -= S(25, 25);
      }
      // The king stands ahead of its own pawn on an edge file, with an enemy rook on the next
      // file. The penalty doubles with each rank, from 4 at r = 3 to 32 at r = 6; the check for r
      // < 3 above keeps the shift count positive.
      if ((span & bit(own_king)) && (edge_neighbour_file(own_king) & piece_set<Them>(pos, WHITE_ROOK)))
        score -= S(0, 1 << (r - 1));
    }

    // These four bonuses add up: a pawn on the seventh rank with a clear, uncontested path gets
    // S(55, 110). The square ahead is on the board because init_position rejects pawns on the last
    // rank.
    if (!(pos->occupied & bit(sq + Side<Us>::forward))) score += PASSER_AHEAD_EMPTY[r];
    if (!(span & own)) score += PASSER_NO_OWN_AHEAD[r];
    if (!(span & enemy)) score += PASSER_NO_ENEMY_AHEAD[r];
    if (!(span & contested)) score += PASSER_FREE_PATH[r];

    if (ending == EG_QUEENS) {
      if (r == 6 && (span & piece_set<Us>(pos, WHITE_QUEEN))) score -= S(10, 10);
      score += PASSER_QUEEN_ENDING[r];
    }
  }
  return score;
}

}  // namespace

// The table value times the weight, divided by 8, plus the shelter. A pawn, a queen and a knight
// make three attackers of weight 55: 9 * 55 / 8 = 61. Without a queen the whole sum, shelter
// included, is scaled by the piece count over 8, so 61 + 20 with three pieces gives 81 * 3 / 8 =
// 30.
int king_danger(uint32_t king_attack, int shelter, bool attacker_has_queen, int attacker_pieces) {
  const int attackers = std::min<int>(king_attack >> 16, 15);
  const int weight = static_cast<int>(king_attack & 0xFFFF);
  int total = KING_DANGER[attackers] * weight / 8 + shelter;
  if (!attacker_has_queen) total = total * attacker_pieces / 8;
  return total;
}

PackedScore evaluate_piece_terms(Position* pos, const PawnEntry* pawns, PieceEvalState* acc) {
  const Bitboard white_pawn_attacks = pawn_attack_set<WHITE>(pos->bitboards[WHITE_PAWN]);
  const Bitboard black_pawn_attacks = pawn_attack_set<BLACK>(pos->bitboards[BLACK_PAWN]);
  // Both counters must be zero before White's visit, because each visit adds to its own and to the
  // enemy's; clearing them between the two would lose threats.
  acc->threats[WHITE] = acc->threats[BLACK] = 0;
  const SideView white = make_side_view<WHITE>(pos, white_pawn_attacks, black_pawn_attacks);
  const SideView black = make_side_view<BLACK>(pos, black_pawn_attacks, white_pawn_attacks);
  PackedScore score = side_piece_terms<WHITE>(pos, pawns, white, acc);
  score -= side_piece_terms<BLACK>(pos, pawns, black, acc);
  return score;
}

PackedScore evaluate_king_terms(Position* pos, const PawnEntry* pawns, uint8_t material_flags,
                                const PieceEvalState* acc) {
  // Must come first: king_safety and passed_pawns read the attack sets of both colours and need
  // the kings' share in them.
  add_king_attacks(pos, pos->state);

  PackedScore score = king_safety<WHITE>(pos, pawns, acc) - king_safety<BLACK>(pos, pawns, acc);
  // A single threat earns nothing here; from the second on the bonus is fixed, however many there
  // are.
  if (acc->threats[WHITE] >= 2) score += S(15, 25);
  if (acc->threats[BLACK] >= 2) score -= S(15, 25);
  score += edge_king_cut_off<WHITE>(pos) - edge_king_cut_off<BLACK>(pos);
  const int ending = endgame_kind(material_flags);
  score += passed_pawns<WHITE>(pos, pawns, ending) - passed_pawns<BLACK>(pos, pawns, ending);
  return score;
}

PackedScore evaluate_pieces(Position* pos, const PawnEntry* pawns, uint8_t material_flags) {
  // Left uninitialised on purpose of order: evaluate_piece_terms sets every field before
  // evaluate_king_terms reads it.
  PieceEvalState acc;
  PackedScore score = evaluate_piece_terms(pos, pawns, &acc);
  return score + evaluate_king_terms(pos, pawns, material_flags, &acc);
}

}  // namespace tarvelo
