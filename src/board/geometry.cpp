#include "board/geometry.h"

#include "board/keys.h"

namespace tarvelo {

uint8_t rotate_files[64];
uint8_t rotate_diag_a8h1[64];
uint8_t rotate_diag_a1h8[64];
Bitboard square_bit[64];
Bitboard square_clear[64];
Bitboard set_files[64], clear_files[64];
Bitboard set_diag_a8h1[64], clear_diag_a8h1[64];
Bitboard set_diag_a1h8[64], clear_diag_a1h8[64];
int32_t shift_rank[64];
int32_t shift_files[64];
int32_t shift_diag_a8h1[64];
int32_t shift_diag_a1h8[64];
Bitboard rank_attacks[64][64];
Bitboard file_attacks[64][64];
Bitboard diag_a8h1_attacks[64][64];
Bitboard diag_a1h8_attacks[64][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_attacks_white[64];
Bitboard pawn_attacks_black[64];
Bitboard bishop_rays[64];
Bitboard rook_rays[64];
Bitboard not_bishop_rays[64];
Bitboard not_rook_rays[64];
uint8_t line_kind[64][64];
Bitboard check_block_mask[64][64];
Bitboard king_evasion_mask[64][64];
Bitboard ranks_above[8];
Bitboard ranks_below[8];
Bitboard not_ranks_above[8];
Bitboard not_ranks_below[8];
Bitboard adjacent_files[8];
Bitboard files_left[8];
Bitboard files_right[8];
Bitboard front_span_white[64];
Bitboard front_span_black[64];
Bitboard passed_mask_white[64];
Bitboard passed_mask_black[64];
Bitboard adjacent_behind_white[64];
Bitboard adjacent_behind_black[64];
Bitboard adjacent_near[64];
Bitboard file_others[64];
Bitboard two_files_left[64];
Bitboard far_diagonals[64];
Bitboard shelter_zone_white[64];
Bitboard shelter_zone_black[64];
Bitboard pawn_square_white[64];
Bitboard pawn_square_white_far[64];
Bitboard pawn_square_black[64];
Bitboard pawn_square_black_far[64];

void init_geometry() {
  // TODO: build the tables.
  init_keys();
}

}  // namespace tarvelo
