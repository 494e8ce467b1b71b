// Fuzz target: the text after "position fen", as one line of standard input would bring it
// (it ends at the first line end or NUL byte), with or without "moves ...". An accepted
// position must be consistent, and so must every position one legal move away (each move
// made and taken back again) and the root after a two-ply search; a rejected one must end
// with status 1 and one of the set-up messages. Each input is tried with UCI_Chess960 off and
// on (castling fields with rook files).
#include <cstdint>
#include <cstring>
#include <string>

#include "board/make_move.h"
#include "board/side.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "fuzz/fuzz_support.h"
#include "movegen/perft.h"
#include "search/driver.h"

using namespace tarvelo;

namespace {

template <Color Us>
void make_and_take_back_each(Position* pos, const Move* moves, int count) {
  for (int i = 0; i < count; ++i) {
    const uint64_t key = pos->state->key;
    PieceCode board[64];
    std::memcpy(board, pos->board, sizeof board);
    if (!make_if_legal<Us>(pos, moves[i])) fuzz::fail("a listed legal move is illegal", "");
    fuzz::check_position(pos, "after a legal move");
    unmake_move<Us>(pos, moves[i]);
    if (pos->state->key != key || std::memcmp(board, pos->board, sizeof board) != 0)
      fuzz::fail("make and unmake did not restore the position", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine();
  return 0;
}

namespace {

void check_set_up(const std::string& text, bool chess960) {
  std::string line = "position fen " + text;
  fuzz::reset_engine();
  chess960_enabled = chess960;
  fuzz::Outcome o = fuzz::run_guarded([&] { execute_command(&root_position, line.data()); });
  if (o.exited) {
    fuzz::check_exit_message(o, fuzz::SETUP_MESSAGES);
    return;
  }
  Position* pos = &root_position;
  fuzz::check_position(pos, "after the set-up");

  Move moves[256];
  const int count = generate_legal_moves(pos, moves);
  if (pos->side_to_move == WHITE)
    make_and_take_back_each<WHITE>(pos, moves, count);
  else
    make_and_take_back_each<BLACK>(pos, moves, count);

  const uint64_t key = pos->state->key;
  fuzz::Outcome s = fuzz::run_guarded([&] { search_fixed_depth(pos, 2); });
  if (s.exited) fuzz::fail("the search ended the process", s.output);
  if (pos->state->key != key) fuzz::fail("the search did not restore the root", "");
  fuzz::check_position(pos, "after a search");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find_first_of(std::string("\n\0", 2)));
  check_set_up(text, false);
  check_set_up(text, true);
  return 0;
}
