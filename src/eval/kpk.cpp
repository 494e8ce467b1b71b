// King and pawn against king, solved by retrograde analysis. The pawn side is White and
// moves up the board. Rules of this solution: a pawn move to the last rank wins unless the
// defending king can take the new queen at once; the defender draws by taking the pawn or by
// being stalemated and loses when mated; the pawn may advance two squares from its second rank.
#include <bit>
#include <cstdint>
#include <vector>

#include "board/geometry.h"
#include "eval/pawn_ending.h"

namespace tarvelo {

uint8_t kpk_pawn_to_move[64][64][6];
uint8_t kpk_defender_to_move[64][64][6];

namespace {

enum : uint8_t { UNKNOWN = 0, WIN = 1, DRAW = 2, ILLEGAL = 3 };

// Position index: pawn, weak king, strong king; the side to move has its own array.
constexpr uint32_t index_of(int pawn, int weak, int strong) {
  return (static_cast<uint32_t>(pawn) << 12) | (static_cast<uint32_t>(weak) << 6) |
         static_cast<uint32_t>(strong);
}
constexpr uint32_t DEFENDER_MOVES = 1u << 18;  // queue tag of defender-to-move positions

bool adjacent(int a, int b) { return (king_attacks[a] & bit(b)) != 0; }

struct Solver {
  std::vector<uint8_t> pawn_side;  // pawn side to move
  std::vector<uint8_t> defender;   // defender to move
  std::vector<uint8_t> open_moves;  // defender's moves not yet known to lose
  std::vector<uint32_t> queue;      // positions found won, still to be taken back
};

// Marks every legal placement, scores the positions decided without looking ahead and
// counts the defender's king moves. Pawn moves keep the file, so the pawns on the a- to
// d-files form a closed problem; the other four files are its mirror image.
void classify(Solver* s) {
  for (int pawn = A2; pawn <= H7; ++pawn) {
    if (file_of(pawn) > 3) continue;
    const Bitboard pawn_hits = pawn_attacks_white[pawn];
    for (int weak = 0; weak < 64; ++weak) {
      if (weak == pawn) continue;
      const Bitboard weak_zone = king_attacks[weak] | bit(weak);
      const Bitboard weak_targets = king_attacks[weak] & ~pawn_hits & ~bit(pawn);
      const bool check = (pawn_hits & bit(weak)) != 0;
      const bool touches_pawn = (king_attacks[weak] & bit(pawn)) != 0;
      for (int strong = 0; strong < 64; ++strong) {
        if (strong == pawn || (weak_zone & bit(strong))) continue;
        const uint32_t i = index_of(pawn, weak, strong);
        s->pawn_side[i] = check ? ILLEGAL : UNKNOWN;
        if (!check && rank_of(pawn) == 6) {
          const int queen = pawn + 8;
          if (queen != weak && queen != strong && (!adjacent(queen, weak) || adjacent(queen, strong))) {
            s->pawn_side[i] = WIN;
            s->queue.push_back(i);
          }
        }

        if (touches_pawn && !adjacent(strong, pawn)) {
          s->defender[i] = DRAW;  // the pawn falls
          continue;
        }
        const int moves = std::popcount(weak_targets & ~king_attacks[strong]);
        s->open_moves[i] = static_cast<uint8_t>(moves);
        s->defender[i] = moves ? UNKNOWN : check ? WIN : DRAW;  // mate or stalemate
        if (!moves && check) s->queue.push_back(i | DEFENDER_MOVES);
      }
    }
  }
}

// Pawn-side positions one move before a won defender-to-move position.
void take_back_pawn_side(Solver* s, int pawn, int weak, int strong) {
  const auto mark = [s](uint32_t i) {
    if (s->pawn_side[i] == UNKNOWN) {
      s->pawn_side[i] = WIN;
      s->queue.push_back(i);
    }
  };
  for (Bitboard b = king_attacks[strong] & ~king_attacks[weak] & ~bit(pawn); b;)
    mark(index_of(pawn, weak, pop_lsb(b)));
  const int from = pawn - 8;
  if (rank_of(pawn) < 2 || from == weak || from == strong) return;
  mark(index_of(from, weak, strong));
  const int start = pawn - 16;
  if (rank_of(pawn) == 3 && start != weak && start != strong) mark(index_of(start, weak, strong));
}

// Defender-to-move positions one move before a won pawn-side-to-move position: each loses
// once every one of its moves is known to lose.
void take_back_defender(Solver* s, int pawn, int weak, int strong) {
  for (Bitboard b = king_attacks[weak] & ~king_attacks[strong] & ~bit(pawn); b;) {
    const uint32_t i = index_of(pawn, pop_lsb(b), strong);
    if (s->defender[i] == UNKNOWN && --s->open_moves[i] == 0) {
      s->defender[i] = WIN;
      s->queue.push_back(i | DEFENDER_MOVES);
    }
  }
}

}  // namespace

void kpk_init() {
  Solver s;
  s.pawn_side.assign(1u << 18, ILLEGAL);
  s.defender.assign(1u << 18, ILLEGAL);
  s.open_moves.assign(1u << 18, 0);
  s.queue.reserve(1u << 18);
  classify(&s);

  for (size_t next = 0; next < s.queue.size(); ++next) {
    const uint32_t item = s.queue[next], i = item & (DEFENDER_MOVES - 1);
    const int pawn = static_cast<int>(i >> 12), weak = (i >> 6) & 63, strong = i & 63;
    if (item & DEFENDER_MOVES)
      take_back_pawn_side(&s, pawn, weak, strong);
    else
      take_back_defender(&s, pawn, weak, strong);
  }

  for (int strong = 0; strong < 64; ++strong)
    for (int weak = 0; weak < 64; ++weak)
      for (int rank = 1; rank <= 6; ++rank) {
        uint8_t to_move = 0, waiting = 0;
        for (int file = 0; file < 8; ++file) {
          const int sq = make_square(file, rank);
          const uint32_t i = file < 4 ? index_of(sq, weak, strong) : index_of(sq ^ 7, weak ^ 7, strong ^ 7);
          to_move |= static_cast<uint8_t>((s.pawn_side[i] == WIN) << file);
          waiting |= static_cast<uint8_t>((s.defender[i] == WIN) << file);
        }
        kpk_pawn_to_move[strong][weak][rank - 1] = to_move;
        kpk_defender_to_move[strong][weak][rank - 1] = waiting;
      }
}

}  // namespace tarvelo
