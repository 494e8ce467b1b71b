#include "frontend/startup.h"

#include <cstring>

#include "board/geometry.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pawn_ending.h"
#include "eval/psq.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "frontend/uci.h"
#include "movegen/move_list.h"
#include "platform/clock.h"
#include "platform/processors.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/strength.h"
#include "search/tt.h"
#include "smp/threads.h"

namespace tarvelo {

void initialize_engine() {
  // The root position: a zeroed record with its PlyState stack.
  std::memset(root_position.board, 0, sizeof root_position.board);
  position_allocate_stack(&root_position);
  root_position.stop_flag = 0;

  num_cpus = default_thread_count(processor_count());
  ponder_enabled = false;
  ponderhit_mode = PONDERHIT_SOMETIMES;
  smp_enabled = true;
  chess960_enabled = false;
  multipv_setting = 1;
  strength_limited = false;
  strength_elo = MAX_STRENGTH_ELO;
  seed_strength_draws(static_cast<uint64_t>(now_us()));

  smp_init();
  move_poll = poll_input_and_time;  // the board's moves drive the search's input and time poll
  answer_hold = hold_answer;
  pawn_table_allocate(2);
  tt_allocate(128);
  history_reset();

  // Tables that later ones are built from come first.
  init_capture_order();
  init_geometry();  // attack and geometry tables, then the hash keys
  pawn_masks_init();
  material_table_init();
  kpk_init();
  psq_init();

  new_game(&root_position);
}

}  // namespace tarvelo
