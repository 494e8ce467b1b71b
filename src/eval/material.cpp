#include "eval/material.h"

namespace tarvelo {

MaterialEntry material_table[MATERIAL_TABLE_SIZE];

void material_table_init_entry(int) {}
void material_table_init() {
  for (int i = 0; i < MATERIAL_TABLE_SIZE; ++i) material_table_init_entry(i);
}
bool material_counts_fit(const Position*) { return true; }
int material_fallback_value(const Position*) { return 0; }
uint8_t material_fallback_flags(const Position*) { return 0; }

}  // namespace tarvelo
