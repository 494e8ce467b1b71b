// The search's score bounds. Scores are from the side to move's view; a mate at height h
// scores MATE - h for the mating side (board/types.h).
#pragma once

#include "board/types.h"

namespace tarvelo {

// The widest window of a root search, and the score of a root without a legal move in check.
constexpr int ROOT_LIMIT = 30000;
// Open-window nodes: a window wholly outside [-PV_LIMIT, PV_LIMIT] returns the limit.
constexpr int PV_LIMIT = 30000;
// Zero-window nodes: a beta outside [-ZERO_WINDOW_LIMIT, ZERO_WINDOW_LIMIT] returns the limit.
constexpr int ZERO_WINDOW_LIMIT = 29999;
// Scores beyond this are mate scores: no aspiration window, no pruning of evasions.
constexpr int MATE_REGION = 25000;
// A node's best score before any move was searched: below every score a move can return.
constexpr int NO_SCORE = -32750;
// The window of the final report, wider than every score, so that its score is exact.
constexpr int REPORT_WINDOW = 32767;

}  // namespace tarvelo
