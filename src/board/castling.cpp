/*
 * Turns the start squares of the kings and castling rooks into path masks for each right and a
 * mask of surviving rights for each square; the standard setup is the same computation run on
 * fixed squares.
 */
#include "board/castling.h"

namespace tarvelo {

namespace {

// The squares from a to b, both included; a and b lie on one rank.
Bitboard rank_span(int a, int b) {
  const int low = a < b ? a : b, high = a < b ? b : a;
  Bitboard span = 0;
  for (int sq = low; sq <= high; ++sq) span |= bit(sq);
  return span;
}

}  // namespace

void set_castling_rules(CastlingRules* rules, int white_king, int black_king, const int rooks[4]) {
  for (uint8_t& kept : rules->kept_rights) kept = 0xF;
  for (int i = 0; i < 4; ++i) {
    const int king = i < 2 ? white_king : black_king;
    const int rook = rooks[i];
    rules->king_from[i] = static_cast<uint8_t>(king);
    rules->rook_from[i] = static_cast<uint8_t>(rook);
    // In the standard game e1 keeps 0xC, h1 keeps 0xE and e4 keeps 0xF.
    rules->kept_rights[king] &= static_cast<uint8_t>(~(1u << i));
    rules->kept_rights[rook] &= static_cast<uint8_t>(~(1u << i));
    rules->king_path[i] = rank_span(king, CASTLE_KING_TO[i]);
    // The two castling pieces do not block each other: for e1 and h1 only f1 and g1 remain.
    rules->must_be_empty[i] =
        (rules->king_path[i] | rank_span(rook, CASTLE_ROOK_TO[i])) & ~(bit(king) | bit(rook));
  }
}

void set_standard_castling_rules(CastlingRules* rules) {
  static constexpr int rooks[4] = {H1, A1, H8, A8};
  set_castling_rules(rules, E1, E8, rooks);
}

}  // namespace tarvelo
