/*
 * Defines the settings and flags that the UCI commands and the search share.
 */
#include "frontend/settings.h"

namespace tarvelo {

bool ponder_enabled = false;
int ponderhit_mode = PONDERHIT_SOMETIMES;
bool smp_enabled = true;
// Replaced in initialize_engine by default_thread_count of the processors found.
int64_t num_cpus = 1;
int64_t move_overhead_ms = 0;
bool chess960_enabled = false;

bool search_running = false;
bool pondering = false;
bool stop_commanded = false;
// While this is false, "go" does not reach run_search.
bool position_valid = false;
bool new_game_pending = false;

Position root_position;

int default_thread_count(int processors) {
  return processors > DEFAULT_MAX_THREADS ? DEFAULT_MAX_THREADS : processors;
}

}  // namespace tarvelo
