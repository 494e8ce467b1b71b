// bench [DEPTH]: the engine's bench (frontend/bench.h), the same as "tarvelo bench".
#include "commands.h"
#include "frontend/bench.h"

namespace tarvelo {

int tool_bench(int argc, char** argv) {
  int depth = 0;
  if (!parse_bench_depth(argc, argv, &depth)) return TOOL_USAGE;
  return run_bench(depth);
}

}  // namespace tarvelo
