/*
 * Computes the lookup tables for attacks, lines and pawn structure. Slider attacks rest on four
 * layouts of the occupancy in which each rank, file or diagonal is a run of neighbouring bits, so
 * a shift and a 6-bit mask give the table index. init_geometry fills the tables in order of need:
 * the rotation maps come first because shifts, square masks and slider tables read them, and king
 * attacks and adjacent files must exist before the line and king tables use them.
 */
#include "board/geometry.h"

#include "board/keys.h"

namespace tarvelo {

uint8_t rotate_files[64];
uint8_t rotate_diag_a8h1[64];
uint8_t rotate_diag_a1h8[64];
Bitboard square_bit[64];
Bitboard square_clear[64];
// The set_ and clear_ masks of the rotated layouts number their bits by layout position, not by
// square, so they fit only the matching rotated occupancy.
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
// The pawn's own rank counts as behind: for e4 the White mask holds d1 to d4 and f1 to f4.
Bitboard adjacent_behind_white[64];
Bitboard adjacent_behind_black[64];
Bitboard adjacent_near[64];
Bitboard file_others[64];
Bitboard two_files_left[64];
Bitboard far_diagonals[64];
Bitboard shelter_zone_white[64];
Bitboard shelter_zone_black[64];
// Squares from which the defending king is too far away to stop the pawn, thus the area outside
// the pawn's square; the _far sets demand one king step more.
Bitboard pawn_square_white[64];
Bitboard pawn_square_white_far[64];
Bitboard pawn_square_black[64];
Bitboard pawn_square_black_far[64];

namespace {

int chebyshev(int a, int b) {
  int df = file_of(a) - file_of(b);
  int dr = rank_of(a) - rank_of(b);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  return df > dr ? df : dr;
}

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The squares reached from (f, r) stepping by (df, dr) until the edge, the start excluded.
Bitboard ray(int f, int r, int df, int dr) {
  Bitboard b = 0;
  for (f += df, r += dr; on_board(f, r); f += df, r += dr) b |= bit(make_square(f, r));
  return b;
}

// Inverse maps of the rotated layouts: layout position back to square.
uint8_t unrotate_files[64];
uint8_t unrotate_diag_a8h1[64];
uint8_t unrotate_diag_a1h8[64];
// For each layout position of the two diagonal families: its diagonal's length and its index
// inside that diagonal.
uint8_t diag_a8h1_length[64], diag_a8h1_index[64];
uint8_t diag_a1h8_length[64], diag_a1h8_index[64];

// Attacks from position `index` of a line of `length` squares whose inner positions are
// occupied as the 6 bits of `occ` say (bit j for position j + 1); bit k of the result is
// position k of the line.
unsigned line_attacks(int index, int length, unsigned occ) {
  // Position 0 has no bit in occ, and the loops end at the edge anyway. The first occupied square
  // is included in the result. For index 3, length 8 and occ 0x10, position 5 blocks and the
  // result is 0x37: positions 4 and 5 upward, then 2, 1 and 0 downward.
  unsigned line_occ = occ << 1;
  unsigned result = 0;
  for (int k = index + 1; k < length; ++k) {
    result |= 1u << k;
    if (line_occ & (1u << k)) break;
  }
  for (int k = index - 1; k >= 0; --k) {
    result |= 1u << k;
    if (line_occ & (1u << k)) break;
  }
  return result;
}

void build_rotation_maps() {
  // File f fills byte f with rank 8 in the lowest bit: a8 goes to 0, a1 to 7, b8 to 8.
  for (int sq = 0; sq < 64; ++sq) rotate_files[sq] = static_cast<uint8_t>(8 * file_of(sq) + 7 - rank_of(sq));
  int pos = 0;
  // Diagonals are packed without padding in order of f + r: a1 takes position 0, a2 and b1 take 1
  // and 2. index counts upward with the file.
  for (int d = 0; d <= 14; ++d) {
    int length = d < 8 ? d + 1 : 15 - d;
    int index = 0;
    for (int f = 0; f < 8; ++f) {
      int r = d - f;
      if (r < 0 || r > 7) continue;
      rotate_diag_a8h1[make_square(f, r)] = static_cast<uint8_t>(pos);
      diag_a8h1_length[pos] = static_cast<uint8_t>(length);
      diag_a8h1_index[pos] = static_cast<uint8_t>(index++);
      ++pos;
    }
  }
  pos = 0;
  // The same packing by f - r, from h1 alone at position 0 to a8 alone at 63.
  for (int k = 7; k >= -7; --k) {
    int length = 8 - (k < 0 ? -k : k);
    int index = 0;
    for (int f = 0; f < 8; ++f) {
      int r = f - k;
      if (r < 0 || r > 7) continue;
      rotate_diag_a1h8[make_square(f, r)] = static_cast<uint8_t>(pos);
      diag_a1h8_length[pos] = static_cast<uint8_t>(length);
      diag_a1h8_index[pos] = static_cast<uint8_t>(index++);
      ++pos;
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    unrotate_files[rotate_files[sq]] = static_cast<uint8_t>(sq);
    unrotate_diag_a8h1[rotate_diag_a8h1[sq]] = static_cast<uint8_t>(sq);
    unrotate_diag_a1h8[rotate_diag_a1h8[sq]] = static_cast<uint8_t>(sq);
  }
}

void build_shifts() {
  for (int sq = 0; sq < 64; ++sq) {
    // The extra 1 skips the line's first square: a piece on an edge square cannot shorten the
    // attack, so only inner squares are indexed. e4 gives 25, the bit of b4.
    shift_rank[sq] = 8 * rank_of(sq) + 1;
    shift_files[sq] = 8 * file_of(sq) + 1;
    // The first square of each diagonal is the one with the lowest file.
    int a8h1 = rotate_diag_a8h1[sq];
    // Position minus index is where the diagonal starts: e4 has position 32 and index 4, so the
    // shift is 29. On short diagonals the six bits also pick up squares of later diagonals, which
    // line_attacks ignores by its length.
    shift_diag_a8h1[sq] = 1 + a8h1 - diag_a8h1_index[a8h1];
    int a1h8 = rotate_diag_a1h8[sq];
    shift_diag_a1h8[sq] = 1 + a1h8 - diag_a1h8_index[a1h8];
  }
}

void build_square_masks() {
  for (int sq = 0; sq < 64; ++sq) {
    square_bit[sq] = bit(sq);
    square_clear[sq] = ~bit(sq);
    set_files[sq] = bit(rotate_files[sq]);
    clear_files[sq] = ~set_files[sq];
    set_diag_a8h1[sq] = bit(rotate_diag_a8h1[sq]);
    clear_diag_a8h1[sq] = ~set_diag_a8h1[sq];
    set_diag_a1h8[sq] = bit(rotate_diag_a1h8[sq]);
    clear_diag_a1h8[sq] = ~set_diag_a1h8[sq];
  }
}

void build_leapers() {
  static constexpr int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                             {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int sq = 0; sq < 64; ++sq) {
    // Testing file and rank separately keeps steps from wrapping round the board edge, as h4 to a5
    // would with plain square numbers.
    int f = file_of(sq), r = rank_of(sq);
    knight_attacks[sq] = 0;
    for (const auto& s : knight_steps)
      if (on_board(f + s[0], r + s[1])) knight_attacks[sq] |= bit(make_square(f + s[0], r + s[1]));
    king_attacks[sq] = 0;
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr)
        if ((df || dr) && on_board(f + df, r + dr)) king_attacks[sq] |= bit(make_square(f + df, r + dr));
  }
}

void build_pawn_masks() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = file_of(sq), r = rank_of(sq);
    pawn_attacks_white[sq] = 0;
    pawn_attacks_black[sq] = 0;
    for (int df : {-1, 1}) {
      if (on_board(f + df, r + 1)) pawn_attacks_white[sq] |= bit(make_square(f + df, r + 1));
      if (on_board(f + df, r - 1)) pawn_attacks_black[sq] |= bit(make_square(f + df, r - 1));
    }
  }
  for (int i = 0; i < 8; ++i) {
    ranks_above[i] = ranks_below[i] = 0;
    files_left[i] = files_right[i] = 0;
    for (int j = 0; j < 8; ++j) {
      if (j > i) ranks_above[i] |= rank_mask[j], files_right[i] |= file_mask[j];
      if (j < i) ranks_below[i] |= rank_mask[j], files_left[i] |= file_mask[j];
    }
    not_ranks_above[i] = ~ranks_above[i];
    not_ranks_below[i] = ~ranks_below[i];
    adjacent_files[i] = (i > 0 ? file_mask[i - 1] : 0) | (i < 7 ? file_mask[i + 1] : 0);
  }
  for (int sq = 0; sq < 64; ++sq) {
    int f = file_of(sq), r = rank_of(sq);
    Bitboard file = file_mask[f], adjacent = adjacent_files[f];
    front_span_white[sq] = file & ranks_above[r];
    front_span_black[sq] = file & ranks_below[r];
    // ranks_above excludes the pawn's own rank: for e4 the mask is files d to f on ranks 5 to 8,
    // twelve squares.
    passed_mask_white[sq] = (file | adjacent) & ranks_above[r];
    passed_mask_black[sq] = (file | adjacent) & ranks_below[r];
    adjacent_behind_white[sq] = adjacent & ~ranks_above[r];
    adjacent_behind_black[sq] = adjacent & ~ranks_below[r];
    Bitboard near_ranks = 0;
    for (int rr = r - 2; rr <= r + 2; ++rr)
      if (rr >= 0 && rr < 8) near_ranks |= rank_mask[rr];
    adjacent_near[sq] = adjacent & near_ranks;
    file_others[sq] = file & ~bit(sq);
    // Without the file test sq - 2 would wrap to the rank below: b2 would give h1.
    two_files_left[sq] = f >= 2 ? bit(sq - 2) : 0;
  }
}

void build_slider_tables() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = file_of(sq), r = rank_of(sq);
    for (unsigned i = 0; i < 64; ++i) {
      unsigned along_rank = line_attacks(f, 8, i);
      rank_attacks[sq][i] = Bitboard{along_rank} << (8 * r);
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    for (unsigned i = 0; i < 64; ++i) {
      // In the rotated layout a file lies along a row, so the rank table already holds its
      // attacks; each result bit is mapped back to a square. All of rank_attacks must be filled
      // first, since a1 reads the entry of square 7.
      Bitboard rotated = rank_attacks[rotate_files[sq]][i];
      Bitboard b = 0;
      while (rotated) b |= bit(unrotate_files[pop_lsb(rotated)]);
      file_attacks[sq][i] = b;
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    int a8h1 = rotate_diag_a8h1[sq];
    int a8h1_start = a8h1 - diag_a8h1_index[a8h1];
    int a1h8 = rotate_diag_a1h8[sq];
    int a1h8_start = a1h8 - diag_a1h8_index[a1h8];
    for (unsigned i = 0; i < 64; ++i) {
      unsigned positions = line_attacks(diag_a8h1_index[a8h1], diag_a8h1_length[a8h1], i);
      Bitboard b = 0;
      // line_attacks sets no bit at or beyond the diagonal's length, so start + k stays on this
      // diagonal.
      for (int k = 0; k < 8; ++k)
        if (positions & (1u << k)) b |= bit(unrotate_diag_a8h1[a8h1_start + k]);
      diag_a8h1_attacks[sq][i] = b;
      positions = line_attacks(diag_a1h8_index[a1h8], diag_a1h8_length[a1h8], i);
      b = 0;
      for (int k = 0; k < 8; ++k)
        if (positions & (1u << k)) b |= bit(unrotate_diag_a1h8[a1h8_start + k]);
      diag_a1h8_attacks[sq][i] = b;
    }
  }
}

void build_king_tables() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = file_of(sq), r = rank_of(sq);
    // Rule of the square: the defending king catches the pawn unless it is farther from the
    // promotion square than the pawn (a pawn on its first rank counts as one rank ahead).
    int q_white = make_square(f, 7), q_black = make_square(f, 0);
    int p_white = r == 1 ? sq + 8 : sq;
    int p_black = r == 6 ? sq - 8 : sq;
    Bitboard near_w = 0, far_w = 0, near_b = 0, far_b = 0;
    for (int k = 0; k < 64; ++k) {
      // For a white pawn on e5 the distance to e8 is 3: a king on a5 is 4 away and lies in near_w
      // only, one on a3 is 5 away and lies in both sets.
      if (chebyshev(p_white, q_white) < chebyshev(k, q_white)) near_w |= bit(k);
      if (chebyshev(p_white, q_white) < chebyshev(k, q_white) - 1) far_w |= bit(k);
      if (chebyshev(p_black, q_black) < chebyshev(k, q_black)) near_b |= bit(k);
      if (chebyshev(p_black, q_black) < chebyshev(k, q_black) - 1) far_b |= bit(k);
    }
    pawn_square_white[sq] = near_w;
    pawn_square_white_far[sq] = far_w;
    pawn_square_black[sq] = near_b;
    pawn_square_black_far[sq] = far_b;

    // On the a- and h-files the king's own file is left out: h1 gives g1 and g2, while g1 gives f1
    // to h1 and f2 to h2.
    Bitboard zone = (f == 0 || f == 7) ? adjacent_files[f] : file_mask[f] | adjacent_files[f];
    shelter_zone_white[sq] = (r < 3 ? zone & rank_mask[0] : 0) | (r < 4 ? zone & rank_mask[1] : 0);
    shelter_zone_black[sq] = (r > 4 ? zone & rank_mask[7] : 0) | (r > 3 ? zone & rank_mask[6] : 0);

    // Looks toward the farther side edge: right from files a to d, left from e to h.
    far_diagonals[sq] = f <= 3 ? ray(f, r, 1, 1) | ray(f, r, 1, -1) : ray(f, r, -1, 1) | ray(f, r, -1, -1);
    bishop_rays[sq] = ray(f, r, 1, 1) | ray(f, r, 1, -1) | ray(f, r, -1, 1) | ray(f, r, -1, -1);
    rook_rays[sq] = ray(f, r, 1, 0) | ray(f, r, -1, 0) | ray(f, r, 0, 1) | ray(f, r, 0, -1);
    not_bishop_rays[sq] = ~bishop_rays[sq];
    not_rook_rays[sq] = ~rook_rays[sq];
  }
}

// The unit step (df, dr) from a toward b when they share a line, else (0, 0).
void line_step(int a, int b, int* df, int* dr) {
  int fd = file_of(b) - file_of(a), rd = rank_of(b) - rank_of(a);
  *df = *dr = 0;
  if (a == b) return;
  if (fd == 0 || rd == 0 || fd == rd || fd == -rd) {
    *df = (fd > 0) - (fd < 0);
    *dr = (rd > 0) - (rd < 0);
  }
}

void build_line_tables() {
  for (int king = 0; king < 64; ++king) {
    int kf = file_of(king), kr = rank_of(king);
    for (int other = 0; other < 64; ++other) {
      int df, dr;
      line_step(king, other, &df, &dr);
      uint8_t kind = LINE_NONE;
      if (df == 0 && dr != 0) kind = LINE_FILE;
      else if (dr == 0 && df != 0) kind = LINE_RANK;
      else if (df != 0 && df == -dr) kind = LINE_DIAG_A8H1;
      else if (df != 0 && df == dr) kind = LINE_DIAG_A1H8;
      line_kind[king][other] = kind;

      // With the king on e1 and the checker on e4 the mask becomes e2, e3 and e4; a checker on no
      // shared line, such as a knight, leaves only its own square.
      Bitboard block = bit(other);
      Bitboard evasion = king_attacks[king];
      if (kind != LINE_NONE) {
        for (int f = kf + df, r = kr + dr; make_square(f, r) != other; f += df, r += dr)
          block |= bit(make_square(f, r));
        // Both line squares next to the king go, the one behind it too, because the king itself
        // shadows that square from a sliding checker. For king e4 and checker e8 these are e5 and
        // e3.
        if (on_board(kf + df, kr + dr)) evasion &= ~bit(make_square(kf + df, kr + dr));
        if (on_board(kf - df, kr - dr)) evasion &= ~bit(make_square(kf - df, kr - dr));
      }
      // An adjacent checker's square was just removed as a line square; it comes back as a
      // capture.
      if (king_attacks[king] & bit(other)) evasion |= bit(other);
      check_block_mask[king][other] = block;
      king_evasion_mask[king][other] = evasion;
    }
  }
}

}  // namespace

void init_geometry() {
  build_rotation_maps();
  build_shifts();
  build_square_masks();
  build_leapers();
  build_pawn_masks();
  build_slider_tables();
  build_king_tables();
  build_line_tables();
  // The key generator's state runs on between calls, so a second init_geometry would draw
  // different keys, and hashes computed earlier would no longer match.
  init_keys();
}

}  // namespace tarvelo
