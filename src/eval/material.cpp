/*
 * Precomputes a material verdict for each combination of piece counts the index can encode, so
 * that evaluate needs one lookup. Each index is split into digits, the digits become two
 * SideCounts, and from these come a balance blended by phase and cut by winning chances, a scale
 * for the whole score, and flags naming special endings. Positions whose counts do not fit the
 * index take the fallback functions instead, which count the board directly and give a coarser
 * value and fewer flags. material_table_init must run before the first lookup: an entry still zero
 * has scale 0, which turns the evaluation into 0.
 */
#include "eval/material.h"

#include "board/side.h"

namespace tarvelo {

MaterialEntry material_table[MATERIAL_TABLE_SIZE];

namespace {

// The piece counts of one side, as the table's index encodes them.
struct SideCounts {
  int pawns, knights, light_bishops, dark_bishops, bishops, rooks, queens;
  int minors;  // knights and bishops
  int weight;  // minors + 2 rooks + 4 queens: the size of the force without pawns
  int units;   // 9 per queen, 5 per rook, 3 per minor

  // Each bishop digit of the index is 0 or 1, so for table entries two bishops means one of each
  // square colour.
  bool has_pair() const { return bishops == 2; }
  bool has_pieces() const { return minors + rooks + queens > 0; }
  // Exactly these pieces (pawns aside).
  bool is(int n, int b, int r, int q) const {
    return knights == n && bishops == b && rooks == r && queens == q;
  }
  bool lone_minor() const { return queens == 0 && rooks == 0 && minors == 1; }
  bool lone_rook() const { return is(0, 0, 1, 0); }
  bool lone_queen() const { return is(0, 0, 0, 1); }
  bool rookless_minors(int count) const { return queens == 0 && rooks == 0 && minors == count; }
  bool rook_and_minors(int count) const { return queens == 0 && rooks == 1 && minors == count; }
  bool two_rooks_and_minors(int count) const { return queens == 0 && rooks == 2 && minors == count; }
  bool queen_and_minors(int count) const { return queens == 1 && rooks == 0 && minors == count; }
};

SideCounts make_counts(int pawns, int knights, int light, int dark, int rooks, int queens) {
  SideCounts c{};
  c.pawns = pawns;
  c.knights = knights;
  c.light_bishops = light;
  c.dark_bishops = dark;
  c.bishops = light + dark;
  c.rooks = rooks;
  c.queens = queens;
  c.minors = knights + c.bishops;
  c.weight = c.minors + 2 * rooks + 4 * queens;
  c.units = 9 * queens + 5 * rooks + 3 * c.minors;
  return c;
}

// Radix and weight of each digit of the index, in digit order.
struct Digit {
  // Each weight is the product of all earlier radices, so changing one radix means recomputing
  // every later weight, and material_counts_fit has to follow.
  int weight, radix;
};
// The digits alternate White and Black for queens, rooks, knights and pawns; the four bishop
// digits run White light, White dark, Black light, Black dark. The last weight times its radix,
// 46656 * 9, gives 419904 combinations.
constexpr Digit DIGITS[12] = {
    {1, 2},      {2, 2},      {4, 3},    {12, 3},   {36, 2},    {72, 2},
    {144, 2},    {288, 2},    {576, 3},  {1728, 3}, {5184, 9},  {46656, 9},
};
int digit(int index, int d) { return (index / DIGITS[d].weight) % DIGITS[d].radix; }

// The balance at the phase points 32, 24, 8 and 0.
constexpr int PHASE_POINTS = 4;
struct PhaseConstants {
  int pawn, knight, bishop, rook, queen, bishop_pair, rook_pair, majors, more_minors,
      knight_pawns, rook_pawns;
};
// One row per phase point, in the order 32, 24, 8, 0 that interpolate expects. Pieces and pawns
// gain value as the board empties.
constexpr PhaseConstants PHASE_CONSTANTS[PHASE_POINTS] = {
    {80, 265, 280, 405, 800, 35, 16, 8, 20, 0, 5},
    {90, 280, 295, 450, 875, 40, 20, 10, 15, 2, 4},
    {110, 320, 325, 550, 1025, 50, 28, 14, 10, 4, 2},
    {125, 355, 360, 610, 1150, 55, 32, 16, 5, 5, 0},
};

// The terms of one side that do not compare it with the other side.
int own_terms(const SideCounts& s, const PhaseConstants& k) {
  int v = k.pawn * s.pawns + k.knight * s.knights + k.bishop * s.bishops + k.rook * s.rooks +
          k.queen * s.queens;
  if (s.has_pair()) v += k.bishop_pair;
  // Two rooks pay this deduction and the next one too: in the last row 32 + 16 = 48 points.
  if (s.rooks == 2) v -= k.rook_pair;
  if (s.rooks + s.queens >= 2) v -= k.majors;
  // Five own pawns is the neutral point. With eight pawns in the phase 24 row each knight gains 2
  // * 3 = 6 and each rook loses 4 * 3 = 12; below five pawns both signs turn round.
  v += k.knight_pawns * s.knights * (s.pawns - 5);
  v -= k.rook_pawns * s.rooks * (s.pawns - 5);
  return v;
}

// Swapping the two sides exactly negates the result, which keeps the table fair to both colours.
// The bonus for more minors is paid once, whatever the size of the lead.
int phase_balance(const SideCounts& white, const SideCounts& black, const PhaseConstants& k) {
  int v = own_terms(white, k) - own_terms(black, k);
  if (white.minors > black.minors) v += k.more_minors;
  if (black.minors > white.minors) v -= k.more_minors;
  return v;
}

// Blends linearly between the two nearest phase points; phase 16, for example, takes the plain
// mean of the values for 24 and 8. The pieces agree at 8 and 24, so the balance does not jump
// there.
int interpolate(int phase, const int v[PHASE_POINTS]) {
  enum { V32, V24, V8, V0 };
  if (phase < 8) return (phase * v[V8] + (8 - phase) * v[V0]) / 8;
  if (phase < 24) return ((phase - 8) * v[V24] + (24 - phase) * v[V8]) / 16;
  return ((phase - 24) * v[V32] + (32 - phase) * v[V24]) / 8;
}

// True only for bishops on different square colours, one per side. Other pieces are ignored, so
// the callers have to test for them.
bool opposite_bishops(const SideCounts& a, const SideCounts& b) {
  return (a.light_bishops == 1 && b.dark_bishops == 1) ||
         (a.dark_bishops == 1 && b.light_bishops == 1);
}

// How much of its material edge the stronger side s can turn into a win against w, in
// tenths. Without pawns many material advantages are not enough to mate.
int win_factor(const SideCounts& s, const SideCounts& w) {
  // The tests run from special to general and the first match wins, so a new case must go above
  // any broader one that would catch it.
  if (s.pawns >= 2) return 10;
  if (s.pawns == 1) {
    if (w.lone_minor()) {
      if (s.lone_minor()) return 3;
      if (s.lone_rook()) return 7;
      if (s.is(2, 0, 0, 0)) return w.pawns > 0 ? 5 : 3;
      return 10;
    }
    if (w.lone_rook()) return s.lone_rook() ? 8 : 10;
    if (w.rookless_minors(2)) return s.weight == 2 ? 4 : 10;
    // Equal forces from weight 3 up: the single extra chance is worth 7 tenths against a lone
    // queen, 3 when the weaker side has a minor, and 5 against heavy pieces alone, such as two
    // rooks.
    if (w.weight >= 3 && s.weight == w.weight) return w.lone_queen() ? 7 : w.minors > 0 ? 3 : 5;
    return 10;
  }

  // From here on the stronger side has no pawns, so it must win with its pieces. Cases are grouped
  // by its weight, in which a rook equals two minors and a queen equals two rooks.
  switch (s.weight) {
    case 0:
      // A bare king can only arrive here with a balance of zero, so the factor has no effect.
      return 10;
    case 1:
      return 0;
    case 2:
      if (w.weight == 0) {
        // Two knights cannot force mate against a bare king. An enemy pawn may supply the spare
        // move that avoids stalemate, which leaves some winning chances.
        if (s.is(2, 0, 0, 0)) return w.pawns > 0 ? 3 : 0;
        return 10;
      }
      if (w.weight == 1) {
        bool w_knight = w.knights == 1;
        if (s.lone_rook() && w_knight) return 2;
        if (s.is(0, 2, 0, 0) && w_knight) return 8;
        return 1;
      }
      if (w.weight == 2) return 1;
      return 10;
    case 3:
      if (s.rookless_minors(3)) {
        if (w.weight == 3) return 2;
        if (w.lone_rook()) return s.has_pair() ? 7 : 2;
        if (w.rookless_minors(2)) return s.has_pair() && w.is(2, 0, 0, 0) ? 4 : 2;
        return 10;
      }
      // A rook and a minor.
      if (w.weight == 3) return 2;
      if (w.lone_rook()) return 1;
      if (w.rookless_minors(2)) {
        // A rook and bishop keep real chances against two knights, and against bishop and knight
        // when the bishops run on different colours, as the defending bishop cannot contest the
        // attacker's squares.
        if (s.bishops == 1 && w.is(2, 0, 0, 0)) return 6;
        if (w.is(1, 1, 0, 0)) return s.bishops == 1 && opposite_bishops(s, w) ? 7 : 2;
        return 2;  // against two bishops, or a rook and knight against two knights
      }
      return 10;
    case 4:
      // Only weaker forces of weight 2 are told apart below; against a lone minor or a bare king
      // the queen keeps the full 10.
      if (s.lone_queen()) {
        if (w.weight == 3 || w.weight == 4) return 1;
        if (w.is(2, 0, 0, 0)) return 2;
        if (w.is(1, 1, 0, 0)) return 8;
        if (w.lone_rook() || w.is(0, 2, 0, 0)) return 7;
        return 10;
      }
      if (s.rooks == 2) {
        if (w.weight == 3) return 2;
        if (w.weight == 4) return 1;
        if (w.rookless_minors(2)) return 7;
        return 10;
      }
      if (s.rookless_minors(4)) {
        if (w.rook_and_minors(1)) return 4;
        if (w.rookless_minors(3)) return 2;
        if (w.lone_queen()) return 8;
        if (w.weight == 4) return 1;
        return 10;
      }
      // A rook and two minors.
      if (w.rook_and_minors(1)) return 3;
      if (w.rookless_minors(3)) return 2;
      if (w.weight == 4) return 2;
      return 10;
    case 5:
      if (s.queen_and_minors(1)) {
        if (w.weight == 5) return 1;
        if (w.is(0, 0, 2, 0)) return s.bishops == 1 ? 7 : 3;
        if (w.weight == 4) return 2;
        return 10;
      }
      if (s.rook_and_minors(3)) {
        if (w.weight == 5) return 2;
        if (w.is(0, 0, 2, 0)) return 7;
        if (w.rook_and_minors(2)) return 3;
        if (w.lone_queen()) return 9;
        if (w.rookless_minors(4)) return 1;
        return 10;
      }
      // Two rooks and a minor.
      if (w.weight == 5) return 1;
      if (w.is(0, 0, 2, 0)) return 3;
      if (w.rook_and_minors(2)) return 2;
      if (w.lone_queen()) return s.knights == 1 ? 7 : 8;
      if (w.rookless_minors(4)) return 1;
      return 10;
    case 6:
      if (s.rook_and_minors(4)) {
        if (w.weight == 6) {
          if (w.queens == 1 && w.rooks == 1) return 4;
          if (w.queens == 1) return 2;
          return 1;
        }
        if (w.two_rooks_and_minors(1)) return 3;
        if (w.rook_and_minors(3)) return 2;
        if (w.queen_and_minors(1)) return 9;
        return 10;
      }
      if (s.two_rooks_and_minors(2)) {
        if (w.rook_and_minors(3)) return 1;
        if (w.two_rooks_and_minors(1)) return 2;
        if (w.queen_and_minors(1)) return 7;
        if (w.weight == 6) return 1;
        return 10;
      }
      if (s.queens == 1 && s.rooks == 1) {
        if (w.rookless_minors(4)) return 2;
        if (w.rook_and_minors(2)) return 6;
        if (w.is(0, 0, 2, 0)) return 3;
        if (w.weight == 5 && w.rooks + w.queens > 0) return 1;
        if (w.weight == 6) return 1;
        return 10;
      }
      // A queen and two minors.
      if (w.two_rooks_and_minors(1)) return 2;
      if (w.rook_and_minors(3)) return 1;
      if (w.queen_and_minors(1)) return 2;
      if (w.rookless_minors(4)) return 5;
      if (w.weight == 6) return 1;
      return 10;
    default: {
      // For large forces the difference in units decides. Queen, rook and minor against queen and
      // rook is 17 - 14 = 3, which gives 4 tenths.
      int d = s.units - w.units;
      if (d < 2) return 1;
      if (d == 2) return 2;
      if (d == 3) return 4;
      if (d == 4) return 7;
      return 9;
    }
  }
}

// Configurations in which both sides have exactly the given pieces besides pawns.
bool both_are(const SideCounts& a, const SideCounts& b, int n, int bishops, int r, int q) {
  return a.is(n, bishops, r, q) && b.is(n, bishops, r, q);
}

uint8_t score_scale(const SideCounts& white, const SideCounts& black) {
  // The scale is in 128ths and uses the larger pawn count. Bishops of opposite colours with at
  // most three pawns a side get 48 + 12 = 60, so a score of 200 shrinks to 93.
  int m = white.pawns > black.pawns ? white.pawns : black.pawns;
  if (both_are(white, black, 1, 0, 0, 0)) return static_cast<uint8_t>(128 + m);
  if (both_are(white, black, 0, 0, 0, 1)) return static_cast<uint8_t>(112 + m);
  if (both_are(white, black, 0, 0, 1, 0)) return static_cast<uint8_t>(96 + 2 * m);
  if (both_are(white, black, 0, 1, 0, 0))
    return static_cast<uint8_t>(opposite_bishops(white, black) ? 48 + 4 * m : 120 + 2 * m);
  // Pure pawn endings run from 192 without pawns down to 128 with eight, so an edge there is never
  // scaled down.
  if (!white.has_pieces() && !black.has_pieces()) return static_cast<uint8_t>(8 * (24 - m));
  if (both_are(white, black, 0, 1, 1, 0) && opposite_bishops(white, black))
    return static_cast<uint8_t>(112 + m);
  return 128;
}

int endgame_kind_of(const SideCounts& white, const SideCounts& black) {
  if (both_are(white, black, 0, 0, 0, 1)) return EG_QUEENS;
  if (both_are(white, black, 0, 0, 1, 0)) return EG_ROOKS;
  if (both_are(white, black, 0, 1, 0, 0))
    return opposite_bishops(white, black) ? EG_BISHOPS_OPPOSITE : EG_BISHOPS_SAME;
  if (both_are(white, black, 1, 0, 0, 0)) return EG_KNIGHTS;
  if ((white.is(1, 0, 0, 0) && black.is(0, 1, 0, 0)) ||
      (white.is(0, 1, 0, 0) && black.is(1, 0, 0, 0)))
    return EG_KNIGHT_BISHOP;
  // The earlier kinds ignore pawns; this one needs exactly one pawn on the whole board.
  if (!white.has_pieces() && !black.has_pieces() && white.pawns + black.pawns == 1)
    return EG_SINGLE_PAWN;
  return EG_NONE;
}

uint8_t flags_for(const SideCounts& white, const SideCounts& black) {
  // A lone minor with few pawns about cannot be trusted to refute a null move.
  bool few_pawns = white.pawns <= 4 && black.pawns <= 4;
  uint8_t flags = 0;
  // So a knight with four pawns against four leaves its side's flag clear, while a fifth pawn on
  // either side sets it. A clear flag therefore does not prove that only king and pawns remain;
  // advantage_is_drawn checks the board as well.
  if (black.has_pieces() && !(black.lone_minor() && few_pawns)) flags |= BLACK_HAS_PIECES;
  if (white.has_pieces() && !(white.lone_minor() && few_pawns)) flags |= WHITE_HAS_PIECES;
  // The kind shares the byte with the single flags, so its shifted values must not overlap their
  // bits.
  flags |= static_cast<uint8_t>(endgame_kind_of(white, black) << 2);
  if (white.lone_minor()) flags |= WHITE_LONE_MINOR;
  if (black.lone_minor()) flags |= BLACK_LONE_MINOR;
  bool no_pawns = white.pawns == 0 && black.pawns == 0;
  if (no_pawns && ((white.is(1, 1, 0, 0) && !black.has_pieces()) ||
                   (black.is(1, 1, 0, 0) && !white.has_pieces())))
    flags |= KBN_MATE;
  return flags;
}

template <Color C>
SideCounts counts_on_board(const Position* pos) {
  // White piece codes serve for both colours, since piece_set maps them to colour C.
  auto count = [pos](PieceCode white_code) { return popcount(piece_set<C>(pos, white_code)); };
  return make_counts(count(WHITE_PAWN), count(WHITE_KNIGHT), count(WHITE_LIGHT_BISHOP),
                     count(WHITE_DARK_BISHOP), count(WHITE_ROOK), count(WHITE_QUEEN));
}

template <Color C>
bool counts_fit(const Position* pos) {
  SideCounts c = counts_on_board<C>(pos);
  // These limits match the radices in DIGITS. Since evaluate clears MATERIAL_UNUSUAL when they
  // hold, a looser limit would let a count spill into the next digit and select the wrong entry.
  return c.queens <= 1 && c.rooks <= 2 && c.light_bishops <= 1 && c.dark_bishops <= 1 &&
         c.knights <= 2;
}

template <Color C>
int fallback_own_value(const Position* pos) {
  SideCounts c = counts_on_board<C>(pos);
  // A queen counts 975, a minor 325, a rook 500 and a pawn 100, with no blending by phase. Any
  // number of promoted pieces is accepted.
  int v = (3 * c.queens + c.knights + c.bishops) * 325 + (5 * c.rooks + c.pawns) * 100;
  if (c.light_bishops > 0 && c.dark_bishops > 0) v += 50;
  return v;
}

}  // namespace

void material_table_init_entry(int index) {
  SideCounts white = make_counts(digit(index, 10), digit(index, 8), digit(index, 4),
                                 digit(index, 5), digit(index, 2), digit(index, 0));
  SideCounts black = make_counts(digit(index, 11), digit(index, 9), digit(index, 6),
                                 digit(index, 7), digit(index, 3), digit(index, 1));
  // Full sets give 12 + 12 + 8 = 32, the top phase point, and the radices allow no more, so
  // interpolate stays in range.
  int phase = 6 * (white.queens + black.queens) + 3 * (white.rooks + black.rooks) +
              white.minors + black.minors;
  int balance[PHASE_POINTS];
  for (int i = 0; i < PHASE_POINTS; ++i)
    balance[i] = phase_balance(white, black, PHASE_CONSTANTS[i]);
  int e = interpolate(phase, balance);
  // A level balance counts Black as the side to convert it.
  int factor = e > 0 ? win_factor(white, black) : win_factor(black, white);

  MaterialEntry* entry = &material_table[index];
  // The factor shrinks the balance but never changes its sign. Rook against knight without pawns
  // balances at 262 and has factor 2, so it is stored as 52.
  entry->value = static_cast<int16_t>(e * factor / 10);
  entry->score_scale = score_scale(white, black);
  entry->flags = flags_for(white, black);
}

void material_table_init() {
  for (int i = 0; i < MATERIAL_TABLE_SIZE; ++i) material_table_init_entry(i);
}

bool material_counts_fit(const Position* pos) {
  return counts_fit<WHITE>(pos) && counts_fit<BLACK>(pos);
}

int material_fallback_value(const Position* pos) {
  return fallback_own_value<WHITE>(pos) - fallback_own_value<BLACK>(pos);
}

// Sets only the two piece flags, and unlike flags_for counts a lone minor as pieces however few
// pawns there are. With no lone-minor or KBN_MATE flag, evaluate skips its special handling of
// those endings.
uint8_t material_fallback_flags(const Position* pos) {
  uint8_t flags = 0;
  if (counts_on_board<WHITE>(pos).has_pieces()) flags |= WHITE_HAS_PIECES;
  if (counts_on_board<BLACK>(pos).has_pieces()) flags |= BLACK_HAS_PIECES;
  return flags;
}

}  // namespace tarvelo
