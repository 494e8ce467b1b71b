// tarvelo-tool legal: the legal moves of a position in coordinate notation, sorted. With
// --stdin it reads one position per line ("startpos|FEN [moves ...]") and answers each with
// one line of blank-separated moves, so that a script can check many positions in one run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"

namespace tarvelo {

namespace {

std::vector<std::string> sorted_legal_moves(Position* pos) {
  Move moves[MOVE_LIST_SIZE];
  const int count = generate_legal_moves(pos, moves);
  std::vector<std::string> texts;
  char buffer[8];
  for (int i = 0; i < count; ++i) texts.emplace_back(move_to_text(moves[i], buffer));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Splits "FEN-or-startpos [moves ...]" into the argument form, the FEN's fields as one word.
std::vector<std::string> position_words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty() || words[0] == "startpos") return words;
  std::string fen;
  size_t i = 0;
  for (; i < words.size() && i < 6 && words[i] != "moves"; ++i) fen += (i ? " " : "") + words[i];
  std::vector<std::string> out{fen};
  out.insert(out.end(), words.begin() + static_cast<long>(i), words.end());
  return out;
}

int legal_from_stdin() {
  for (std::string line; std::getline(std::cin, line);) {
    std::vector<std::string> words = position_words(line);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    const char* fen = nullptr;
    if (!tool_set_up_position(static_cast<int>(args.size()), args.data(), false, &fen))
      return TOOL_USAGE;
    std::string out;
    for (const std::string& m : sorted_legal_moves(&root_position))
      out += (out.empty() ? "" : " ") + m;
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int tool_legal(int argc, char** argv) {
  if (argc == 1 && std::strcmp(argv[0], "--stdin") == 0) return legal_from_stdin();
  const char* fen = nullptr;
  if (!tool_set_up_position(argc, argv, false, &fen)) return TOOL_USAGE;
  for (const std::string& t : sorted_legal_moves(&root_position)) std::printf("%s\n", t.c_str());
  return 0;
}

}  // namespace tarvelo
