// The engine: a banner, the start-up tables, then one UCI command line after another until
// "quit" or the end of input. "tarvelo bench [DEPTH]" runs the bench instead and exits.
#include <cstdio>
#include <cstring>

#include "frontend/bench.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/uci.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
    int depth = 0;
    if (!tarvelo::parse_bench_depth(argc - 2, argv + 2, &depth)) {
      std::fputs("usage: tarvelo [bench [DEPTH]]  (DEPTH: plies, 1 to 125; default 11)\n", stderr);
      return 2;
    }
    tarvelo::initialize_engine();
    const int status = tarvelo::run_bench(depth);
    std::fflush(stdout);
    return status;
  }
  std::printf("Tarvelo %s\n", TARVELO_VERSION);
  std::printf("compiled with PREFETCH\n");
  std::printf("Capitalist multicore mode compiled\n");
  std::printf("%s\n", TARVELO_BANNER_LINE);
  std::fflush(stdout);
  tarvelo::initialize_engine();
  for (;;) tarvelo::read_and_execute_line(&tarvelo::root_position);
}
