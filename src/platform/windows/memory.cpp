#include "platform/memory.h"

#include <windows.h>

namespace tarvelo {

// VirtualAlloc commits the whole block against the system's commit limit, so a table that
// does not fit is refused here (nullptr) instead of failing later on first touch. Its blocks
// start on 64 KB boundaries. Large pages would need a privilege that ordinary accounts lack.
void* large_table_allocate(std::size_t bytes) {
#ifdef TARVELO_FUZZ
  if (bytes > FUZZ_TABLE_LIMIT) return nullptr;
#endif
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void large_table_free(void* block) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace tarvelo
