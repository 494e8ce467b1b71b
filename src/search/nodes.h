// The node searches. Every routine exists for both sides to move, written once as a template
// over the side; the _white/_black names are thin aliases. Scores are from the side to move's
// view; depths are in half-plies (the quiescence routines count their own plies).
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace tarvelo {

// Quiescence: zero window (bound beta) and open window, not in check / in check.
template <Color Us> int qsearch(Position* pos, int beta, int depth);
template <Color Us> int qsearch_check(Position* pos, int beta, int depth);
template <Color Us> int pv_qsearch(Position* pos, int alpha, int beta, int depth);
template <Color Us> int pv_qsearch_check(Position* pos, int alpha, int beta, int depth);

// Zero-window nodes: shallow (depth 2-7), expected cut-nodes and all-nodes (depth 8 and
// more), and the exclusion search of the singular-move test.
template <Color Us> int shallow_search(Position* pos, int beta, int depth);
template <Color Us> int shallow_search_check(Position* pos, int beta, int depth);
template <Color Us> int cut_search(Position* pos, int beta, int depth);
template <Color Us> int cut_search_check(Position* pos, int beta, int depth);
template <Color Us> int all_search(Position* pos, int beta, int depth);
template <Color Us> int all_search_check(Position* pos, int beta, int depth);
template <Color Us> int exclusion_search(Position* pos, int beta, int depth, Move excluded);
template <Color Us> int exclusion_search_check(Position* pos, int beta, int depth, Move excluded);

// Principal-variation nodes.
template <Color Us> int pv_search(Position* pos, int alpha, int beta, int depth, bool in_check);

#define TARVELO_NODE_ALIASES(name, params, args)                                   \
  inline int name##_white params { return name<WHITE> args; }                      \
  inline int name##_black params { return name<BLACK> args; }
TARVELO_NODE_ALIASES(qsearch, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(qsearch_check, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(pv_qsearch, (Position* p, int a, int b, int d), (p, a, b, d))
TARVELO_NODE_ALIASES(pv_qsearch_check, (Position* p, int a, int b, int d), (p, a, b, d))
TARVELO_NODE_ALIASES(shallow_search, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(shallow_search_check, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(cut_search, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(cut_search_check, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(all_search, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(all_search_check, (Position* p, int b, int d), (p, b, d))
TARVELO_NODE_ALIASES(exclusion_search, (Position* p, int b, int d, Move x), (p, b, d, x))
TARVELO_NODE_ALIASES(exclusion_search_check, (Position* p, int b, int d, Move x), (p, b, d, x))
TARVELO_NODE_ALIASES(pv_search, (Position* p, int a, int b, int d, bool c), (p, a, b, d, c))
#undef TARVELO_NODE_ALIASES

}  // namespace tarvelo
