// Attack and geometry tables of the rotated-bitboard scheme, built once by init_geometry and
// read-only afterwards.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// Constant masks.
inline constexpr Bitboard rank_mask[8] = {
    0xFFULL,         0xFF00ULL,         0xFF0000ULL,         0xFF000000ULL,
    0xFF00000000ULL, 0xFF0000000000ULL, 0xFF000000000000ULL, 0xFF00000000000000ULL,
};
inline constexpr Bitboard file_mask[8] = {
    0x0101010101010101ULL,      0x0101010101010101ULL << 1, 0x0101010101010101ULL << 2,
    0x0101010101010101ULL << 3, 0x0101010101010101ULL << 4, 0x0101010101010101ULL << 5,
    0x0101010101010101ULL << 6, 0x0101010101010101ULL << 7,
};

// Square-to-bit maps of the three rotated occupancies.
extern uint8_t rotate_files[64];      // 8f + 7 - r
extern uint8_t rotate_diag_a8h1[64];  // diagonals f + r = d laid out for d = 0..14
extern uint8_t rotate_diag_a1h8[64];  // diagonals f - r = k laid out for k = 7..-7

extern Bitboard square_bit[64];
extern Bitboard square_clear[64];
extern Bitboard set_files[64], clear_files[64];
extern Bitboard set_diag_a8h1[64], clear_diag_a8h1[64];
extern Bitboard set_diag_a1h8[64], clear_diag_a1h8[64];
extern int32_t shift_rank[64];
extern int32_t shift_files[64];
extern int32_t shift_diag_a8h1[64];
extern int32_t shift_diag_a1h8[64];

extern Bitboard rank_attacks[64][64];
extern Bitboard file_attacks[64][64];
extern Bitboard diag_a8h1_attacks[64][64];
extern Bitboard diag_a1h8_attacks[64][64];

extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attacks_white[64];  // squares a White pawn on sq attacks
extern Bitboard pawn_attacks_black[64];
extern Bitboard bishop_rays[64];
extern Bitboard rook_rays[64];
extern Bitboard not_bishop_rays[64];
extern Bitboard not_rook_rays[64];

// Line through two squares: 0 diagonal with f + r equal, 1 diagonal with f - r equal,
// 2 same rank, 3 same file, 37 none (or the same square).
constexpr uint8_t LINE_DIAG_A8H1 = 0;
constexpr uint8_t LINE_DIAG_A1H8 = 1;
constexpr uint8_t LINE_RANK = 2;
constexpr uint8_t LINE_FILE = 3;
constexpr uint8_t LINE_NONE = 37;
extern uint8_t line_kind[64][64];
extern Bitboard check_block_mask[64][64];   // [king][checker]
extern Bitboard king_evasion_mask[64][64];  // [king][checker]

// Pawn-structure masks.
extern Bitboard ranks_above[8];
extern Bitboard ranks_below[8];
extern Bitboard not_ranks_above[8];
extern Bitboard not_ranks_below[8];
extern Bitboard adjacent_files[8];
extern Bitboard files_left[8];
extern Bitboard files_right[8];
extern Bitboard front_span_white[64];
extern Bitboard front_span_black[64];
extern Bitboard passed_mask_white[64];
extern Bitboard passed_mask_black[64];
extern Bitboard adjacent_behind_white[64];
extern Bitboard adjacent_behind_black[64];
extern Bitboard adjacent_near[64];
extern Bitboard file_others[64];
extern Bitboard two_files_left[64];
extern Bitboard far_diagonals[64];
extern Bitboard shelter_zone_white[64];
extern Bitboard shelter_zone_black[64];
extern Bitboard pawn_square_white[64];
extern Bitboard pawn_square_white_far[64];
extern Bitboard pawn_square_black[64];
extern Bitboard pawn_square_black_far[64];

// Fills every table above, then the hash keys (init_keys). Called once at start-up.
void init_geometry();

inline Bitboard rook_attacks(const Position* pos, int sq) {
  return rank_attacks[sq][(pos->occupied >> shift_rank[sq]) & 63] |
         file_attacks[sq][(pos->occupied_files >> shift_files[sq]) & 63];
}
// The one-square diagonals of a8 and h8 have shift 64; "& 63" keeps the shift defined, and
// their attack tables ignore the index anyway.
inline Bitboard bishop_attacks(const Position* pos, int sq) {
  return diag_a8h1_attacks[sq][(pos->occupied_diag_a8h1 >> (shift_diag_a8h1[sq] & 63)) & 63] |
         diag_a1h8_attacks[sq][(pos->occupied_diag_a1h8 >> (shift_diag_a1h8[sq] & 63)) & 63];
}
inline Bitboard queen_attacks(const Position* pos, int sq) {
  return rook_attacks(pos, sq) | bishop_attacks(pos, sq);
}

// Sets and clears a square in the plain and the three rotated occupancies.
inline void occupancy_add(Position* pos, int sq) {
  pos->occupied |= square_bit[sq];
  pos->occupied_files |= set_files[sq];
  pos->occupied_diag_a8h1 |= set_diag_a8h1[sq];
  pos->occupied_diag_a1h8 |= set_diag_a1h8[sq];
}
inline void occupancy_remove(Position* pos, int sq) {
  pos->occupied &= square_clear[sq];
  pos->occupied_files &= clear_files[sq];
  pos->occupied_diag_a8h1 &= clear_diag_a8h1[sq];
  pos->occupied_diag_a1h8 &= clear_diag_a1h8[sq];
}

}  // namespace tarvelo
