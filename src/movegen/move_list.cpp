#include "movegen/move_list.h"

namespace tarvelo {

uint32_t capture_order[16][16];

namespace {

// Rank of a piece kind as a victim (most valuable first) and as an attacker (least valuable
// first), and its value class for the good/even flags; the king's class is never compared.
constexpr int victim_rank[8] = {0, 0, 1, -1, 2, 2, 3, 4};
constexpr int attacker_rank[8] = {0, 0, 1, 5, 2, 2, 3, 4};
constexpr int value_class[8] = {0, 0, 1, -1, 1, 1, 2, 3};
// Keys of non-capturing evasions by mover kind: interpositions marked with MOVE_FLAG, the
// king's steps without it.
constexpr uint32_t empty_key[8] = {0,          0x06008000, 0x05008000, 0x07000000,
                                   0x04008000, 0x04008000, 0x03008000, 0x02008000};

}  // namespace

void init_capture_order() {
  for (int a = 0; a < 16; ++a)
    for (int v = 0; v < 16; ++v) capture_order[a][v] = 0;
  for (int attacker = WHITE_PAWN; attacker <= WHITE_QUEEN; ++attacker) {
    for (int victim = WHITE_PAWN; victim <= WHITE_QUEEN; ++victim) {
      if (victim == WHITE_KING) continue;
      uint32_t key = 0xB0 + 8 * victim_rank[victim] - attacker_rank[attacker];
      uint32_t flag = 0;
      if (attacker != WHITE_KING) {
        if (value_class[victim] > value_class[attacker]) flag = CAPTURE_GAIN;
        if (value_class[victim] == value_class[attacker]) flag = CAPTURE_EVEN;
      }
      uint32_t entry = key << 24 | flag;
      capture_order[attacker][victim + 8] = entry;  // White takes Black
      capture_order[attacker + 8][victim] = entry;  // Black takes White
    }
    capture_order[attacker][EMPTY] = empty_key[attacker];
    capture_order[attacker + 8][EMPTY] = empty_key[attacker];
  }
}

}  // namespace tarvelo
