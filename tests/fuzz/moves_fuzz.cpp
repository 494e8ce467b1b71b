// Fuzz target: "position fen <one of a fixed set> moves <list>". The first byte picks the
// position. When its top bit is clear the rest of the input is the move list as text;
// otherwise each further byte picks one word: a legal move of the position reached so far
// (most values), or a word that must be refused (a possible but illegal move, a promotion
// without or with the wrong letter, a castling word, a null move, garbage, an overlong word).
//
// The outcome must match an independent replay with the legal-move generator: a word is
// accepted exactly when it names a legal move ("e2e4", "e7e8q"; a fifth character that is no
// promotion letter is ignored), the first other word ends the process with status 1 and
// "moves? <word>", and an accepted list leaves the position of the replay, consistent.
// The last positions are Chess960 ones, played with UCI_Chess960 on (castling written as the
// king taking its own rook, the standard start included).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/side.h"
#include "frontend/fen.h"
#include "frontend/notation.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "fuzz/fuzz_support.h"
#include "movegen/perft.h"

using namespace tarvelo;

namespace {

struct StartPosition {
  const char* fen;
  bool chess960;
};
constexpr StartPosition POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
    {"4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1", false},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 99 50", false},
    {"8/8/8/8/8/4k3/8/4K2R w K - 0 1", false},
    {"7k/8/8/8/8/8/8/K7 w - - 0 1", false},
    {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", true},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
    {"r1k3r1/8/8/8/8/8/8/R1K3R1 w GAga - 0 1", true},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
};
constexpr int POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

constexpr char PROMOTION_LETTERS[] = "nbrq";

Position replay;  // the independent replay, with its own PlyState stack

std::string move_text(Move m) {
  char buffer[8];
  return move_to_text(m, buffer);
}

bool is_promotion_letter(char c) { return c != '\0' && std::strchr(PROMOTION_LETTERS, c) != nullptr; }

// The legal move the word names, or 0.
Move named_move(const std::string& word, const Move* moves, int count) {
  if (word.size() < 4 || word.size() > 5) return 0;
  for (int i = 0; i < count; ++i) {
    std::string text = move_text(moves[i]);
    if (text.compare(0, 4, word, 0, 4) != 0) continue;
    if (text.size() == 5 ? word.size() == 5 && word[4] == text[4]
                         : word.size() == 4 || !is_promotion_letter(word[4]))
      return moves[i];
  }
  return 0;
}

void make_on_replay(Move m) {
  bool legal = replay.side_to_move == WHITE ? make_if_legal<WHITE>(&replay, m) : make_if_legal<BLACK>(&replay, m);
  if (!legal) fuzz::fail("the replay's legal move is illegal", move_text(m));
  if (replay.state - replay.state_stack >= GAME_STACK_LIMIT) compact_game_history(&replay);
}

// A word the engine must refuse in the replay's position, chosen by `pick`.
std::string refused_word(uint8_t pick, const Move* moves, int count) {
  static const char* const GARBAGE[] = {"e2e9", "i2i4", "e2", "0000", "O-O", "e1g1e8", "a1a1", "\x7f\x01zz"};
  switch (pick % 8) {
    case 0: return GARBAGE[(pick / 8) % 8];
    case 1: return replay.side_to_move == WHITE ? (pick & 8 ? "e1g1" : "e1c1") : (pick & 8 ? "e8g8" : "e8c8");
    case 2: return std::string(300, 'a' + pick % 7);
    case 3:  // a promotion without its letter or with a wrong one
      for (int i = 0; i < count; ++i) {
        std::string t = move_text(moves[i]);
        if (t.size() == 5) return pick & 8 ? t.substr(0, 4) : t.substr(0, 4) + "k";
      }
      return "a7a8";
    case 4:  // a promotion letter on a move that is no promotion
      return count > 0 && move_text(moves[0]).size() == 4 ? move_text(moves[0]) + "q" : "NULL";
    default: {  // a pseudo-legal or plain impossible move: from each square to each square
      int from = (pick * 7) % 64, to = (pick * 13 + 5) % 64;
      std::string w = {static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                       static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8)};
      return w;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine();
  position_allocate_stack(&replay);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const StartPosition& start = POSITIONS[data[0] % POSITION_COUNT];
  const char* fen = start.fen;
  const bool by_choice = (data[0] & 0x80) != 0;
  // No reset between inputs: the "position" command sets up everything a move list touches.
  // The engine's position is set up first too: Chess960 move texts name the rooks of its game.
  chess960_enabled = start.chess960;
  setup_from_fen(&root_position, fen);
  setup_from_fen(&replay, fen);

  // The list as the engine gets it.
  std::string list;
  if (by_choice) {
    Move moves[256];
    for (size_t i = 1; i < size; ++i) {
      const int count = generate_legal_moves(&replay, moves);
      // Most values pick a legal move; the others a word that is usually refused (a
      // castling word or a square pair may still name a legal move).
      std::string word = data[i] < 224 && count > 0 ? move_text(moves[data[i] % count])
                                                    : refused_word(data[i], moves, count);
      list += (i > 1 ? " " : "") + word;
      Move m = named_move(word, moves, count);
      if (m == 0) break;  // the engine stops at the first refusal
      make_on_replay(m);
    }
    setup_from_fen(&replay, fen);
  } else {
    list.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    list = list.substr(0, list.find_first_of(std::string("\n\0", 2)));
  }
  // Words are separated by spaces only.
  std::vector<std::string> words;
  for (size_t at = 0; at < list.size();) {
    if (list[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    words.push_back(list.substr(at, end - at));
    at = end;
  }

  std::string line = std::string("position fen ") + fen + " moves " + list;
  fuzz::Outcome o = fuzz::run_guarded([&] { execute_command(&root_position, line.data()); });

  Move moves[256];
  for (const std::string& word : words) {
    const int count = generate_legal_moves(&replay, moves);
    Move m = named_move(word, moves, count);
    if (m == 0) {
      if (!o.exited) fuzz::fail("an illegal move word was accepted", word + "\n" + line);
      fuzz::check_exit_line(o, "moves? " + word.substr(0, 255));
      return 0;
    }
    make_on_replay(m);
  }
  if (o.exited) fuzz::fail("a list of legal moves was refused", o.output + "\n" + line);
  fuzz::check_position(&root_position, "after the move list");
  if (root_position.state->key != replay.state->key ||
      std::memcmp(root_position.board, replay.board, sizeof replay.board) != 0)
    fuzz::fail("the move list led elsewhere than the replay", line);
  return 0;
}
