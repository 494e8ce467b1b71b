#include "platform/processors.h"

namespace tarvelo {

// A WebAssembly program has no affinity mask: it may use every processor the host reports.
int usable_processor_count() { return processor_count(); }

}  // namespace tarvelo
