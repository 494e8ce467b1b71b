/*
 * Defines the used-row count and gives a Position its value-initialised, all-zero ply stack.
 */
#include "board/position.h"

namespace tarvelo {

int thread_rows_used = DEFAULT_MAX_THREADS;

void position_allocate_stack(Position* pos) {
  pos->state_stack = new PlyState[STATE_STACK_SIZE]();
  pos->state = pos->state_stack;
}

}  // namespace tarvelo
