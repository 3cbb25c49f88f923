/*
 * Checks the gate path cache: Store writes a record, Lookup returns its value or 0 and counts a
 * hit, and Find exposes the record itself, even an invalid one. A record's key is an ordered pair
 * of gates plus a mask. Each test gets a new db, but the on/off switch is static and outlives it,
 * so the fixture turns it back on afterwards.
 */
#include "Source/Navi/GateValidPathCache.h"

#include <gtest/gtest.h>

namespace NS_ZARN {
namespace {

class GateValidPathCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { GateValidPathCacheDb::SetEnabled(true); }
  GateValidPathCacheDb db;
};

TEST_F(GateValidPathCacheTest, TheSwitchHidesButKeepsEntries) {
  // Store takes the gates in the opposite order to Lookup: (3, 2, 0x10) here is read back as
  // (0x10, 2, 3).
  ASSERT_TRUE(db.Store(3, 2, 0x10, 1, 7.5f));
  EXPECT_EQ(db.Lookup(0x10, 2, 3), 1);
  EXPECT_EQ(db.Lookup(0x11, 2, 3), 0);
  EXPECT_EQ(db.Lookup(0x10, 3, 2), 0);
  GateValidPathCacheDb::SetEnabled(false);
  EXPECT_EQ(db.Lookup(0x10, 2, 3), 0);
  // Refused while the switch is off, not deferred: the same key still answers 0 once the switch is
  // on again.
  EXPECT_FALSE(db.Store(5, 4, 0, 2, 1.0f));
  GateValidPathCacheDb::SetEnabled(true);
  EXPECT_EQ(db.Lookup(0x10, 2, 3), 1);
  EXPECT_EQ(db.Lookup(0, 4, 5), 0);
  EXPECT_FLOAT_EQ(db.Find(2, 0x10, 3)->cost, 7.5f);
  // A second store of a key updates its record; gates -1 are never stored.
  ASSERT_TRUE(db.Store(3, 2, 0x10, 2, 9.0f));
  EXPECT_EQ(db.Lookup(0x10, 2, 3), 2);
  EXPECT_FLOAT_EQ(db.Find(2, 0x10, 3)->cost, 9.0f);
  EXPECT_FALSE(db.Store(-1, 2, 0, 1, 1.0f));
  EXPECT_FALSE(db.Store(2, -1, 0, 1, 1.0f));
  EXPECT_EQ(db.Find(-1, 0, 2), nullptr);
}

TEST_F(GateValidPathCacheTest, SharedBucketsClearedPairsAndWideIndices) {
  ASSERT_TRUE(db.Store(1, 5, 0, 1, 1.0f));
  ASSERT_TRUE(db.Store(1, 5 + 128, 0, 2, 2.0f));
  EXPECT_EQ(db.Lookup(0, 5, 1), 1);
  EXPECT_EQ(db.Lookup(0, 5 + 128, 1), 2);
  for (tl_uint32 mask : {0u, 1u, 2u}) {
    ASSERT_TRUE(db.Store(9, 8, mask, 1, 1.0f));
    ASSERT_TRUE(db.Store(8, 9, mask, 1, 1.0f));
  }
  db.ClearPair(8, 9);
  for (tl_uint32 mask : {0u, 1u, 2u}) {
    EXPECT_EQ(db.Lookup(mask, 8, 9), 0);
    EXPECT_EQ(db.Lookup(mask, 9, 8), 0);
    EXPECT_NE(db.Find(8, mask, 9), nullptr);  // the record stays, invalid
  }
  EXPECT_EQ(db.Lookup(0, 5, 1), 1);
  db.ClearAll();
  EXPECT_EQ(db.Lookup(0, 5, 1), 0);
  // Gate indices are kept in 16 bits: one of 65536 or more never meets its record.
  ASSERT_TRUE(db.Store(70000, 1, 0, 1, 1.0f));
  EXPECT_EQ(db.Lookup(0, 1, 70000), 0);
}

TEST_F(GateValidPathCacheTest, AFullPoolReusesTheLeastHitRecordAndAgesTheRest) {
  for (tl_int32 i = 0; i < GateValidPathCacheRecordPool::kCapacity; ++i) ASSERT_TRUE(db.Store(i, 1000, 0, 1, 0.0f));
  // Every record gets three hits, record of key 7 only one.
  for (tl_int32 i = 0; i < GateValidPathCacheRecordPool::kCapacity; ++i) {
    for (int k = 0; k < (i == 7 ? 1 : 3); ++k) EXPECT_EQ(db.Lookup(0, 1000, i), 1);
  }
  // The pool is full, so this takes over key 7, which has 1 hit against 3 for the rest. Key 8
  // shows the ageing below: 3 - 1 = 2.
  ASSERT_TRUE(db.Store(5000, 1000, 0, 2, 4.0f));
  EXPECT_EQ(db.Find(1000, 0, 7), nullptr);
  const GateValidPathCacheRecord* reused = db.Find(1000, 0, 5000);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->hits, 5);
  EXPECT_EQ(db.Find(1000, 0, 8)->hits, 2);
  EXPECT_EQ(db.Lookup(0, 1000, 5000), 2);
}

TEST_F(GateValidPathCacheTest, HitCountsStopAtTheirLargestValue) {
  ASSERT_TRUE(db.Store(1, 0, 0, 1, 0.0f));
  // 40000 lookups pass 32767, the largest signed 16-bit value. A count that wrapped would turn
  // negative and make a busy record look like the least used one.
  for (int i = 0; i < 40000; ++i) db.Lookup(0, 0, 1);
  EXPECT_EQ(db.Find(0, 0, 1)->hits, 32767);
}

}  // namespace
}  // namespace NS_ZARN
