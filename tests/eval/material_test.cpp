#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "eval/material.h"
#include "support/fresh_state.h"

namespace tarvelo {
namespace {

// Table index of a set of pieces written as letters: Q R B (light bishop) D (dark bishop)
// N P for White, lower case for Black. Kings are implied.
int index_of(const std::string& pieces) {
  uint32_t material = 0;
  for (char c : pieces) {
    static const std::string letters = "PNKBDRQ";
    PieceCode p = static_cast<PieceCode>(letters.find(static_cast<char>(c & ~0x20)) + 1);
    if (c >= 'a') p = static_cast<PieceCode>(p + 8);
    material += material_weight[p];
  }
  return static_cast<int>(material_index(material));
}

// The same pieces with the colours swapped.
std::string swap_colours(const std::string& pieces) {
  std::string s = pieces;
  for (char& c : s) c ^= 0x20;
  return s;
}

struct EntryCase {
  const char* pieces;
  int value, score_scale, flags;
};

TEST(MaterialTable, KnownEntries) {
  const EntryCase cases[] = {
      {"QRRBDNNPPPPPPPPqrrbdnnpppppppp", 0, 128, 0x03},
      {"", 0, 192, 0x00},
      {"P", 125, 184, 0x1c},
      {"N", 0, 128, 0x20},
      {"BN", 680, 128, 0x82},
      {"R", 591, 128, 0x02},
      {"RPr", 89, 98, 0x0b},
      {"Qr", 322, 128, 0x03},
      {"NNp", 159, 128, 0x02},  // two knights win only against pawns
      {"NN", 0, 128, 0x02},
      {"Rn", 52, 128, 0x42},    // rook against knight: factor 2
      {"PPPPPPPPpppppppp", 0, 128, 0x00},
      {"Dd", 0, 120, 0x6c},     // same-coloured bishops: two lone minors, kind 3
      {"BPPd", 242, 56, 0x70},  // opposite bishops: kind 4
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.pieces);
    const MaterialEntry& e = material_table[index_of(c.pieces)];
    EXPECT_EQ(e.value, c.value);
    EXPECT_EQ(e.score_scale, c.score_scale);
    EXPECT_EQ(e.flags, c.flags);
  }
  EXPECT_EQ(index_of("QRRBDNNPPPPPPPPqrrbdnnpppppppp"), MATERIAL_TABLE_SIZE - 1);
}

// A lone minor does not count as a piece for the null-move permission while both sides have
// at most four pawns.
TEST(MaterialTable, LoneMinorLosesHasPiecesOnlyWithFewPawns) {
  EXPECT_EQ(material_table[index_of("NPPPP")].flags & 0x03, 0);
  EXPECT_EQ(material_table[index_of("NPPPPP")].flags & 0x03, WHITE_HAS_PIECES);
  EXPECT_EQ(material_table[index_of("Dppppp")].flags & 0x03, WHITE_HAS_PIECES);
  EXPECT_EQ(material_table[index_of("bPPPP")].flags & 0x63, BLACK_LONE_MINOR);
  EXPECT_EQ(material_table[index_of("NNpppp")].flags & 0x63, WHITE_HAS_PIECES);
}

// Every entry must be the colour mirror of the entry with the colours swapped: the value
// negated, the same scale and kind, the per-colour flag bits exchanged.
TEST(MaterialTable, ColourSwappedEntriesMirror) {
  auto swap_flags = [](uint8_t f) {
    return static_cast<uint8_t>((f & (ENDGAME_KIND_MASK | KBN_MATE)) | ((f & 1) << 1) |
                                ((f >> 1) & 1) | ((f & WHITE_LONE_MINOR) << 1) |
                                ((f & BLACK_LONE_MINOR) >> 1));
  };
  // Digit weights: swapping colours swaps each White digit with its Black partner.
  const int white_weight[] = {1, 4, 36, 72, 576, 5184};
  const int black_weight[] = {2, 12, 144, 288, 1728, 46656};
  const int radix[] = {2, 3, 2, 2, 3, 9};
  int failures = 0;
  for (int index = 0; index < MATERIAL_TABLE_SIZE && failures < 10; ++index) {
    int swapped = 0;
    for (int d = 0; d < 6; ++d) {
      swapped += (index / white_weight[d]) % radix[d] * black_weight[d];
      swapped += (index / black_weight[d]) % radix[d] * white_weight[d];
    }
    const MaterialEntry& a = material_table[index];
    const MaterialEntry& b = material_table[swapped];
    if (a.value != -b.value || a.score_scale != b.score_scale || a.flags != swap_flags(b.flags)) {
      ADD_FAILURE() << "index " << index << " (" << a.value << "," << int(a.score_scale) << ","
                    << int(a.flags) << ") against swapped " << swapped << " (" << b.value << ","
                    << int(b.score_scale) << "," << int(b.flags) << ")";
      ++failures;
    }
  }
  EXPECT_EQ(material_table[index_of("nnP")].value, -159);
  EXPECT_EQ(index_of(swap_colours("NNp")), index_of("nnP"));
}

struct FallbackCase {
  const char* fen;
  bool fits;
  int value;
  uint8_t flags;
};

TEST(MaterialTable, FallbackForCountsOutsideTheTable) {
  const FallbackCase cases[] = {
      {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", false, 1950, WHITE_HAS_PIECES},
      {"4k3/nnn5/8/8/8/8/8/4K3 w - - 0 1", false, -975, BLACK_HAS_PIECES},
      {"rrr1k3/8/8/8/8/8/P7/4K3 w - - 0 1", false, -1400, BLACK_HAS_PIECES},
      // Two bishops on one colour do not make a pair; one of each does.
      {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", false, 650, WHITE_HAS_PIECES},
      {"4k3/8/8/8/8/8/P7/2B1KB2 w - - 0 1", true, 800, WHITE_HAS_PIECES},
      {"2b1kb2/8/8/8/8/8/8/4K1N1 w - - 0 1", true, -375, WHITE_HAS_PIECES | BLACK_HAS_PIECES},
      {"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", true, -100, 0},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.fen);
    test::OwnedPosition owned;
    test::place_fen(owned.get(), c.fen);
    EXPECT_EQ(material_counts_fit(owned.get()), c.fits);
    EXPECT_EQ(material_fallback_value(owned.get()), c.value);
    EXPECT_EQ(material_fallback_flags(owned.get()), c.flags);
  }
}

}  // namespace
}  // namespace tarvelo
