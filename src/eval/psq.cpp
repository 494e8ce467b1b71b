/*
 * Fills psq_table with an opening and an endgame value for each piece on each square. white_value
 * adds up small rows indexed by file, rank or distance from a long diagonal, and psq_init stores
 * the result for White and its negative on the mirrored square for Black. init_position sums these
 * entries, so psq_init has to run before a position is set up.
 */
#include "eval/psq.h"

#include "board/types.h"

namespace tarvelo {

PackedScore psq_table[16][64];

namespace {

using Row = int[8];

// File rows run from the a-file to the h-file, and rank rows from White's first rank to its
// eighth.
constexpr Row PAWN_FILE_OPENING = {-20, -8, -2, 5, 5, -2, -8, -20};
constexpr Row PAWN_RANK_OPENING = {0, -3, -2, -1, 1, 2, 3, 0};
constexpr Row PAWN_FILE_ENDGAME = {-4, -6, -8, -10, -10, -8, -6, -4};
constexpr Row PAWN_RANK_ENDGAME = {0, -3, -3, -2, -1, 0, 2, 0};

constexpr Row KNIGHT_FILE_OPENING = {-26, -10, 1, 5, 5, 1, -10, -26};
constexpr Row KNIGHT_RANK_OPENING = {-32, -10, 6, 15, 21, 19, 10, -11};
// DIAG rows are indexed by distance from a long diagonal, 0 to 7, and are read twice, once for
// each diagonal.
constexpr Row KNIGHT_DIAG_ENDGAME = {2, 1, 0, -1, -2, -4, -7, -10};
constexpr Row KNIGHT_FILE_ENDGAME = {-4, -1, 2, 4, 4, 2, -1, -4};
constexpr Row KNIGHT_RANK_ENDGAME = {-10, -5, -2, 1, 3, 5, 2, -3};

constexpr Row BISHOP_DIAG_OPENING = {10, 5, 1, -3, -5, -7, -8, -12};
constexpr Row BISHOP_DIAG_ENDGAME = {3, 2, 0, 0, -2, -2, -3, -3};

constexpr Row ROOK_FILE_OPENING = {-4, 0, 4, 8, 8, 4, 0, -4};
constexpr Row ROOK_RANK_ENDGAME = {0, 0, 0, 0, 1, 1, 1, -2};

constexpr Row QUEEN_CENTRE = {-2, 0, 1, 2, 2, 1, 0, -2};
constexpr Row QUEEN_DIAG_OPENING = {3, 2, 1, 0, -2, -4, -7, -10};
constexpr Row QUEEN_DIAG_ENDGAME = {1, 0, -1, -3, -4, -6, -8, -12};

// Favours a castled king in the opening: g1 gives 45 + 4 = 49, e1 only -5 + 4 = -1.
constexpr Row KING_FILE_OPENING = {40, 45, 15, -5, -5, 15, 45, 40};
constexpr Row KING_RANK_OPENING = {4, 1, -2, -5, -10, -15, -25, -35};
constexpr Row KING_DIAG_ENDGAME = {2, 0, -2, -5, -8, -12, -20, -30};
constexpr Row KING_FILE_ENDGAME = {-15, 0, 10, 15, 15, 10, 0, -15};
constexpr Row KING_RANK_ENDGAME = {-30, -5, 0, 5, 10, 5, 0, -10};

int abs_of(int x) { return x < 0 ? -x : x; }

// White's value of a piece kind on a square.
PackedScore white_value(PieceCode kind, int sq) {
  int f = file_of(sq);
  int r = rank_of(sq);
  // On e4, f = 4 and r = 3, so d1 = 0 and d2 = 1. A knight there gets 5 + 15 = 20 in the opening
  // and 4 + 2 + 1 + 1 = 8 in the endgame.
  int d1 = abs_of(f + r - 7);  // distance from the a8-h1 diagonal
  int d2 = abs_of(f - r);      // distance from the a1-h8 diagonal
  int opening = 0;
  int endgame = 0;
  switch (kind) {
    case WHITE_PAWN:
      // Pawns never stand on these ranks, so their entries stay 0.
      if (r == 0 || r == 7) break;
      opening = PAWN_FILE_OPENING[f] + PAWN_RANK_OPENING[r];
      endgame = PAWN_FILE_ENDGAME[f] + PAWN_RANK_ENDGAME[r];
      break;
    case WHITE_KNIGHT:
      // In these two corners a fixed -120 replaces the row sum, which would be only -26 - 11 =
      // -37.
      opening = (sq == A8 || sq == H8) ? -120 : KNIGHT_FILE_OPENING[f] + KNIGHT_RANK_OPENING[r];
      endgame = KNIGHT_FILE_ENDGAME[f] + KNIGHT_DIAG_ENDGAME[d1] + KNIGHT_DIAG_ENDGAME[d2] +
                KNIGHT_RANK_ENDGAME[r];
      break;
    case WHITE_LIGHT_BISHOP:
    case WHITE_DARK_BISHOP:
      opening = BISHOP_DIAG_OPENING[d1] + BISHOP_DIAG_OPENING[d2] - (r == 0 ? 5 : 0);
      endgame = BISHOP_DIAG_ENDGAME[d1] + BISHOP_DIAG_ENDGAME[d2];
      break;
    case WHITE_ROOK:
      opening = ROOK_FILE_OPENING[f];
      endgame = ROOK_RANK_ENDGAME[r];
      break;
    case WHITE_QUEEN:
      opening = QUEEN_DIAG_OPENING[d1] + QUEEN_DIAG_OPENING[d2] + QUEEN_CENTRE[f] + QUEEN_CENTRE[r] -
                (r == 0 ? 5 : 0);
      endgame = QUEEN_DIAG_ENDGAME[d1] + QUEEN_DIAG_ENDGAME[d2] + QUEEN_CENTRE[f] + QUEEN_CENTRE[r];
      break;
    case WHITE_KING:
      opening = KING_FILE_OPENING[f] + KING_RANK_OPENING[r];
      endgame = KING_FILE_ENDGAME[f] + KING_DIAG_ENDGAME[d1] + KING_DIAG_ENDGAME[d2] +
                KING_RANK_ENDGAME[r];
      break;
    default:
      break;
  }
  return pack_score(opening, endgame);
}

}  // namespace

void psq_init() {
  // These two codes hold no piece and the loop below does not reach them.
  for (int sq = 0; sq < 64; ++sq) {
    psq_table[EMPTY][sq] = 0;
    psq_table[BLACK_PIECES][sq] = 0;
  }
  // The square XOR 56 flips the rank and keeps the file: White's e2 (12) supplies Black's e7 (52).
  for (PieceCode kind = WHITE_PAWN; kind <= WHITE_QUEEN; ++kind) {
    for (int sq = 0; sq < 64; ++sq) {
      psq_table[kind][sq] = white_value(kind, sq);
      // Black's entry: its own value on the mirrored square, from White's view.
      psq_table[kind + 8][sq ^ 56] = -white_value(kind, sq);
    }
  }
}

}  // namespace tarvelo
