#include <gtest/gtest.h>

#include "search/tt.h"

using namespace tarvelo;

namespace {

constexpr uint64_t KEY = 0x123456789ABCDEF0ULL;  // bucket index 0x9ABCDEF0 & mask
constexpr uint64_t OTHER_KEY = 0x0BADBEEF9ABCDEF0ULL;  // same bucket, other lock

class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tt_allocate(4);
    pos.state = &state;
    state.key = KEY;
  }
  TransEntry* bucket() { return tt_bucket(KEY); }
  PlyState state{};
  Position pos{};
};

TEST(TransTableSize, EntriesArePowersOfTwoOfTheMegabytes) {
  const struct {
    int megabytes;
    uint64_t entries;
  } cases[] = {{4, 1u << 18}, {5, 1u << 18}, {100, 1u << 22}, {128, 1u << 23}, {16384, 1ull << 30}};
  for (const auto& c : cases) EXPECT_EQ(tt_entries_for(c.megabytes), c.entries) << c.megabytes;
}

TEST_F(TransTableTest, AllocationResetsTableAndAge) {
  tt_store_lower(KEY, 0x123, 10, 50);
  tt_age = 7;
  EXPECT_EQ(tt_allocate(8), 8);
  EXPECT_EQ(tt_entries, 1u << 19);
  EXPECT_EQ(tt_mask, (1u << 19) - 4);
  EXPECT_EQ(tt_age, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(tt_table) % 64, 0u);
  EXPECT_EQ(tt_bucket(KEY)[0].lock, 0u);
}

TEST_F(TransTableTest, BucketsStartOnCacheLines) {
  for (uint64_t key : {KEY, OTHER_KEY, uint64_t{1}, uint64_t{7}, ~uint64_t{0}}) {
    auto offset = reinterpret_cast<uintptr_t>(tt_bucket(key)) - reinterpret_cast<uintptr_t>(tt_table);
    EXPECT_EQ(offset % 64, 0u);
  }
}

TEST_F(TransTableTest, StoreIntoEmptyBucketFillsFirstEntry) {
  tt_store_lower(KEY, 0x8123, 12, -40);
  const TransEntry& e = bucket()[0];
  EXPECT_EQ(e.lock, tt_lock_of(KEY));
  EXPECT_EQ(e.flags, TT_LOWER);
  EXPECT_EQ(e.lower_depth, 12);
  EXPECT_EQ(e.lower_value, -40);
  EXPECT_EQ(e.upper_depth, 0);
  EXPECT_EQ(e.move, 0x123);  // the generator mark is not stored
}

TEST_F(TransTableTest, InPlaceRulesOfEachStore) {
  // A plain lower bound updates a marked lower bound in place and clears its mark.
  tt_store_all_lower(&pos, 0x111, 5, 30);
  tt_store_lower(KEY, 0x222, 9, 60);
  EXPECT_EQ(bucket()[0].flags, TT_LOWER);
  EXPECT_EQ(bucket()[0].lower_depth, 9);
  EXPECT_EQ(bucket()[1].lock, 0u);

  // A marked lower bound never overwrites an unmarked one: it takes a new entry.
  tt_clear();
  tt_store_lower(KEY, 0x222, 5, 60);
  tt_store_all_lower(&pos, 0x111, 9, 30);
  EXPECT_EQ(bucket()[0].lower_depth, 5);
  EXPECT_EQ(bucket()[0].flags, TT_LOWER);
  EXPECT_EQ(bucket()[1].flags, TT_LOWER | TT_ALL_LOWER);
  EXPECT_EQ(bucket()[1].lower_depth, 9);

  // Upper bounds fill the other half of the same entry, and a shallower bound does not
  // replace a deeper one in place.
  tt_clear();
  tt_store_lower(KEY, 0x222, 8, 60);
  tt_store_upper(KEY, 6, 90);
  EXPECT_EQ(bucket()[0].flags, TT_LOWER | TT_UPPER);
  EXPECT_EQ(bucket()[0].upper_value, 90);
  tt_store_cut_upper(&pos, 10, 70);
  EXPECT_EQ(bucket()[1].flags, TT_UPPER | TT_CUT_UPPER);  // the unmarked upper bound stays
  tt_store_upper(KEY, 4, 80);
  EXPECT_EQ(bucket()[0].upper_depth, 6);  // too shallow for entry 0 ...
  EXPECT_EQ(bucket()[1].upper_depth, 10);  // ... and for entry 1
  EXPECT_EQ(bucket()[2].upper_depth, 4);  // so it took a new entry

  // Nothing but an exact store updates an exact entry.
  tt_clear();
  tt_store_exact(&pos, 0x333, 10, 25);
  tt_store_lower(KEY, 0x222, 20, 60);
  EXPECT_EQ(bucket()[0].flags, TT_EXACT);
  EXPECT_EQ(bucket()[0].lower_value, 25);
  EXPECT_EQ(bucket()[0].upper_value, 25);
  EXPECT_EQ(bucket()[1].lower_depth, 20);
}

TEST_F(TransTableTest, ExactStoreWipesLaterShallowerEntriesOfTheKey) {
  TransEntry* b = bucket();
  b[0].lock = tt_lock_of(OTHER_KEY);
  b[0].lower_depth = 30;
  b[1].lock = tt_lock_of(KEY);
  b[1].lower_depth = 4;
  b[2].lock = tt_lock_of(KEY);
  b[2].upper_depth = 40;
  b[3].lock = tt_lock_of(KEY);
  b[3].upper_depth = 6;
  b[3].flags = TT_UPPER;
  tt_age = 5;
  tt_store_exact(&pos, 0x444, 8, 12);
  EXPECT_EQ(b[1].flags, TT_EXACT);
  EXPECT_EQ(b[1].lower_depth, 8);
  EXPECT_EQ(b[2].upper_depth, 40);  // deeper: kept
  EXPECT_EQ(b[3].lock, 0u);
  EXPECT_EQ(b[3].flags, 0);
  EXPECT_EQ(b[3].upper_depth, 0);
  EXPECT_EQ(b[3].age, 5 + 128);
  // The exact result also went to the PvTable.
  const PvEntry* pv = pv_find(KEY);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(pv->move, 0x444);
  EXPECT_EQ(pv->value, 12);
}

TEST_F(TransTableTest, ReplacementPrefersOlderThenShallowerEntries) {
  TransEntry* b = bucket();
  tt_age = 10;
  const struct {
    uint8_t age, depth;
  } entries[4] = {{10, 2}, {9, 20}, {8, 2}, {10, 1}};
  for (int i = 0; i < 4; ++i) {
    b[i].lock = 1000 + i;
    b[i].age = entries[i].age;
    b[i].lower_depth = entries[i].depth;
  }
  // The entry of the search just before (age 9) goes before one of two searches back.
  tt_store_upper(KEY, 3, 0);
  EXPECT_EQ(b[1].lock, tt_lock_of(KEY));
  // Then, among the current search's entries, the shallowest.
  tt_store_upper(OTHER_KEY, 3, 0);
  EXPECT_EQ(b[2].lock, tt_lock_of(OTHER_KEY));
  tt_store_lower(0x777700009ABCDEF0ULL, 0, 3, 0);
  EXPECT_EQ(b[3].lock, 0x77770000u);
}

}  // namespace

// "hashfull" reads the first entries of the table: those written (or used for a cut-off) in
// this search count, empty ones and those of an earlier search do not, even where a cleared
// table's zero age equals the age of the search.
TEST_F(TransTableTest, FillCountsTheSampledEntriesOfTheCurrentSearch) {
  // Keys whose bucket index lies in the sample; four locks fill a bucket.
  auto fill_buckets = [](int buckets) {
    for (uint64_t b = 0; b < static_cast<uint64_t>(buckets); ++b)
      for (uint64_t lock = 1; lock <= TT_BUCKET_ENTRIES; ++lock)
        tt_store_lower((lock << 32) | (b * TT_BUCKET_ENTRIES), 0x123, 10, 50);
  };
  constexpr int SAMPLE_BUCKETS = TT_FILL_SAMPLE / TT_BUCKET_ENTRIES;
  EXPECT_EQ(tt_hashfull(), 0);
  fill_buckets(SAMPLE_BUCKETS / 2);
  EXPECT_EQ(tt_hashfull(), 500);
  tt_store_lower(KEY, 0x123, 10, 50);  // beyond the sample
  EXPECT_EQ(tt_hashfull(), 500);
  tt_new_search();
  EXPECT_EQ(tt_hashfull(), 0);
  tt_touch(tt_table);  // a cut-off on an old entry makes it the search's own
  EXPECT_EQ(tt_hashfull(), 1);
  fill_buckets(SAMPLE_BUCKETS);
  EXPECT_EQ(tt_hashfull(), 1000);
  tt_clear();
  EXPECT_EQ(tt_age, 0u);
  EXPECT_EQ(tt_hashfull(), 0);
}
