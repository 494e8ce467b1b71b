// Start positions of the random-game property tests: a test's own standard starts, placed by
// hand (place_fen), and the Chess960 starts below, read by the engine's FEN set-up with
// UCI_Chess960 on, so that castling rooks and kings off their standard squares play through
// the same checks.
//
//   for (const GameStart& start : with_chess960_starts(standard_starts)) {
//     set_up_start(pos, start);
#pragma once

#include <cstddef>
#include <vector>

#include "frontend/fen.h"
#include "support/chess960_mode.h"
#include "support/fresh_state.h"

namespace tarvelo::test {

inline constexpr const char* CHESS960_GAME_STARTS[] = {
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "nb1r1nkr/ppp1ppp1/2bp4/7p/3P2qP/P6R/1PP1PPP1/NBQRBNK1 w Dhd - 1 9",
    "q1nrkrbn/pp1pppp1/2p4p/8/P7/5Pb1/BPPPPNPP/Q1NRKRB1 w FDfd - 0 9",
    "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",  // king between two rooks on b1
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",  // king beside its destination
};

struct GameStart {
  const char* fen;
  bool chess960;
};

template <size_t N>
std::vector<GameStart> with_chess960_starts(const char* const (&standard)[N]) {
  std::vector<GameStart> starts;
  for (const char* fen : standard) starts.push_back({fen, false});
  for (const char* fen : CHESS960_GAME_STARTS) starts.push_back({fen, true});
  return starts;
}

inline void set_up_start(Position* pos, const GameStart& start) {
  if (!start.chess960) return place_fen(pos, start.fen);
  testing::Chess960Mode on;
  setup_from_fen(pos, start.fen);
}

}  // namespace tarvelo::test
