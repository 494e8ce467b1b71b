#include "board/keys.h"

namespace tarvelo {

uint64_t zobrist[16][64];
uint64_t side_key;
uint64_t castle_keys[16];
uint64_t ep_keys[8];
uint64_t key_generator_state = 1;

namespace {

// A fixed linear congruential generator; each key is built from bits 32-47 of four steps,
// the first step giving the most significant quarter.
uint64_t next_key() {
  uint64_t key = 0;
  for (int i = 0; i < 4; ++i) {
    key_generator_state = key_generator_state * 0x79A51220A173D66DULL + 0x499602D3ULL;
    key = (key << 16) | ((key_generator_state >> 32) & 0xFFFF);
  }
  return key;
}

}  // namespace

void init_keys() {
  castle_keys[0] = 0;
  side_key = next_key();
  for (int right = 1; right < 16; right <<= 1) castle_keys[right] = next_key();
  // Combined rights are the XOR of their single rights, so a change of rights is one lookup.
  for (int rights = 1; rights < 16; ++rights) {
    if ((rights & (rights - 1)) == 0) continue;
    castle_keys[rights] = 0;
    for (int right = 1; right < 16; right <<= 1)
      if (rights & right) castle_keys[rights] ^= castle_keys[right];
  }
  for (int piece = 0; piece < 16; ++piece)
    for (int sq = 0; sq < 64; ++sq) zobrist[piece][sq] = next_key();
  for (int file = 0; file < 8; ++file) ep_keys[file] = next_key();
}

}  // namespace tarvelo
