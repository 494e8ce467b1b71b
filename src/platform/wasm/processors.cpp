#include "platform/processors.h"

#include <emscripten.h>

namespace tarvelo {

#ifdef __EMSCRIPTEN_PTHREADS__
// The processors the host lets the program use: Node's count follows the process's affinity
// mask (as the engine's count does on Linux), a browser's is the one it chooses to tell.
EM_JS(int, tarvelo_host_processors, (), {
  if (typeof process == "object" && typeof require == "function") {
    var os = require("os");
    return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  }
  return (typeof navigator == "object" && navigator.hardwareConcurrency) || 1;
});

int processor_count() {
  const int n = tarvelo_host_processors();
  return n < 1 ? 1 : n;
}
#else
// The one-thread build searches on one processor.
int processor_count() { return 1; }
#endif

// A WebAssembly program has no affinity mask of its own: the host's count is already the
// processors it may use.
int usable_processor_count() { return processor_count(); }

}  // namespace tarvelo
