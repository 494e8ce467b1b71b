// Pawn-structure evaluation and the pawn hash table.
#pragma once

#include <cstdint>

#include "board/packed_score.h"
#include "board/position.h"

namespace tarvelo {

// 32 bytes, viewed by the table as four 64-bit words. In the table `key` holds the pawn key
// XOR the other three words, so that an entry torn by concurrent writers fails the key test.
struct PawnEntry {
  uint64_t key;
  uint8_t white_pawn_files;
  uint8_t black_pawn_files;
  uint8_t open_files;
  uint8_t reserved;
  PackedScore white_shelter;  // opening half only
  PackedScore black_shelter;
  uint8_t white_light_pawns;
  uint8_t white_dark_pawns;
  uint8_t black_light_pawns;
  uint8_t black_dark_pawns;
  uint8_t white_passed_files;
  uint8_t black_passed_files;
  uint8_t white_draw_weight;
  uint8_t black_draw_weight;
  PackedScore score;  // White's view
};
static_assert(sizeof(PawnEntry) == 32);

struct ShelterRecord {
  Bitboard files[3];  // edge-side, middle, centre-side file
  uint8_t shelter[3][8];
  uint8_t storm[3][8];
  uint8_t diagonal[8];
  uint8_t intact_sum;
  uint8_t intact_value;
};
extern ShelterRecord shelter_records[8];

// One table slot: the entry as four 64-bit words, each read and written as a whole so that
// concurrent readers and writers never race on a word; the XOR key catches mixed words.
struct alignas(32) PawnSlot {
  uint64_t word[4];
};
extern PawnSlot* pawn_table;
extern uint64_t pawn_table_entries;  // a power of two

// Allocates the table at the largest power of two not above min(megabytes, 1024), zero
// filled; returns the size in megabytes. A failed allocation keeps the old table.
int pawn_table_allocate(int megabytes);
void pawn_table_clear();
uint64_t pawn_table_entry_count();

// Prefetches the slot of the current pawn key.
void pawn_table_prefetch(const Position* pos);
// Copies the slot of the current pawn key into `copy` and recovers its key; true when the
// copy belongs to the current pawn key.
bool pawn_table_probe(const Position* pos, PawnEntry* copy);
// Computes the entry of the current position into `entry`, stores it in the table and leaves
// entry->key equal to the plain pawn key.
void pawn_evaluate(Position* pos, PawnEntry* entry);

// Shelter penalty of the king of colour C standing on king_square, in plain units.
template <Color C>
int king_shelter(const Position* pos, int king_square);
inline int king_shelter_white(const Position* pos, int king_square) {
  return king_shelter<WHITE>(pos, king_square);
}
inline int king_shelter_black(const Position* pos, int king_square) {
  return king_shelter<BLACK>(pos, king_square);
}

// Builds shelter_records; called once at start-up.
void pawn_masks_init();

}  // namespace tarvelo
