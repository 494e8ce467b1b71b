#include "frontend/startup.h"

#include "board/geometry.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pawn_ending.h"
#include "eval/psq.h"
#include "frontend/settings.h"
#include "movegen/move_list.h"
#include "search/history.h"

namespace tarvelo {

void initialize_engine() {
  position_allocate_stack(&root_position);
  pawn_table_allocate(2);
  history_reset();
  init_capture_order();
  init_geometry();
  pawn_masks_init();
  material_table_init();
  kpk_init();
  psq_init();
}

}  // namespace tarvelo
