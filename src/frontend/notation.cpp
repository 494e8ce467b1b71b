#include "frontend/notation.h"

#include <cstring>

#include "board/castling.h"
#include "board/make_move.h"
#include "board/side.h"
#include "eval/attack_info.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"

namespace tarvelo {

namespace {

// No move text is longer than 5 characters; a longer word is shown in the error message up
// to this length.
constexpr int MOVE_WORD_SIZE = 256;

constexpr char PROMOTION_LETTERS[4] = {'n', 'b', 'r', 'q'};

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }

template <Color Us>
MoveEntry* generate_candidates(Position* pos, MoveEntry* list) {
  constexpr Color Them = Side<Us>::them;
  if ((attacks_of<Them>(pos->state) & bit(king_square_of<Us>(pos))) != 0)
    return generate_evasions<Us>(pos, list, ~Bitboard{0});
  MoveEntry* end = generate_captures<Us>(pos, list, pieces_of<Them>(pos));
  return generate_quiet_moves<Us>(pos, end);
}

// The move the word stands for, with the castling, en-passant and promotion kinds that the
// generators use; 0 when the word cannot be a move. A fifth character other than a
// promotion letter is ignored; longer words are malformed.
Move encode_move_word(const Position* pos, const char* word, size_t length) {
  if (length < 4 || length > 5 || !is_file_letter(word[0]) || !is_rank_digit(word[1]) ||
      !is_file_letter(word[2]) || !is_rank_digit(word[3]))
    return 0;
  int from = make_square(word[0] - 'a', word[1] - '1');
  int to = make_square(word[2] - 'a', word[3] - '1');
  int kind = MOVE_NORMAL;
  PieceCode mover = piece_kind(pos->board[from]);
  if (chess960_enabled) {
    // The king takes its own castling rook; inside the engine the move goes to g1 or c1.
    const PieceCode own_rook = is_black_piece(pos->board[from]) ? BLACK_ROOK : WHITE_ROOK;
    if (mover == WHITE_KING && pos->board[to] == own_rook && rank_of(from) == rank_of(to)) {
      const int index = (is_black_piece(own_rook) ? 2 : 0) + (file_of(to) < file_of(from) ? 1 : 0);
      if (pos->castling_rules.rook_from[index] != to) return 0;
      to = CASTLE_KING_TO[index];
      kind = MOVE_CASTLE;
    }
  } else if (mover == WHITE_KING && (to - from == 2 || from - to == 2)) {
    kind = MOVE_CASTLE;
  }
  if (to != 0 && to == pos->state->ep_square && mover == WHITE_PAWN) kind = MOVE_EN_PASSANT;
  if (length == 5) {
    for (int i = 0; i < 4; ++i)
      if (word[4] == PROMOTION_LETTERS[i]) kind = MOVE_PROMO_KNIGHT + i;
  }
  return make_move_code(from, to, kind);
}

// The move of the word if it is one of the generated moves and does not leave the mover's
// king in check, else 0: a GUI sends legal moves, and a position with the side to move able
// to take the king would be corrupt for the search.
template <Color Us>
Move legal_move_of_word(Position* pos, const char* word, size_t length) {
  compute_attack_info(pos);
  MoveEntry list[MOVE_LIST_SIZE];
  MoveEntry* end = generate_candidates<Us>(pos, list);
  Move code = encode_move_word(pos, word, length);
  Move found = 0;
  if (code != 0) {
    for (MoveEntry* e = list; e < end; ++e) {
      if ((*e & MOVE_MASK) == code) {
        found = code;
        break;
      }
    }
  }
  if (found == 0) return 0;
  make_move_silent(pos, found);
  compute_attack_info(pos);
  const bool legal = king_checkers_of<Us>(pos->state) == 0;
  unmake_move<Us>(pos, found);
  return legal ? found : 0;
}

// Plays the move of the word; a word that is no legal move ends the process.
template <Color Us>
void play_move_word(Position* pos, const char* word, size_t length) {
  Move m = legal_move_of_word<Us>(pos, word, length);
  if (m == 0) fatal_error("moves? %s\n", word);
  make_move_silent(pos, m);
  compute_attack_info(pos);
}

}  // namespace

char* move_to_text(Move m, char* buffer) {
  if (m == 0) {
    std::strcpy(buffer, "NULL");
    return buffer;
  }
  int from = move_from(m);
  int to = move_to(m);
  int kind = move_kind(m);
  // Chess960 writes castling as the king taking its own rook; the rooks are the game's.
  if (kind == MOVE_CASTLE && chess960_enabled) {
    const int index = castling_index_of(to);
    if (index >= 0) to = root_position.castling_rules.rook_from[index];
  }
  buffer[0] = static_cast<char>('a' + file_of(from));
  buffer[1] = static_cast<char>('1' + rank_of(from));
  buffer[2] = static_cast<char>('a' + file_of(to));
  buffer[3] = static_cast<char>('1' + rank_of(to));
  int length = 4;
  if (kind >= MOVE_PROMO_KNIGHT) buffer[length++] = PROMOTION_LETTERS[kind - MOVE_PROMO_KNIGHT];
  buffer[length] = 0;
  return buffer;
}

Move read_legal_move(Position* pos, const char* word, size_t length) {
  return pos->side_to_move == WHITE ? legal_move_of_word<WHITE>(pos, word, length)
                                    : legal_move_of_word<BLACK>(pos, word, length);
}

void apply_move_list(Position* pos, const char* text) {
  char word[MOVE_WORD_SIZE];
  for (;;) {
    while (*text == ' ') ++text;
    if (*text == 0) return;
    size_t length = std::strcspn(text, " ");
    size_t kept = length < MOVE_WORD_SIZE - 1 ? length : MOVE_WORD_SIZE - 1;
    std::memcpy(word, text, kept);
    word[kept] = 0;
    if (pos->side_to_move == WHITE)
      play_move_word<WHITE>(pos, word, length);
    else
      play_move_word<BLACK>(pos, word, length);
    if (pos->state - pos->state_stack >= GAME_STACK_LIMIT) compact_game_history(pos);
    text += length;
  }
}

void make_move_silent(Position* pos, Move m) {
  pos->nodes.store(pos->nodes.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  // A printed variation may run far past what the search reached: it is no selective depth.
  const uint8_t deepest = pos->deepest_height.load(std::memory_order_relaxed);
  if (pos->side_to_move == WHITE) {
    if ((poll_counter & INPUT_POLL_MASK) != 0) --poll_counter;
    make_move_white(pos, m);
  } else {
    make_move_black(pos, m);
  }
  pos->deepest_height.store(deepest, std::memory_order_relaxed);
}

void compact_game_history(Position* pos) {
  int64_t current = pos->state - pos->state_stack;
  // The positions since the last capture, pawn move or castling, and the one before them.
  int64_t kept_below = int64_t{pos->state->rule50} + 1;
  if (kept_below > current) return;  // nothing older than the window
  int64_t first = current - kept_below;
  std::memmove(static_cast<void*>(pos->state_stack), pos->state_stack + first,
               static_cast<size_t>(kept_below + 1) * sizeof(PlyState));
  pos->state = pos->state_stack + kept_below;
  int64_t first_key = pos->key_count - kept_below;
  if (first_key > 0) {
    std::memmove(pos->key_history, pos->key_history + first_key,
                 static_cast<size_t>(kept_below + 1) * sizeof(uint64_t));
    pos->key_count = kept_below;
  }
}

}  // namespace tarvelo
