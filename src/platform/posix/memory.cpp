#include "platform/memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarvelo {

namespace {

constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

}  // namespace

void* large_table_allocate(std::size_t bytes) {
#ifdef TARVELO_FUZZ
  if (bytes > FUZZ_TABLE_LIMIT) return nullptr;
#endif
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
  void* block = std::aligned_alloc(LARGE_PAGE_BYTES, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: the table works the same with ordinary pages.
  if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return block;
}

void large_table_free(void* block) { std::free(block); }

}  // namespace tarvelo
