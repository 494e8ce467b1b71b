#include "board/keys.h"

namespace tarvelo {

uint64_t zobrist[16][64];
uint64_t side_key;
uint64_t castle_keys[16];
uint64_t ep_keys[8];
uint64_t key_generator_state = 1;

void init_keys() {}

}  // namespace tarvelo
