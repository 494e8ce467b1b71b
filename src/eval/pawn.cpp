#include "eval/pawn.h"

namespace tarvelo {

ShelterRecord shelter_records[8];

int pawn_table_allocate(int megabytes) { return megabytes; }
void pawn_table_clear() {}
uint64_t pawn_table_entry_count() { return 0; }
void pawn_table_prefetch(const Position*) {}
bool pawn_table_probe(const Position*, PawnEntry*) { return false; }
void pawn_evaluate(Position*, PawnEntry* entry) { *entry = PawnEntry{}; }
int king_shelter_white(const Position*, int) { return 0; }
int king_shelter_black(const Position*, int) { return 0; }
void pawn_masks_init() {}

}  // namespace tarvelo
