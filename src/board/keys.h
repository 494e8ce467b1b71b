// Zobrist keys from a fixed generator, so that every run has the same keys.
#pragma once

#include <cstdint>

namespace tarvelo {

extern uint64_t zobrist[16][64];
extern uint64_t side_key;  // present in the key when White is to move
extern uint64_t castle_keys[16];
extern uint64_t ep_keys[8];
extern uint64_t key_generator_state;
constexpr uint64_t PAWN_KEY_BASE = 0x74D3C012A8BF965EULL;

// Draws all keys; called once, as the last step of init_geometry.
void init_keys();

}  // namespace tarvelo
