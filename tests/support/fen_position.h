// Test helpers: a heap Position set up from a FEN text, and the colour-mirrored FEN text.
#pragma once

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/fen.h"

namespace tarvelo::testing {

struct PositionDeleter {
  void operator()(Position* pos) const {
    delete[] pos->state_stack;
    delete pos;
  }
};
using PositionPtr = std::unique_ptr<Position, PositionDeleter>;

inline PositionPtr position_from_fen(const std::string& fen) {
  PositionPtr pos(new Position());
  position_allocate_stack(pos.get());
  setup_from_fen(pos.get(), fen.c_str());
  return pos;
}

// Ranks flipped, colours and side to move swapped, castling rights swapped.
inline std::string mirror_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep, rest;
  in >> board >> side >> castling >> ep;
  std::getline(in, rest);

  std::vector<std::string> ranks;
  std::istringstream rank_in(board);
  for (std::string rank; std::getline(rank_in, rank, '/');) ranks.insert(ranks.begin(), rank);
  std::string mirrored;
  for (const std::string& rank : ranks) {
    if (!mirrored.empty()) mirrored += '/';
    for (char c : rank)
      mirrored += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                              : static_cast<char>(std::toupper(c));
  }

  std::string rights;
  for (char c : {'k', 'q', 'K', 'Q'})
    if (castling.find(c) != std::string::npos) rights += static_cast<char>(c ^ 0x20);
  if (rights.empty()) rights = "-";
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  return mirrored + (side == "w" ? " b " : " w ") + rights + " " + ep + rest;
}

}  // namespace tarvelo::testing
