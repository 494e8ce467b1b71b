// The aspiration window's widening: a failed bound moves out by a growing step, and never past
// the limits of a score, so that a search stopped in the next pass reports a bound the losing
// (or winning) side can read.
#include <gtest/gtest.h>

#include "search/driver.h"

using namespace tarvelo;

namespace {

TEST(AspirationWindow, WideningMovesTheFailedBoundAndKeepsAReadableScore) {
  const struct {
    AspirationWindow before;
    int v;
    AspirationWindow after;
    int kept;
  } cases[] = {
      {{-100, -84, 8}, -150, {-108, -84, 12}, -108},            // fail low: alpha moves out
      {{84, 100, 8}, 150, {84, 108, 12}, 108},                  // fail high: beta moves out
      {{-24000, -23000, 3000}, -29995, {-30000, -23000, 4500}, -29995},  // past the mate region
      {{23000, 24000, 3000}, 29995, {23000, 30000, 4500}, 29995},
      {{-24980, -24900, 20}, -24990, {-25000, -24900, 30}, -25000},  // at the region's edge: kept
  };
  for (const auto& c : cases) {
    AspirationWindow w = c.before;
    const int kept = widen_aspiration_window(&w, c.v);
    EXPECT_EQ(w.alpha, c.after.alpha) << c.before.alpha << " " << c.v;
    EXPECT_EQ(w.beta, c.after.beta) << c.before.beta << " " << c.v;
    EXPECT_EQ(w.delta, c.after.delta);
    EXPECT_EQ(kept, c.kept) << c.before.alpha << " " << c.v;
  }
}

// A lost position (a mate against the root side, -29995) fails low pass after pass, as in a
// fail-soft search: every score kept on the way stays a score, and the last is the proven one.
TEST(AspirationWindow, RunOfFailLowsStaysWithinTheLimits) {
  constexpr int proven = -29995;
  AspirationWindow w{-1738, -1722, 8};
  int kept = 0, passes = 0;
  while (!(proven > w.alpha && proven < w.beta) && passes++ < 100) {
    kept = widen_aspiration_window(&w, proven);
    EXPECT_GE(kept, -30000) << "pass " << passes;
  }
  EXPECT_EQ(w.alpha, -30000);
  EXPECT_EQ(kept, proven);
}

}  // namespace
