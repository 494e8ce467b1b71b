/*
 * Legality is settled by trial: pseudo-legal moves are generated, each is played, and the attack
 * pass on the new position tells whether the mover's king hangs. That same pass leaves the fields
 * the generators need one ply deeper, so only the two entry functions compute them for the root.
 */
#include "movegen/perft.h"

#include "board/make_move.h"
#include "board/side.h"
#include "eval/attack_info.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"

namespace tarvelo {

template <Color Us>
MoveEntry* generate_pseudo_legal(Position* pos, MoveEntry* list) {
  if (king_checkers_of<Us>(pos->state)) return generate_evasions<Us>(pos, list, ~Bitboard{0});
  // The captures end with a 0 whose address comes back, so the quiet moves overwrite it and both
  // form one list.
  list = generate_captures<Us>(pos, list, pieces_of<Side<Us>::them>(pos));
  return generate_quiet_moves<Us>(pos, list);
}

template <Color Us>
bool make_if_legal(Position* pos, Move m) {
  make_move<Us>(pos, m);
  compute_attack_info(pos);
  // After the move the other side is to play, but the king tested is still that of Us, the mover.
  if (king_checkers_of<Us>(pos->state) == 0) return true;
  unmake_move<Us>(pos, m);
  return false;
}

namespace {

// The attack fields of the current PlyState are valid on entry.
template <Color Us>
uint64_t perft_node(Position* pos, int depth) {
  MoveEntry list[MOVE_LIST_SIZE];
  generate_pseudo_legal<Us>(pos, list);
  uint64_t nodes = 0;
  for (const MoveEntry* e = list; *e; ++e) {
    const Move m = static_cast<Move>(*e & MOVE_MASK);
    if (!make_if_legal<Us>(pos, m)) continue;
    // At depth 1 the legal move is itself the leaf and counts as 1, with no list generated below
    // it.
    nodes += depth > 1 ? perft_node<Side<Us>::them>(pos, depth - 1) : 1;
    unmake_move<Us>(pos, m);
  }
  return nodes;
}

template <Color Us>
int legal_moves_of(Position* pos, Move* moves) {
  MoveEntry list[MOVE_LIST_SIZE];
  generate_pseudo_legal<Us>(pos, list);
  int count = 0;
  for (const MoveEntry* e = list; *e; ++e) {
    const Move m = static_cast<Move>(*e & MOVE_MASK);
    if (!make_if_legal<Us>(pos, m)) continue;
    // A legal move is left standing on the board, so it must be taken back before the next one is
    // tried.
    unmake_move<Us>(pos, m);
    moves[count++] = m;
  }
  return count;
}

}  // namespace

int generate_legal_moves(Position* pos, Move* moves) {
  compute_attack_info(pos);
  return pos->side_to_move ? legal_moves_of<WHITE>(pos, moves) : legal_moves_of<BLACK>(pos, moves);
}

uint64_t perft(Position* pos, int depth) {
  if (depth <= 0) return 1;
  compute_attack_info(pos);
  return pos->side_to_move ? perft_node<WHITE>(pos, depth) : perft_node<BLACK>(pos, depth);
}

template MoveEntry* generate_pseudo_legal<WHITE>(Position*, MoveEntry*);
template MoveEntry* generate_pseudo_legal<BLACK>(Position*, MoveEntry*);
template bool make_if_legal<WHITE>(Position*, Move);
template bool make_if_legal<BLACK>(Position*, Move);

}  // namespace tarvelo
