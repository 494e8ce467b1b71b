// The reference side of compare_reference_960.sh: plays random Chess960 games with an
// independent move generator (the chess library bundled with the fastchess sources, which the
// script names at compile time) and writes, for every position of every game, one line with
// the start FEN and the moves played (the form of a "position" command, for
// `tarvelo-tool --chess960 legal --stdin`) to POSITIONS, and the sorted legal moves of that
// position in UCI Chess960 notation (castling as the king taking its own rook) to EXPECTED.
//
//   chess960_reference START_FENS POSITIONS EXPECTED [GAMES_PER_START [PLIES [SEED]]]
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "chess.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: chess960_reference START_FENS POSITIONS EXPECTED [GAMES_PER_START [PLIES [SEED]]]\n";
    return 2;
  }
  std::ifstream starts(argv[1]);
  std::ofstream positions(argv[2]), expected(argv[3]);
  const int games = argc > 4 ? std::atoi(argv[4]) : 1;
  const int plies = argc > 5 ? std::atoi(argv[5]) : 200;
  std::mt19937 random(argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1u);
  long lines = 0;
  for (std::string fen; std::getline(starts, fen);) {
    if (fen.empty()) continue;
    for (int game = 0; game < games; ++game) {
      chess::Board board(fen, true);
      std::string played;
      for (int ply = 0; ply <= plies; ++ply) {
        chess::Movelist moves;
        chess::movegen::legalmoves(moves, board);
        std::vector<std::string> texts;
        for (const chess::Move& m : moves) texts.push_back(chess::uci::moveToUci(m, true));
        std::sort(texts.begin(), texts.end());
        std::string line;
        for (const std::string& t : texts) line += (line.empty() ? "" : " ") + t;
        positions << fen << (played.empty() ? "" : " moves" + played) << "\n";
        expected << line << "\n";
        ++lines;
        // A game ends at mate, stalemate or the fifty-move rule; repetitions are played on.
        if (moves.empty() || board.isHalfMoveDraw()) break;
        const chess::Move m = moves[static_cast<int>(random() % static_cast<unsigned>(moves.size()))];
        played += " " + chess::uci::moveToUci(m, true);
        board.makeMove(m);
      }
    }
  }
  std::cerr << lines << " positions\n";
  return 0;
}
