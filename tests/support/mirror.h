// Colour mirroring for tests: the same position with the colours swapped and the board
// flipped top to bottom, so that a White-to-move case also checks the Black code path.
//
//   mirror_fen("4k3/8/8/8/8/8/4P3/4K3 w - e3 0 1") == "4k3/4p3/8/8/8/8/8/4K3 b - e6 0 1"
//   mirror_move_text("e2e4") == "e7e5";  mirror_square(E2) == E7
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelo::test {

constexpr int mirror_square(int sq) { return sq ^ 56; }

inline char swap_case(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

// Mirrors a FEN of four to six fields; missing counters are left out of the result too.
inline std::string mirror_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);

  std::vector<std::string> ranks;
  std::istringstream rows(placement);
  for (std::string row; std::getline(rows, row, '/');) {
    for (char& c : row) c = swap_case(c);
    ranks.push_back(row);
  }
  std::string out;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += *it;
  }

  out += side == "w" ? " b " : " w ";
  std::string rights;
  for (char want : std::string("KQkq"))
    if (castling.find(swap_case(want)) != std::string::npos) rights += want;
  out += rights.empty() ? "-" : rights;
  out += ' ';
  if (ep.size() == 2)
    out += std::string{ep[0], static_cast<char>('1' + '8' - ep[1])};
  else
    out += "-";
  return out + rest;
}

// "e2e4" -> "e7e5"; a promotion letter is kept.
inline std::string mirror_move_text(const std::string& move) {
  std::string out = move;
  if (out.size() >= 4) {
    out[1] = static_cast<char>('1' + '8' - out[1]);
    out[3] = static_cast<char>('1' + '8' - out[3]);
  }
  return out;
}

}  // namespace tarvelo::test
