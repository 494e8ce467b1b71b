// The engine: a banner, the start-up tables, then one UCI command line after another until
// "quit" or the end of input.
#include <cstdio>

#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/uci.h"

int main() {
  std::printf("Tarvelo %s\n", TARVELO_VERSION);
  std::printf("compiled with PREFETCH\n");
  std::printf("Capitalist multicore mode compiled\n");
  std::printf("%s\n", TARVELO_BANNER_LINE);
  std::fflush(stdout);
  tarvelo::initialize_engine();
  for (;;) tarvelo::read_and_execute_line(&tarvelo::root_position);
}
