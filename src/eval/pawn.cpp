/*
 * Scores the pawn structure of both colours and the shelter of both kings, and caches the result
 * in a hash table indexed by the pawn key. pawn_evaluate runs score_pawns once per colour, adds
 * king and castling terms and stores the entry; pawn_table_probe fetches it again. Slots are read
 * and written word by word without a lock, and the XORed key lets the probe reject a mix of two
 * stores. pawn_masks_init and a successful pawn_table_allocate must come before the first
 * evaluation.
 */
#include "eval/pawn.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include "board/geometry.h"
#include "board/side.h"
#include "eval/pawn_side.h"
#include "platform/atomic_ref.h"
#include "platform/memory.h"

namespace tarvelo {

ShelterRecord shelter_records[8];
PawnSlot* pawn_table = nullptr;
uint64_t pawn_table_entries = 0;

namespace {

static_assert(AtomicRef<uint64_t>::is_always_lock_free);
static_assert(sizeof(PawnSlot) == sizeof(PawnEntry));

constexpr PackedScore S(int opening, int endgame) { return pack_score(opening, endgame); }

// How much a pawn on a square counts toward the light- or dark-square pawn mass.
constexpr uint8_t PAWN_SQUARE_WEIGHT[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    0, 0, 0, 0, 0, 0, 0, 0,
};

// Passed-pawn terms by the pawn's rank index from its own side.
constexpr PackedScore PASSED_BASE[8] = {0, 0, 0, S(10, 10), S(20, 25), S(40, 50), S(60, 75), 0};
constexpr PackedScore PASSED_PROTECTED[8] = {0, 0, 0, 0, S(5, 10), S(10, 15), S(15, 25), 0};
constexpr PackedScore PASSED_ONE_SIDE[8] = {0, 0, 0, 0, S(2, 5), S(5, 10), S(10, 20), 0};
constexpr PackedScore PASSED_CONNECTED[8] = {0, 0, 0, 0, S(5, 10), S(10, 15), S(20, 30), 0};
constexpr PackedScore FREE_FILE[8] = {0, 0, 0, S(5, 5), S(10, 12), S(20, 25), 0, 0};
// These factors multiply distances from king_pawn_distance, which counts 6 per file, not 1.
constexpr int ENEMY_KING_FACTOR[8] = {0, 0, 0, 2, 4, 6, 10, 0};
constexpr int OWN_KING_FACTOR[8] = {0, 0, 0, 1, 2, 3, 5, 0};

// Drawishness by number of files: T[pawn files] * T[files without an enemy pawn].
constexpr uint8_t DRAW_FACTOR[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};

// Minimum king-to-pawn distances over all pawns of both colours.
struct KingDistances {
  int white_king;
  int black_king;
};

// Bit f set when file f holds a pawn of the set.
uint8_t file_set(Bitboard pawns) {
  // Each shift folds the upper half of the ranks onto the lower, so the low byte ends as the OR of
  // all eight. A pawn on e4 (bit 28) moves to bit 12, then to bit 4.
  Bitboard b = pawns;
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return static_cast<uint8_t>(b);
}

// A pawn is backward when no own pawn on a neighbouring file stands level or behind it and
// an enemy pawn controls the square where it would first meet support.
template <Color Us>
bool is_backward(int sq, Bitboard own, Bitboard opp) {
  if (own & adjacent_behind<Us>(sq)) return false;
  // Callers rule out isolated pawns first, so once the test above fails an own neighbour stands
  // further ahead. That keeps stop on the board: it ends level with the nearest such neighbour one
  // or two ranks ahead, otherwise three ranks ahead.
  constexpr int F = Side<Us>::forward;
  int stop = sq + F;
  if (!(own & pawn_attacks<Us>(sq))) {
    stop += F;
    if (!(own & pawn_attacks<Us>(sq + F))) stop += F;
  }
  return (opp & pawn_attacks<Us>(stop)) != 0;
}

// Scores the pawns of colour Us from Us's view and fills Us's counts in the entry.
template <Color Us>
PackedScore score_pawns(const Position* pos, PawnEntry* entry, KingDistances* distances) {
  constexpr Color Them = Side<Us>::them;
  const Bitboard own = piece_set<Us>(pos, WHITE_PAWN);
  const Bitboard opp = piece_set<Them>(pos, WHITE_PAWN);
  const int own_king = king_square_of<Us>(pos), their_king = king_square_of<Them>(pos);
  PackedScore s = 0;

  const uint8_t files = file_set(own);
  // A file starts an island when the file to its left is empty. Pawns on a, b and d give 1011 in
  // binary, of which bits 0 and 3 survive: two islands, 6 endgame points.
  s -= S(0, 3) * std::popcount(static_cast<uint8_t>(files & ~(files << 1)));  // islands

  int light = 0, dark = 0;
  uint8_t passed_files = 0;
  Bitboard passed = 0;
  for (Bitboard b = own; b;) {
    const int sq = pop_lsb(b), f = file_of(sq), r = Side<Us>::relative_rank(sq);
    // Both colours' pawns lower the same two minima, because the struct is shared by the two
    // calls.
    distances->white_king =
        std::min(distances->white_king, king_pawn_distance<Us>(sq, pos->white_king_square));
    distances->black_king =
        std::min(distances->black_king, king_pawn_distance<Us>(sq, pos->black_king_square));

    // A pawn blocked by an enemy pawn weighs twice on its square colour.
    const int weight = PAWN_SQUARE_WEIGHT[sq] << ((Side<Us>::shift_forward(bit(sq)) & opp) ? 1 : 0);
    (is_dark_square(sq) ? dark : light) += weight;

    // The first operand must stay first: on the a-file f - 1 is -1, and an empty two_files_left
    // keeps file_mask from being read there.
    if ((own & two_files_left[sq]) && !(own & file_mask[f - 1] & ranks_from<Us>(rank_of(sq))))
      s -= S(1, 2);

    const bool doubled = (own & file_others[sq]) != 0;
    const bool isolated = (own & adjacent_files[f]) == 0;
    // Any pawn ahead on the file, own or enemy, selects the smaller penalties and ends the pawn's
    // scoring, so the rear pawn of a doubled pair is never passed. Isolated White pawns on c2 and
    // c4 with no Black pawn on the file cost S(9, 16) and S(25, 38).
    if ((own | opp) & front_span<Us>(sq)) {
      if (doubled) s -= isolated ? S(4, 8) : S(2, 4);
      if (isolated)
        s -= S(5, 8);
      else if (is_backward<Us>(sq, own, opp))
        s -= S(5, 5);
      continue;
    }

    if (doubled) s -= isolated ? S(10, 18) : S(4, 8);
    if (isolated)
      s -= S(15, 20);
    else if (is_backward<Us>(sq, own, opp))
      s -= S(10, 15);

    // Passed, also when the only enemy pawns in the way stand diagonally in front and the
    // pawn has at least as many defenders as they are.
    const Bitboard sentries = opp & passed_mask<Us>(sq);
    // The capture squares of an enemy pawn on sq are the squares from which own pawns protect sq.
    // With a White pawn on e5 and a Black one on d6, an own pawn on d4 makes one defender against
    // one sentry, so e5 counts as passed.
    const Bitboard defenders = own & pawn_attacks<Them>(sq);
    const bool is_passed = !sentries || (!(sentries & ~pawn_attacks<Us>(sq)) &&
                                         std::popcount(sentries) <= std::popcount(defenders));
    if (!is_passed) {
      s += FREE_FILE[r];
      continue;
    }
    s += PASSED_BASE[r];
    if (defenders) s += PASSED_PROTECTED[r];
    if (!(opp & files_left[f]) || !(opp & files_right[f])) s += PASSED_ONE_SIDE[r];
    // The set holds only passers already visited, so each pair is scored once, when its second
    // pawn comes up, with the bonuses of both ranks. Two partners at rank index 4 earn S(10, 20)
    // together.
    Bitboard partners = passed & adjacent_near[sq];
    for (int n = 0; partners && n < 2; ++n)
      s += PASSED_CONNECTED[r] + PASSED_CONNECTED[Side<Us>::relative_rank(pop_lsb(partners))];
    passed |= bit(sq);
    passed_files |= static_cast<uint8_t>(1 << f);
    // The endgame half grows with the enemy king's distance from the square ahead and shrinks with
    // the own king's. At rank index 5, distances 18 and 6 give 6 * 18 - 3 * 6 = 90.
    if (r >= 3) {
      const int t = sq + Side<Us>::forward;
      s += S(0, ENEMY_KING_FACTOR[r] * king_pawn_distance<Us>(t, their_king) -
                    OWN_KING_FACTOR[r] * king_pawn_distance<Us>(t, own_king));
    }
  }

  const uint8_t free_files = files & ~file_set(opp);
  // Three pawn files, one of them free, give 3 * 5 = 15; no pawns at all give the maximum, 36.
  const uint8_t draw_weight = static_cast<uint8_t>(DRAW_FACTOR[std::popcount(files)] *
                                                   DRAW_FACTOR[std::popcount(free_files)]);
  if (Us == WHITE) {
    entry->white_pawn_files = static_cast<uint8_t>(std::popcount(files));
    // Each pawn weighs at most 5 * 2 = 10, so eight pawns stay far below the limit of a byte.
    entry->white_light_pawns = static_cast<uint8_t>(light);
    entry->white_dark_pawns = static_cast<uint8_t>(dark);
    entry->white_passed_files = passed_files;
    entry->white_draw_weight = draw_weight;
  } else {
    entry->black_pawn_files = static_cast<uint8_t>(std::popcount(files));
    entry->black_light_pawns = static_cast<uint8_t>(light);
    entry->black_dark_pawns = static_cast<uint8_t>(dark);
    entry->black_passed_files = passed_files;
    entry->black_draw_weight = draw_weight;
  }
  return s;
}

// Shelter of the king of colour Us, lowered to what castling could still reach.
template <Color Us>
int castled_shelter(const Position* pos) {
  // A castled square counts only while its right remains, and costs 5 extra because the king is
  // not there yet. A present penalty of 60 against 20 on the castled square yields 25.
  int w = king_shelter<Us>(pos, king_square_of<Us>(pos));
  const uint8_t castling = pos->state->castling;
  if (castling & Side<Us>::OO)
    w = std::min(w, king_shelter<Us>(pos, Side<Us>::relative_square(G1)) + 5);
  if (castling & Side<Us>::OOO)
    w = std::min(w, king_shelter<Us>(pos, Side<Us>::relative_square(C1)) + 5);
  return w;
}

// Each word is loaded whole, but the four may come from different stores; only the key test in
// pawn_table_probe detects that.
void load_slot(const PawnSlot* slot, uint64_t words[4]) {
  for (int i = 0; i < 4; ++i)
    words[i] = AtomicRef<uint64_t>(const_cast<uint64_t&>(slot->word[i]))
                   .load(std::memory_order_relaxed);
}

void store_slot(PawnSlot* slot, const uint64_t words[4]) {
  for (int i = 0; i < 4; ++i)
    AtomicRef<uint64_t>(slot->word[i]).store(words[i], std::memory_order_relaxed);
}

// The mask replaces a modulo and works only while the entry count is a nonzero power of two.
PawnSlot* slot_of(uint64_t pawn_key) { return &pawn_table[pawn_key & (pawn_table_entries - 1)]; }

int table_megabytes() { return static_cast<int>((pawn_table_entries * sizeof(PawnSlot)) >> 20); }

}  // namespace

template <Color Us>
int king_shelter(const Position* pos, int king_square) {
  constexpr Color Them = Side<Us>::them;
  // Own pawns behind the king give no shelter, while enemy pawns count wherever they stand.
  const Bitboard own = piece_set<Us>(pos, WHITE_PAWN) & ranks_from<Us>(rank_of(king_square));
  const Bitboard opp = piece_set<Them>(pos, WHITE_PAWN);
  const ShelterRecord* rec = &shelter_records[file_of(king_square)];
  int own_rank[3], their_rank[3], penalty = 0;
  for (int i = 0; i < 3; ++i) {
    const Bitboard mine = own & rec->files[i], theirs = opp & rec->files[i];
    // No pawn can stand on rank index 0, so that column holds the value for a missing pawn.
    own_rank[i] = mine ? Side<Us>::relative_rank(nearest_to_own_side<Us>(mine)) : 0;
    their_rank[i] = theirs ? Side<Us>::relative_rank(nearest_to_own_side<Us>(theirs)) : 0;
    penalty += rec->shelter[i][own_rank[i]];
  }
  // Only column 1 of the shelter rows is zero, so the sum matches just when all three pawns are
  // unmoved. That shield then costs 10, more than the 5 for one whose edge-side pawn has moved one
  // step. The test must precede the diagonal and storm terms, which would change the sum.
  if (penalty == rec->intact_sum) penalty = rec->intact_value;
  const Bitboard diagonal = own & far_diagonals[king_square];
  penalty +=
      rec->diagonal[diagonal ? Side<Us>::relative_rank(nearest_to_own_side<Us>(diagonal)) : 0];
  for (int i = 0; i < 3; ++i) {
    int storm = rec->storm[i][their_rank[i]];
    // With the edge-side pawn unmoved and an enemy pawn directly in front of it, 35 becomes 17.
    if (their_rank[i] == own_rank[i] + 1) storm /= 2;  // the storming pawn is blocked
    penalty += storm;
  }
  return penalty;
}
// The header only declares the template, so its inline wrappers link against these two
// instantiations.
template int king_shelter<WHITE>(const Position*, int);
template int king_shelter<BLACK>(const Position*, int);

void pawn_masks_init() {
  constexpr uint8_t SHELTER[3][8] = {
      {30, 0, 5, 15, 20, 25, 25, 25}, {55, 0, 15, 40, 50, 55, 55, 55}, {30, 0, 10, 20, 25, 30, 30, 30}};
  constexpr uint8_t STORM[3][8] = {
      {5, 0, 35, 15, 5, 0, 0, 0}, {10, 0, 50, 20, 10, 0, 0, 0}, {10, 0, 50, 20, 10, 0, 0, 0}};
  // By the king's distance from the edge (a/h, b/g, c/f, d/e).
  constexpr uint8_t DIAGONAL[4][8] = {{10, 0, 2, 4, 6, 8, 10, 10},
                                      {8, 0, 2, 4, 6, 7, 8, 8},
                                      {6, 0, 2, 3, 4, 5, 6, 6},
                                      {4, 0, 1, 2, 3, 4, 4, 4}};
  // Edge-side, middle and centre-side file of the shelter by king file.
  constexpr int SHELTER_FILES[8][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4},
                                       {5, 4, 3}, {6, 5, 4}, {7, 6, 5}, {7, 6, 5}};
  for (int kf = 0; kf < 8; ++kf) {
    ShelterRecord* rec = &shelter_records[kf];
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
      rec->files[i] = file_mask[SHELTER_FILES[kf][i]];
      std::memcpy(rec->shelter[i], SHELTER[i], 8);
      std::memcpy(rec->storm[i], STORM[i], 8);
      sum += SHELTER[i][1];
    }
    // The diagonal rows are mirrored: king files b and g both select row 1.
    std::memcpy(rec->diagonal, DIAGONAL[std::min(kf, 7 - kf)], 8);
    rec->intact_sum = static_cast<uint8_t>(sum);
    rec->intact_value = 10;
  }
}

int pawn_table_allocate(int megabytes) {
  if (megabytes < 1) return table_megabytes();  // no table below one megabyte
  // Rounding down to a power of two keeps the entry count one as well, since a slot has 32 bytes:
  // 100 becomes 64 megabytes, or 2097152 slots.
  const int size = static_cast<int>(std::bit_floor(static_cast<unsigned>(std::min(megabytes, 1024))));
  const uint64_t entries = (static_cast<uint64_t>(size) << 20) / sizeof(PawnSlot);
  if (entries == pawn_table_entries) {
    pawn_table_clear();
    return size;
  }
  // The new block is obtained before the old one is released, so a failure leaves the old table
  // usable; both exist for a moment. Pointer and count are plain variables, so no other thread may
  // use the table during this call.
  auto* fresh = static_cast<PawnSlot*>(large_table_allocate(entries * sizeof(PawnSlot)));
  if (!fresh) return table_megabytes();
  large_table_free(pawn_table);
  pawn_table = fresh;
  pawn_table_entries = entries;
  pawn_table_clear();
  return size;
}

void pawn_table_clear() {
  if (pawn_table) std::memset(static_cast<void*>(pawn_table), 0, pawn_table_entries * sizeof(PawnSlot));
}

uint64_t pawn_table_entry_count() { return pawn_table_entries; }

void pawn_table_prefetch(const Position* pos) { __builtin_prefetch(slot_of(pos->state->pawn_key)); }

bool pawn_table_probe(const Position* pos, PawnEntry* copy) {
  uint64_t words[4];
  load_slot(slot_of(pos->state->pawn_key), words);
  // Undoes the XOR made when storing: key 9 with words 1, 2 and 4 is stored as 14, and 14 ^ 7 is 9
  // again. The copy is overwritten on a miss too, and its key then differs from the current one,
  // which pawn_ending tests for.
  words[0] ^= words[1] ^ words[2] ^ words[3];
  std::memcpy(copy, words, sizeof(words));
  return copy->key == pos->state->pawn_key;
}

// The entry also depends on king squares and castling rights, so the pawn key has to change with
// them for a cached entry to stay valid.
void pawn_evaluate(Position* pos, PawnEntry* entry) {
  const PlyState* st = pos->state;
  *entry = PawnEntry{};
  KingDistances distances = {INT_MAX, INT_MAX};
  // The order of the two calls does not matter: each fills its own colour's fields, and the
  // distances are minima.
  PackedScore s = score_pawns<WHITE>(pos, entry, &distances) - score_pawns<BLACK>(pos, entry, &distances);

  const Bitboard white_pawns = pos->bitboards[WHITE_PAWN], black_pawns = pos->bitboards[BLACK_PAWN];
  const uint8_t any_files = file_set(white_pawns | black_pawns);
  entry->open_files = static_cast<uint8_t>(8 - std::popcount(any_files));
  // The king nearer to its closest pawn gains: distances of 24 for Black and 6 for White add 18 to
  // the endgame.
  if (white_pawns | black_pawns) s += S(0, distances.black_king - distances.white_king);

  // A king next to an undefended enemy pawn.
  if (king_attacks[pos->white_king_square] & black_pawns & ~pawn_attack_set<BLACK>(black_pawns))
    s += S(0, 5);
  if (king_attacks[pos->black_king_square] & white_pawns & ~pawn_attack_set<WHITE>(white_pawns))
    s -= S(0, 5);

  const int castling = st->castling;
  s += S(5, 0) * (std::popcount(static_cast<unsigned>(castling & (WHITE_OO | WHITE_OOO))) -
                  std::popcount(static_cast<unsigned>(castling & (BLACK_OO | BLACK_OOO))));
  entry->score = s;
  entry->white_shelter = S(castled_shelter<WHITE>(pos), 0);
  entry->black_shelter = S(castled_shelter<BLACK>(pos), 0);

  uint64_t words[4];
  entry->key = st->pawn_key;
  std::memcpy(words, entry, sizeof(words));
  // Only the local words are changed, so the caller's entry keeps the plain key.
  words[0] ^= words[1] ^ words[2] ^ words[3];
  store_slot(slot_of(st->pawn_key), words);
}

}  // namespace tarvelo
