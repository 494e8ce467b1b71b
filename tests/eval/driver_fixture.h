// Helpers for the evaluation-driver tests: positions placed straight from a FEN (no set-up
// validation), evaluated with a fresh eval cache, and the colour-mirrored FEN of a position.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/side.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

// Sets MATERIAL_UNUSUAL as a FEN set-up does when a count exceeds the table's range.
inline void mark_unusual_material(Position* pos) {
  for (int base : {0, 8}) {
    const Bitboard* b = pos->bitboards + base;
    if (popcount(b[WHITE_QUEEN]) >= 2 || popcount(b[WHITE_ROOK]) >= 3 ||
        popcount(b[WHITE_LIGHT_BISHOP]) >= 2 || popcount(b[WHITE_DARK_BISHOP]) >= 2 ||
        popcount(b[WHITE_KNIGHT]) >= 3)
      pos->state->material |= MATERIAL_UNUSUAL;
  }
}

// The position of the FEN on the first stack entry, as after a set-up, not yet evaluated.
inline void set_up(Position* pos, const std::string& fen) {
  place_fen(pos, fen);
  mark_unusual_material(pos);
}

// The evaluation of the set-up: no lazy exit, no last move, and a cache that cannot answer.
inline int fresh_static_eval(Position* pos) {
  eval_cache_clear();
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  return pos->state->static_eval;
}

inline int white_view(const Position* pos) {
  return pos->side_to_move == WHITE ? pos->state->static_eval : -pos->state->static_eval;
}

inline int table_value(const Position* pos) {
  return material_table[material_index(pos->state->material)].value;
}

// Moves the current PlyState up one entry so that the first entry stands as the ply before
// it, with the given evaluation results.
inline PlyState* add_previous_ply(Position* pos, int positional_score, int lazy_count) {
  pos->state_stack[1] = pos->state_stack[0];
  PlyState* prev = pos->state_stack;
  *prev = PlyState{};
  prev->positional_score = positional_score;
  prev->lazy_count = static_cast<uint8_t>(lazy_count);
  pos->state = pos->state_stack + 1;
  return prev;
}

// Ranks flipped, colours and side to move swapped, castling rights swapped, the en-passant
// square mirrored.
inline std::string mirror_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::istringstream ranks_in(placement);
  for (std::string rank; std::getline(ranks_in, rank, '/');) {
    for (char& c : rank)
      c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                       : static_cast<char>(std::toupper(c));
    ranks.insert(ranks.begin(), rank);
  }
  std::string out;
  for (const std::string& rank : ranks) out += (out.empty() ? "" : "/") + rank;
  out += side == "w" ? " b " : " w ";
  std::string rights;
  for (char c : std::string("KQkq")) {
    char swapped = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                : static_cast<char>(std::toupper(c));
    if (castling.find(swapped) != std::string::npos) rights += c;
  }
  out += rights.empty() ? "-" : rights;
  if (ep == "-")
    out += " -";
  else
    out += std::string(" ") + ep[0] + static_cast<char>('1' + '8' - ep[1]);
  return out + rest;
}

// The FEN of a position (full-move number 1).
inline std::string fen_of(const Position* pos) {
  static const char letters[] = " PNKBBRQ pnkbbrq";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      PieceCode p = pos->board[make_square(file, rank)];
      if (p == EMPTY) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += letters[p];
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  const PlyState* st = pos->state;
  fen += pos->side_to_move == WHITE ? " w " : " b ";
  std::string rights;
  if (st->castling & WHITE_OO) rights += 'K';
  if (st->castling & WHITE_OOO) rights += 'Q';
  if (st->castling & BLACK_OO) rights += 'k';
  if (st->castling & BLACK_OOO) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  if (st->ep_square) {
    fen += ' ';
    fen += static_cast<char>('a' + file_of(st->ep_square));
    fen += static_cast<char>('1' + rank_of(st->ep_square));
  } else {
    fen += " -";
  }
  return fen + " " + std::to_string(st->rule50) + " 1";
}

}  // namespace tarvelo::test
