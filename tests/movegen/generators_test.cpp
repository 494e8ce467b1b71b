// Keys, marks and order of the capture, quiet, gain and evasion lists. Every case is written
// for White to move and runs again on the colour-mirrored position with Black to move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/types.h"
#include "eval/attack_info.h"
#include "eval/gain.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "search/history.h"
#include "support/fresh_state.h"
#include "support/mirror.h"
#include "support/positions.h"

namespace tarvelo::test {
namespace {

constexpr Bitboard ALL_SQUARES = ~Bitboard{0};

// An entry as text: move, promotion letter, "ep" or "oo" for the special kinds, the key half
// in hex and "+" for MOVE_FLAG. "c3e2:0500+" is a knight interposing on e2.
std::string entry_text(MoveEntry e) {
  // Indexed by the move kind: 1 is castling, 3 en passant and 4 to 7 the promotions to knight,
  // bishop, rook and queen. Kinds 0 and 2 print nothing extra.
  static const char* const suffix[8] = {"", "oo", "", "ep", "n", "b", "r", "q"};
  const int from = move_from(e), to = move_to(e);
  char buffer[32];
  // The upper 16 bits of an entry are its sort key, so an entry of 0xD8000000 plus the move prints
  // as ":D800".
  std::snprintf(buffer, sizeof buffer, "%c%c%c%c%s:%04X%s", 'a' + file_of(from),
                '1' + rank_of(from), 'a' + file_of(to), '1' + rank_of(to), suffix[move_kind(e)],
                e >> 16, (e & MOVE_FLAG) ? "+" : "");
  return buffer;
}

// Only the first four characters name squares; kind, key and mark are the same for both colours.
// "c3e2:0500+" becomes "c6e7:0500+".
std::string mirror_entry_text(const std::string& text) {
  return mirror_move_text(text.substr(0, 4)) + text.substr(4);
}

// A position set up from a FEN with its attack pass run, as the searches call the
// generators; the FEN and the expected texts are mirrored for the Black run.
struct Generated : AttackedPosition {
  Generated(const std::string& fen, bool mirrored)
      : AttackedPosition(mirrored ? mirror_fen(fen) : fen) {}
  bool white() const { return get()->side_to_move == WHITE; }
};

// `end` points at the terminating zero entry, which is checked but not turned into text.
std::vector<std::string> texts_of(const MoveEntry* list, const MoveEntry* end) {
  EXPECT_EQ(*end, 0u) << "list not terminated";
  std::vector<std::string> out;
  for (const MoveEntry* e = list; e < end; ++e) out.push_back(entry_text(*e));
  return out;
}

// Expected texts for the run: mirrored for Black, and compared as sorted lists there when the
// mirror changes the square order that the generators follow.
void expect_list(std::vector<std::string> got, std::vector<std::string> want, bool mirrored,
                 bool order_survives_mirror, const char* name) {
  // The White run always compares the exact order; only a mirrored run may fall back to sorted
  // lists.
  if (mirrored) {
    for (std::string& t : want) t = mirror_entry_text(t);
    if (!order_survives_mirror) {
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
    }
  }
  EXPECT_EQ(got, want) << name << (mirrored ? " (mirrored, Black to move)" : "");
}

struct ListCase {
  const char* name;
  const char* fen;
  Bitboard targets;  // ALL_SQUARES: every enemy piece (captures) or every square (evasions)
  std::vector<std::string> want;
  // The mirror keeps files and flips ranks. A White king on e1 yields d1, f1, d2, f2, but the
  // mirrored king on e8 meets rank 7 before rank 8, so such a list cannot keep its order and has
  // to be false here.
  bool order_survives_mirror;
};

TEST(Captures, KeysAndOrder) {
  // The key of an ordinary capture is the upper half of its capture_order value: "f4e5:D020" is
  // pawn takes queen, 0xD0200000 in the table of the CaptureOrder test. The generator does not
  // sort by it, as the case with all the pieces shows: it goes from piece to piece, and B710 comes
  // before C720.
  const std::vector<ListCase> cases = {
      {"en passant from both sides, h-side first", "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1",
       ALL_SQUARES, {"f5e6ep:B010", "d5e6ep:B010"}, true},
      {"en passant does not depend on targets", "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1", 0,
       {"f5e6ep:B010", "d5e6ep:B010"}, true},
      {"queen and checking knight promotion", "8/1P6/2k5/8/8/8/8/4K3 w - - 0 1", ALL_SQUARES,
       {"b7b8q:D800", "b7b8n:C200"}, true},
      {"knight promotion without check is not a capture-list move",
       "8/1P6/4k3/8/8/8/8/4K3 w - - 0 1", ALL_SQUARES, {"b7b8q:D800"}, true},
      {"push promotion before capture promotion", "6r1/7P/8/8/8/8/8/k3K3 w - - 0 1",
       ALL_SQUARES, {"h7h8q:D800", "h7g8q:F020"}, true},
      {"checking knight capture-promotion", "5r2/6P1/6k1/8/8/8/8/4K3 w - - 0 1", ALL_SQUARES,
       {"g7g8q:D800", "g7f8q:F020", "g7f8n:E220"}, true},
      {"pawns, knights, bishops, queens, king in turn",
       "4k3/8/8/2r1q3/NP1B1P2/2n5/3Qp3/4K3 w - - 0 1", ALL_SQUARES,
       {"f4e5:D020", "b4c5:C820", "a4c3:B710", "a4c5:C720", "d4c3:B610", "d4c5:C620",
        "d4e5:CE20", "d2e2:AC00", "d2c3:B400", "e1e2:AB00"},
       false},
      {"ordinary capture then promotion", "4k3/1P6/8/3p4/8/4N3/8/4K3 w - - 0 1", ALL_SQUARES,
       {"e3d5:AF00", "b7b8q:D800"}, true},
      {"no ordinary capture outside targets, promotion kept",
       "4k3/1P6/8/3p4/8/4N3/8/4K3 w - - 0 1", 0, {"b7b8q:D800"}, true},
  };
  for (const ListCase& c : cases) {
    for (bool mirrored : {false, true}) {
      Generated g(c.fen, mirrored);
      // The buffer is shared by all runs; texts_of copies the entries out as strings before the
      // next run overwrites them.
      static MoveEntry list[MOVE_LIST_SIZE];
      Position* pos = g.get();
      Bitboard targets = c.targets;
      // The marker becomes the set of enemy pieces, whose colour depends on the run. A zero stays
      // zero, which shows that en passant and promotions are generated whatever the targets are.
      if (targets == ALL_SQUARES) targets = pos->bitboards[g.white() ? BLACK_PIECES : WHITE_PIECES];
      MoveEntry* end = g.white() ? generate_captures_white(pos, list, targets)
                                 : generate_captures_black(pos, list, targets);
      expect_list(texts_of(list, end), c.want, mirrored, c.order_survives_mirror, c.name);
    }
  }
}

TEST(CaptureOrder, KeyBytesAndFlags) {
  // Rows pawn, knight, light bishop, rook, queen, king; columns pawn .. queen victims.
  const PieceCode attackers[6] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_LIGHT_BISHOP,
                                  WHITE_ROOK, WHITE_QUEEN,  WHITE_KING};
  const PieceCode victims[5] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_DARK_BISHOP, BLACK_ROOK,
                                BLACK_QUEEN};
  // The top byte rises by 8 with each victim column and falls by 1 with each attacker row. The
  // weakest entry of one column therefore still beats the best of the column before: king takes
  // queen is CB, pawn takes rook C8. The next byte is 20 when the victim outranks the attacker, 10
  // when they are equal, with knight and bishop counted as equals, and 00 otherwise.
  const uint32_t want[6][5] = {
      {0xB0100000, 0xB8200000, 0xC0200000, 0xC8200000, 0xD0200000},
      {0xAF000000, 0xB7100000, 0xBF100000, 0xC7200000, 0xCF200000},
      {0xAE000000, 0xB6100000, 0xBE100000, 0xC6200000, 0xCE200000},
      {0xAD000000, 0xB5000000, 0xBD000000, 0xC5100000, 0xCD200000},
      {0xAC000000, 0xB4000000, 0xBC000000, 0xC4000000, 0xCC100000},
      {0xAB000000, 0xB3000000, 0xBB000000, 0xC3000000, 0xCB000000},
  };
  for (int a = 0; a < 6; ++a) {
    for (int v = 0; v < 5; ++v) {
      EXPECT_EQ(capture_order[attackers[a]][victims[v]], want[a][v]) << a << "," << v;
      // Black's codes are White's plus 8, so swapping colours adds 8 to the attacker and takes 8
      // from the victim.
      EXPECT_EQ(capture_order[attackers[a] + 8][victims[v] - 8], want[a][v]) << "Black " << a;
    }
    // A king as victim and a piece of the attacker's own colour both give zero, so neither can be
    // mistaken for a capture with a key.
    EXPECT_EQ(capture_order[attackers[a]][BLACK_KING], 0u);
    EXPECT_EQ(capture_order[attackers[a]][attackers[a]], 0u) << "own piece";
  }
  // The two bishop codes of a side are ranked alike: dark takes light has the same value as light
  // takes dark above.
  EXPECT_EQ(capture_order[WHITE_DARK_BISHOP][BLACK_LIGHT_BISHOP], 0xBE100000u);
  // Values for a move to an empty square, by White's piece code. They are the keys the evasion
  // lists show: 0x05008000 is the "0500+" of a knight stepping between, with 0x8000 as the mark.
  // The king's 0x07000000 has no mark, which is why king moves read "0700" without a plus.
  const uint32_t empty_column[8] = {0,          0x06008000, 0x05008000, 0x07000000,
                                    0x04008000, 0x04008000, 0x03008000, 0x02008000};
  for (PieceCode p = WHITE_PAWN; p <= WHITE_QUEEN; ++p) {
    EXPECT_EQ(capture_order[p][EMPTY], empty_column[p]) << int(p);
    EXPECT_EQ(capture_order[p + 8][EMPTY], empty_column[p]) << int(p);
  }
}

std::vector<std::string> quiet_texts(Generated& g) {
  static MoveEntry list[MOVE_LIST_SIZE];
  MoveEntry* end = g.white() ? generate_quiet_moves_white(g.get(), list)
                             : generate_quiet_moves_black(g.get(), list);
  return texts_of(list, end);
}

// Every key here is 0800, the value the history cells hold when no test has changed them. A test
// that writes to the table has to put the old value back, or this one and others fail. Each pawn's
// double push comes before its single one.
TEST(QuietMoves, StartPositionPushesThenKnights) {
  std::vector<std::string> want;
  for (char f = 'a'; f <= 'h'; ++f) {
    want.push_back(std::string{f, '2', f, '4'} + ":0800");
    want.push_back(std::string{f, '2', f, '3'} + ":0800");
  }
  for (const char* m : {"b1a3", "b1c3", "g1f3", "g1h3"}) want.push_back(std::string(m) + ":0800");
  for (bool mirrored : {false, true}) {
    Generated g(START_FEN, mirrored);
    expect_list(quiet_texts(g), want, mirrored, true, "start position");
  }
}

TEST(QuietMoves, KeyIsTheMoversHistoryOnItsDestination) {
  for (bool mirrored : {false, true}) {
    Generated g("4k3/8/8/8/8/8/8/4KB2 w - - 0 1", mirrored);
    const int thread = 3;
    // History is kept per thread, piece and destination. Choosing a row through thread_index shows
    // that the generator reads the row of the position's own thread.
    g->thread_index = thread;
    const int to = mirrored ? mirror_square(D3) : D3;
    const PieceCode bishop = g->board[mirrored ? mirror_square(F1) : F1];
    uint16_t& h = history_table[thread][bishop][to];
    const uint16_t saved = h;
    h = 0x1234;
    const std::vector<std::string> got = quiet_texts(g);
    // Restored before the expectation, so a failure here does not leak the value into other tests.
    // The 16-bit value is used unchanged as the key: 0x1234 prints as "f1d3:1234".
    h = saved;
    const std::string want = mirrored ? "f8d6:1234" : "f1d3:1234";
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
  }
}

struct CastlingCase {
  const char* name;
  const char* fen;
  std::vector<std::string> want;
};

// The king's start, crossing and target squares must not be attacked, while the rook's path must
// only be empty. With a knight on a3 hitting b1 both castlings remain, but a knight standing on b1
// removes the long one. Short castling is listed before long.
TEST(QuietMoves, CastlingNeedsOnlyTheKingsPathSafe) {
  const std::vector<CastlingCase> cases = {
      {"b1 attacked", "4k3/8/8/8/8/n7/8/R3K2R w KQ - 0 1", {"e1g1oo:0800", "e1c1oo:0800"}},
      {"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1oo:0800"}},
      {"f1 attacked", "4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1oo:0800"}},
      {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {"e1g1oo:0800"}},
      {"g1 occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", {"e1c1oo:0800"}},
      {"long right only", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", {"e1c1oo:0800"}},
  };
  for (const CastlingCase& c : cases) {
    for (bool mirrored : {false, true}) {
      Generated g(c.fen, mirrored);
      std::vector<std::string> got = quiet_texts(g);
      std::vector<std::string> castles;
      for (const std::string& t : got)
        if (t.find("oo") != std::string::npos) castles.push_back(t);
      expect_list(castles, c.want, mirrored, true, c.name);
      // Castling comes first.
      if (!castles.empty()) {
        // Only the first entry is compared; together with the filtered list it shows that castling
        // leads the quiet moves.
        EXPECT_EQ(got.front(), castles.front()) << c.name;
      }
    }
  }
}

struct FlagCase {
  const char* fen;
  const char* move;
  bool checks;
};

// The mark means that the moved piece itself attacks the king from its new square. On d4 a bishop
// may uncover the rook's file, yet d4e3 stays unmarked, while d4f6 hits d8 directly and is marked.
TEST(QuietMoves, DirectCheckMark) {
  const FlagCase cases[] = {
      {"3k4/8/8/8/8/8/8/R3K3 w - - 0 1", "a1d1", true},   // open file to the king
      {"3k4/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},   // along the king's rank
      {"3k4/8/8/8/8/8/8/R3K3 w - - 0 1", "a1b1", false},
      {"3k4/8/8/8/8/8/8/R3K3 w - - 0 1", "e1d2", false},  // the king never checks
      {"3k4/8/8/8/3B4/8/8/3RK3 w - - 0 1", "d4e3", false},  // uncovers the rook: not direct
      {"3k4/8/8/8/3B4/8/8/3RK3 w - - 0 1", "d4f6", true},
      {"3k4/8/8/8/3B4/8/8/3RK3 w - - 0 1", "d1d2", false},  // the file is blocked at d4
      {"8/8/3k4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", true},
      {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "e2e4", true},   // double push checks
      {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "e2e3", false},
      {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6", true},
      {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4c5", false},
      {LONE_QUEEN_FEN, "a1a4", true},   // queen on the king's diagonal
      {LONE_QUEEN_FEN, "a1e5", true},   // queen on the king's file
      {LONE_QUEEN_FEN, "a1b1", false},
  };
  for (const FlagCase& c : cases) {
    for (bool mirrored : {false, true}) {
      Generated g(c.fen, mirrored);
      const std::string move = mirrored ? mirror_move_text(c.move) : c.move;
      // Counting the matches keeps the test from passing when the move is missing from the list,
      // since the loop would then compare nothing.
      int found = 0;
      for (const std::string& t : quiet_texts(g)) {
        if (t.compare(0, 4, move) != 0) continue;
        ++found;
        EXPECT_EQ(t.back() == '+', c.checks) << c.fen << " " << t;
      }
      EXPECT_EQ(found, 1) << c.fen << " " << move;
    }
  }
}

TEST(QuietMoves, UnderPromotionsComeLastWithoutTheCheckingKnight) {
  // A knight on e8 would check the king on d6, so e7e8n belongs to the capture list and is absent
  // here. Knights on d8 and f8 do not check, so those promotions stay in this list although they
  // capture a rook. Queen promotions are not among the quiet moves either.
  const std::vector<std::string> want = {"e7e8r:0800", "e7e8b:0800", "e7d8n:0800",
                                         "e7d8r:0800", "e7d8b:0800", "e7f8n:0800",
                                         "e7f8r:0800", "e7f8b:0800"};
  for (bool mirrored : {false, true}) {
    Generated g("3r1r2/4P3/3k4/8/8/8/8/4K3 w - - 0 1", mirrored);
    std::vector<std::string> got = quiet_texts(g);
    // Has to hold before the erase below, which would otherwise step back past the start of the
    // vector.
    ASSERT_GE(got.size(), want.size());
    got.erase(got.begin(), got.end() - static_cast<long>(want.size()));
    expect_list(got, want, mirrored, true, "under-promotions");
  }
}

struct GainSetting {
  const char* move;  // of the piece standing on its origin, whose row holds the gain
  int16_t gain;
};

struct GainCase {
  const char* name;
  const char* fen;
  // The lowest gain still listed: with -3 the move of gain -3 stays, with -2 it drops out.
  int threshold;
  std::vector<std::string> want;
};

// The gain is stored as the 16-bit key and the list is sorted as unsigned numbers, so negative
// gains land on top: -3 becomes FFFD and stands before 40, which is 0028. In the first two cases
// the lone king on a1 has just three moves, and all of them get a gain here.
TEST(GainMoves, FilteredByThresholdAndSortedAsUnsignedEntries) {
  const std::vector<GainSetting> gains = {
      {"a1a2", 5}, {"a1b1", -3}, {"a1b2", 40}, {"c1d2", 7}, {"e2e4", 6},
  };
  const std::vector<GainCase> cases = {
      {"negative gains first", "7k/8/8/8/8/8/8/K7 w - - 0 1", -3,
       {"a1b1:FFFD", "a1b2:0028", "a1a2:0005"}},
      {"below the threshold left out", "7k/8/8/8/8/8/8/K7 w - - 0 1", -2,
       {"a1b2:0028", "a1a2:0005"}},
      {"each piece reads its own row", "7k/8/8/8/8/8/4P3/K1B5 w - - 0 1", 1,
       {"a1b2:0028", "c1d2:0007", "e2e4:0006", "a1a2:0005"}},
  };
  const int thread = 2;
  for (const GainCase& c : cases) {
    for (bool mirrored : {false, true}) {
      Generated g(c.fen, mirrored);
      g->thread_index = thread;
      std::vector<int16_t*> cells;
      std::vector<int16_t> saved;
      // All five gains are set in every case. Where the origin square is empty the value goes to
      // the row of the empty code, and no move of the position starts there.
      for (const GainSetting& s : gains) {
        const std::string text = mirrored ? mirror_move_text(s.move) : s.move;
        const int from = square_from_text(text.c_str());
        const int to = square_from_text(text.c_str() + 2);
        // One row per thread and piece, indexed by origin and destination packed into 12 bits, six
        // for each square.
        int16_t* cell = &gain_table[thread][g->board[from]][from << 6 | to];
        cells.push_back(cell);
        saved.push_back(*cell);
        *cell = s.gain;
      }
      static MoveEntry list[MOVE_LIST_SIZE];
      MoveEntry* end = g.white() ? generate_gain_moves_white(g.get(), list, c.threshold)
                                 : generate_gain_moves_black(g.get(), list, c.threshold);
      // The list is already built, so the cells can be restored before anything is compared.
      for (size_t i = 0; i < cells.size(); ++i) *cells[i] = saved[i];
      expect_list(texts_of(list, end), c.want, mirrored, true, c.name);
    }
  }
}

TEST(Evasions, KeysOrderAndTargets) {
  // Limits the first position to three squares: the king may go only to d1, pieces may step in
  // only on e2, and e8 allows the capture of the checking rook. The interpositions on e4 and e6
  // disappear.
  const Bitboard d1_e2_e8 = bit(D1) | bit(E2) | bit(E8);
  // Keys without a capture rank the piece that moves, from 07 for the king down to 02 for the
  // queen. Captures keep their capture_order key, as in "b5e8:C620" for bishop takes rook. A queen
  // promotion that blocks carries the pawn's 0600 and mark, while under-promotions get 0000 even
  // when they capture.
  const std::vector<ListCase> cases = {
      {"rook check: king off the file, interpositions, capture",
       "4r2k/8/R7/1B6/Q7/2N5/8/4K3 w - - 0 1", ALL_SQUARES,
       {"e1d1:0700", "e1f1:0700", "e1d2:0700", "e1f2:0700", "c3e2:0500+", "c3e4:0500+",
        "b5e2:0400+", "b5e8:C620", "a6e6:0300+", "a4e4:0200+"},
       false},
      {"targets restrict king moves too", "4r2k/8/R7/1B6/Q7/2N5/8/4K3 w - - 0 1", d1_e2_e8,
       {"e1d1:0700", "c3e2:0500+", "b5e2:0400+", "b5e8:C620"}, false},
      {"pawn pushes block, single before double", "7k/8/8/8/K6r/2P5/1P1P4/8 w - - 0 1",
       ALL_SQUARES,
       {"a4a3:0700", "a4b3:0700", "a4a5:0700", "a4b5:0700", "c3c4:0600+", "b2b4:0600+",
        "d2d4:0600+"},
       false},
      {"promotions capture and block", "K6r/4P1P1/8/8/8/8/8/7k w - - 0 1", ALL_SQUARES,
       {"a8a7:0700", "a8b7:0700", "g7h8q:E820", "g7h8n:0000", "g7h8r:0000", "g7h8b:0000",
        "e7e8q:0600+", "e7e8n:0000", "e7e8r:0000", "e7e8b:0000", "g7g8q:0600+", "g7g8n:0000",
        "g7g8r:0000", "g7g8b:0000"},
       true},
      {"double check: king moves only", "4r2k/8/8/8/8/3n4/8/1B2K3 w - - 0 1", ALL_SQUARES,
       {"e1d1:0700", "e1f1:0700", "e1d2:0700"}, false},
      {"pawn checker leaves the square behind the king open", "7k/8/8/5p2/4K3/8/8/8 w - - 0 1",
       ALL_SQUARES,
       {"e4d3:0700", "e4e3:0700", "e4f3:0700", "e4d4:0700", "e4f4:0700", "e4d5:0700",
        "e4e5:0700", "e4f5:AB00"},
       false},
      {"bishop checker closes it", "7k/8/8/5b2/4K3/8/8/8 w - - 0 1", ALL_SQUARES,
       {"e4e3:0700", "e4f3:0700", "e4d4:0700", "e4f4:0700", "e4d5:0700", "e4e5:0700",
        "e4f5:BB00"},
       false},
      {"second checker a pawn: no further restriction", "7k/8/8/5p2/r3K3/8/8/8 w - - 0 1",
       ALL_SQUARES,
       {"e4d3:0700", "e4e3:0700", "e4f3:0700", "e4d5:0700", "e4e5:0700", "e4f5:AB00"}, false},
      {"en passant of the checking pawn, a-side first", "7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 2",
       ALL_SQUARES,
       {"e4d3:0700", "e4e3:0700", "e4f3:0700", "e4d4:0700", "e4f4:0700", "e4d5:AB00",
        "e4f5:0700", "c5d6ep:B010", "e5d6ep:B010"},
       false},
      {"en passant order kept under targets", "7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 2", bit(D5),
       {"e4d5:AB00", "c5d6ep:B010", "e5d6ep:B010"}, true},
      {"no en passant into a slider's line", "8/8/r6K/3pP3/8/8/8/k7 w - d6 0 2", ALL_SQUARES,
       {"h6g5:0700", "h6h5:0700", "h6g7:0700", "h6h7:0700", "e5e6:0600+"}, false},
  };
  for (const ListCase& c : cases) {
    for (bool mirrored : {false, true}) {
      Generated g(c.fen, mirrored);
      static MoveEntry list[MOVE_LIST_SIZE];
      Bitboard targets = c.targets;
      // Reversing the bytes swaps rank 1 with 8, 2 with 7 and so on while files stay, the same
      // flip that mirror_fen applies to the board: d1, e2 and e8 become d8, e7 and e1.
      if (mirrored && targets != ALL_SQUARES) targets = __builtin_bswap64(targets);
      MoveEntry* end = g.white() ? generate_evasions_white(g.get(), list, targets)
                                 : generate_evasions_black(g.get(), list, targets);
      expect_list(texts_of(list, end), c.want, mirrored, c.order_survives_mirror, c.name);
    }
  }
}

}  // namespace
}  // namespace tarvelo::test
