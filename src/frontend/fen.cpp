#include "frontend/fen.h"

#include <cstring>

#include "board/castling.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "eval/evaluate.h"
#include "eval/gain.h"
#include "eval/material.h"
#include "eval/psq.h"
#include "frontend/notation.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"

namespace tarvelo {

namespace {

// Records of the PlyState stack that a fresh set-up clears.

// One blank-delimited word of a command line. Longer words are cut to fit; `length` is the
// length of the whole word, so the caller can advance over it and tell that it was cut.
constexpr size_t WORD_SIZE = 1024;
struct Word {
  char text[WORD_SIZE];
  size_t length;
  bool cut() const { return length >= WORD_SIZE; }
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the word that starts at `*text` after any blanks, then moves `*text` on by the
// word's length plus one separator, as a single-blank field layout requires. The pointer
// never moves beyond the end of the text, so a missing field reads as an empty word.
void read_field(const char** text, Word* word) {
  const char* start = *text;
  const char* p = start;
  while (is_blank(*p)) ++p;
  size_t n = 0;
  while (p[n] != '\0' && !is_blank(p[n])) {
    if (n < WORD_SIZE - 1) word->text[n] = p[n];
    ++n;
  }
  word->length = n;
  word->text[n < WORD_SIZE - 1 ? n : WORD_SIZE - 1] = '\0';
  size_t available = std::strlen(start);
  size_t advance = n + 1;
  *text = start + (advance < available ? advance : available);
}

struct CastlingText {
  const char* text;
  uint8_t rights;
};
constexpr CastlingText CASTLING_TEXTS[16] = {
    {"KQkq", 15}, {"Qkq", 14}, {"Kkq", 13}, {"kq", 12}, {"KQq", 11}, {"Qq", 10},
    {"Kq", 9},    {"q", 8},    {"KQk", 7},  {"Qk", 6},  {"Kk", 5},   {"k", 4},
    {"KQ", 3},    {"Q", 2},    {"K", 1},    {"-", 0},
};

// The Chess960 castling field: "-", or letters in any order, each right at most once: a file
// letter names the rook on that file (upper case White's, lower case Black's: Shredder-FEN
// "HAha"), and K, Q, k, q name the outermost rook on that side of the king (X-FEN). A right
// needs its king on the back rank and a rook of its colour on that rank on that side of the
// king. Fills the rights, the kings' squares (E1/E8 for a king off its back rank) and the
// rooks of the rights; false when the field is no such text.
bool read_chess960_castling(const Position* pos, const char* text, uint8_t* rights, int kings[2],
                            int rooks[4]) {
  const PieceCode* board = pos->board;
  kings[0] = E1;
  kings[1] = E8;
  rooks[0] = H1;
  rooks[1] = A1;
  rooks[2] = H8;
  rooks[3] = A8;
  bool king_home[2] = {false, false};
  for (int colour = 0; colour < 2; ++colour) {
    const int rank = colour == 0 ? 0 : 7;
    for (int file = 0; file < 8; ++file) {
      if (board[make_square(file, rank)] == (colour == 0 ? WHITE_KING : BLACK_KING)) {
        kings[colour] = make_square(file, rank);
        king_home[colour] = true;
      }
    }
  }
  *rights = 0;
  if (std::strcmp(text, "-") == 0) return true;
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    const int colour = *c >= 'A' && *c <= 'Z' ? 0 : 1;
    const int rank = colour == 0 ? 0 : 7;
    const PieceCode rook = colour == 0 ? WHITE_ROOK : BLACK_ROOK;
    const int king_file = file_of(kings[colour]);
    const char letter = static_cast<char>(*c | 0x20);
    int rook_file = -1;
    if (letter == 'k') {
      for (int f = 7; f > king_file && rook_file < 0; --f)
        if (board[make_square(f, rank)] == rook) rook_file = f;
    } else if (letter == 'q') {
      for (int f = 0; f < king_file && rook_file < 0; ++f)
        if (board[make_square(f, rank)] == rook) rook_file = f;
    } else if (letter >= 'a' && letter <= 'h') {
      if (board[make_square(letter - 'a', rank)] == rook) rook_file = letter - 'a';
    } else {
      return false;
    }
    if (!king_home[colour] || rook_file < 0 || rook_file == king_file) return false;
    const int index = 2 * colour + (rook_file < king_file ? 1 : 0);
    if ((*rights >> index) & 1) return false;
    *rights = static_cast<uint8_t>(*rights | (1 << index));
    rooks[index] = make_square(rook_file, rank);
  }
  return true;
}

// The piece code of a placement letter on a square; EMPTY for a letter that is no piece.
PieceCode piece_of_letter(char c, int sq) {
  PieceCode white;
  switch (c | 0x20) {
    case 'p': white = WHITE_PAWN; break;
    case 'n': white = WHITE_KNIGHT; break;
    case 'k': white = WHITE_KING; break;
    case 'b': white = is_dark_square(sq) ? WHITE_DARK_BISHOP : WHITE_LIGHT_BISHOP; break;
    case 'r': white = WHITE_ROOK; break;
    case 'q': white = WHITE_QUEEN; break;
    default: return EMPTY;
  }
  return c >= 'a' ? static_cast<PieceCode>(white + 8) : white;
}

bool is_piece_letter(char c) {
  return std::strchr("PNKBRQpnkbrq", c) != nullptr && c != '\0';
}

// Leading decimal digits, with an optional sign, as a count that wraps to 8 bits.
uint8_t leading_number(const char* s) {
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  uint32_t value = 0;
  while (*s >= '0' && *s <= '9') value = value * 10 + static_cast<uint32_t>(*s++ - '0');
  return static_cast<uint8_t>(negative ? 0u - value : value);
}

// Whether a pawn of the side to move could capture en passant onto `sq`. The square must also
// be one a double push has just passed: on the sixth rank with White to move (the third with
// Black), empty, with the enemy pawn in front of it. Otherwise the capture would take a pawn
// that is not there, or land on an occupied square, and corrupt the position.
bool ep_capture_possible(const Position* pos, int sq) {
  auto holds = [pos](int s, PieceCode p) { return s >= 0 && s < 64 && pos->board[s] == p; };
  int file = file_of(sq);
  if (pos->board[sq] != EMPTY) return false;
  if (pos->side_to_move == WHITE)
    return rank_of(sq) == 5 && holds(sq - 8, BLACK_PAWN) &&
           ((file != 0 && holds(sq - 9, WHITE_PAWN)) || (file != 7 && holds(sq - 7, WHITE_PAWN)));
  return rank_of(sq) == 2 && holds(sq + 8, WHITE_PAWN) &&
         ((file != 0 && holds(sq + 7, BLACK_PAWN)) || (file != 7 && holds(sq + 9, BLACK_PAWN)));
}

[[noreturn]] void position_error(const char* text) { fatal_error("errore posizionale: %s\n", text); }

int count_of(const Position* pos, PieceCode p) { return popcount(pos->bitboards[p]); }

}  // namespace

void handle_position_command(Position* pos, const char* text) {
  poll_counter = 0;
  const char* p = text;
  Word word;
  const char* after = p;
  read_field(&after, &word);
  if (std::strcmp(word.text, "startpos") == 0) {
    setup_from_fen(pos, START_FEN);
    p = after;
  } else if (std::strcmp(word.text, "fen") == 0) {
    p = setup_from_fen(pos, after);
  }
  if (*p != '\0') {
    after = p;
    read_field(&after, &word);
    if (std::strcmp(word.text, "moves") == 0) apply_move_list(pos, after);
  }
  pos->height = 0;
  if (new_game_pending) gain_table_clear();
}

const char* setup_from_fen(Position* pos, const char* text) {
  const char* p = text;
  Word word;

  read_field(&p, &word);
  parse_fen_board(pos, word.text);

  std::memset(pos->state_stack, 0, CLEARED_PLY_STATES * sizeof(PlyState));
  pos->state = pos->state_stack;
  pos->key_count = 0;
  PlyState* s = pos->state;

  read_field(&p, &word);
  if (word.cut() || (word.text[0] != 'w' && word.text[0] != 'b'))
    fen_error("FEN wb %s\n", word.text);
  pos->side_to_move = word.text[0] == 'w' ? WHITE : BLACK;

  read_field(&p, &word);
  bool known = false;
  if (chess960_enabled) {
    int kings[2], rooks[4];
    known = !word.cut() && read_chess960_castling(pos, word.text, &s->castling, kings, rooks);
    if (known) set_castling_rules(&pos->castling_rules, kings[0], kings[1], rooks);
  } else {
    set_standard_castling_rules(&pos->castling_rules);
    for (const CastlingText& c : CASTLING_TEXTS) {
      if (!word.cut() && std::strcmp(word.text, c.text) == 0) {
        s->castling = c.rights;
        known = true;
        break;
      }
    }
  }
  if (!known) fen_error("FEN oo %s\n", word.text);

  read_field(&p, &word);
  s->ep_square = 0;
  if (word.cut() || word.length == 0) fen_error("FEN ep %s\n", word.text);
  if (std::strcmp(word.text, "-") != 0) {
    int sq = (word.text[0] - 'a') + 8 * (word.text[1] - '1');
    if (sq < 0 || sq > 63) fen_error("FEN ep %s\n", word.text);
    if (sq != 0 && ep_capture_possible(pos, sq)) s->ep_square = static_cast<uint8_t>(sq);
  }

  // A missing half-move counter reads as 0; the full-move counter is not used.
  read_field(&p, &word);
  s->rule50 = leading_number(word.text);
  read_field(&p, &word);

  init_position(pos);
  return p;
}

void parse_fen_board(Position* pos, const char* word) {
  std::memset(pos->board, EMPTY, sizeof pos->board);
  int rank = 7;
  int file = 0;
  for (const char* c = word;; ++c) {
    if (file > 8) fen_error("FEN %s col: %d tra: %d\n", word, file, rank);
    if (*c == '\0') return;
    if (file == 8 && *c != '/') fen_error("FEN %s col: %d tra: %d pez: %d\n", word, 8, rank, *c);
    if (*c == '/') {
      --rank;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else if (is_piece_letter(*c)) {
      int sq = make_square(file, rank);
      pos->board[sq] = piece_of_letter(*c, sq);
      ++file;
    } else {
      fen_error("FEN %s col:%d tra:%d pez:%d\n", word, file, rank, *c);
    }
    if (rank < 0) fen_error("FEN %s col: %d tra: %d\n", word, file, rank);
    if (rank == 0 && file >= 8) return;
  }
}

void init_position(Position* pos) {
  position_valid = false;
  PlyState* s = pos->state;
  std::memset(pos->bitboards, 0, sizeof pos->bitboards);
  s->key = 0;
  s->pawn_key = 0;
  s->material = 0;
  s->psq = 0;

  uint64_t pawn_part = 0;
  for (int sq = 0; sq < 64; ++sq) {
    PieceCode p = pos->board[sq];
    if (p == EMPTY) continue;
    s->psq += psq_table[p][sq];
    s->key ^= zobrist[p][sq];
    if (piece_kind(p) == WHITE_PAWN) pawn_part ^= zobrist[p][sq];
    s->material += material_weight[p];
    pos->bitboards[p] |= bit(sq);
  }

  for (int p = 1; p <= 7; ++p) pos->bitboards[WHITE_PIECES] |= pos->bitboards[p];
  for (int p = 9; p <= 15; ++p) pos->bitboards[BLACK_PIECES] |= pos->bitboards[p];
  pos->occupied = 0;
  pos->occupied_files = 0;
  pos->occupied_diag_a8h1 = 0;
  pos->occupied_diag_a1h8 = 0;

  // Counts beyond the material table's radices make its index meaningless.
  if (!material_counts_fit(pos)) s->material |= MATERIAL_UNUSUAL;

  struct CountCheck {
    PieceCode piece;
    int limit;  // the check fails above this count
    const char* text;
  };
  static constexpr CountCheck COUNT_CHECKS[] = {
      {WHITE_QUEEN, 9, "donna bianca > 9"},         {BLACK_QUEEN, 9, "donna nera > 9"},
      {WHITE_ROOK, 10, "torre bianco > 10"},        {BLACK_ROOK, 10, "torre nero > 10"},
      {WHITE_LIGHT_BISHOP, 9, "chiaro bianco > 9"}, {BLACK_LIGHT_BISHOP, 9, "chiaro nero > 9"},
      {WHITE_DARK_BISHOP, 9, "scuro bianco > 9"},   {BLACK_DARK_BISHOP, 9, "scuro nero > 9"},
  };
  if (count_of(pos, WHITE_KING) != 1) position_error("re bianco != 1");
  if (count_of(pos, BLACK_KING) != 1) position_error("re nero != 1");
  for (const CountCheck& c : COUNT_CHECKS)
    if (count_of(pos, c.piece) > c.limit) position_error(c.text);
  if (count_of(pos, WHITE_LIGHT_BISHOP) + count_of(pos, WHITE_DARK_BISHOP) > 10)
    position_error("alfiere bianco > 10");
  if (count_of(pos, BLACK_LIGHT_BISHOP) + count_of(pos, BLACK_DARK_BISHOP) > 10)
    position_error("alfiere nero > 10");
  if (count_of(pos, WHITE_KNIGHT) > 10) position_error("cavallo bianco > 10");
  if (count_of(pos, BLACK_KNIGHT) > 10) position_error("cavallo nero > 10");
  if (count_of(pos, WHITE_PAWN) > 8) position_error("pedone bianco > 8");
  if (count_of(pos, BLACK_PAWN) > 8) position_error("pedone nero > 8");
  if (popcount(pos->bitboards[WHITE_PIECES]) > 16) position_error("pezzo bianco > 16");
  if (popcount(pos->bitboards[BLACK_PIECES]) > 16) position_error("pezzo nero > 16");
  if (((pos->bitboards[WHITE_PAWN] | pos->bitboards[BLACK_PAWN]) & (rank_mask[0] | rank_mask[7])) != 0)
    position_error("pedone traversa prima o ottava");

  Bitboard all = pos->bitboards[WHITE_PIECES] | pos->bitboards[BLACK_PIECES];
  for (Bitboard b = all; b != 0;) occupancy_add(pos, pop_lsb(b));
  pos->white_king_square = static_cast<uint8_t>(lsb(pos->bitboards[WHITE_KING]));
  pos->black_king_square = static_cast<uint8_t>(lsb(pos->bitboards[BLACK_KING]));

  // A right needs its king and rook still on their starting squares.
  const PieceCode* board = pos->board;
  const CastlingRules& rules = pos->castling_rules;
  uint8_t rights = s->castling;
  for (int i = 0; i < 4; ++i) {
    const PieceCode king = i < 2 ? WHITE_KING : BLACK_KING;
    const PieceCode rook = i < 2 ? WHITE_ROOK : BLACK_ROOK;
    if (((rights >> i) & 1) && !(board[rules.king_from[i]] == king && board[rules.rook_from[i]] == rook))
      position_error("arrocco illegale");
  }

  s->key ^= castle_keys[rights];
  if (s->ep_square != 0) s->key ^= ep_keys[file_of(s->ep_square)];
  s->pawn_key = castle_keys[rights] ^ zobrist[WHITE_KING][pos->white_king_square] ^
                zobrist[BLACK_KING][pos->black_king_square] ^ pawn_part ^ PAWN_KEY_BASE;
  if (pos->side_to_move == WHITE) s->key ^= side_key;
  pos->key_history[pos->key_count] = s->key;

  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);

  // The side to move must not be able to take the enemy king.
  if (pos->side_to_move == WHITE && (s->white_attacks & bit(pos->black_king_square)) != 0)
    position_error("bianco cattura re");
  if (pos->side_to_move == BLACK && (s->black_attacks & bit(pos->white_king_square)) != 0)
    position_error("nero catture re");

  position_valid = true;
}

}  // namespace tarvelo
