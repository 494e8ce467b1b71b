// Memory for the large hash tables.
#pragma once

#include <cstddef>

namespace tarvelo {

// Allocates `bytes` (not zero filled) aligned for large pages where the system offers them,
// so that random probes into the table miss the address-translation cache less often.
// Returns nullptr when the memory is not available.
void* large_table_allocate(std::size_t bytes);

#ifdef TARVELO_FUZZ
// Fuzz builds only: larger tables are refused as if the memory were not available, so that
// "setoption name Hash value 16384" takes the failed-allocation path instead of exceeding
// the fuzzer's memory limit.
constexpr std::size_t FUZZ_TABLE_LIMIT = std::size_t{64} << 20;
#endif
// Frees a block of large_table_allocate (nullptr is allowed).
void large_table_free(void* block);

}  // namespace tarvelo
