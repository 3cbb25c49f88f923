/*
 * Checks that Init by itself brings a BehaviorAtkRequest to its starting values, whatever its
 * memory held before.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Source/GameRule/BehaviorAtkRequest.h"

namespace {

TEST(BehaviorAtkRequest, InitGivesEveryFieldItsStartingValue) {
  NS_ZARN::BehaviorAtkRequest r;
  // None of the values checked below is made of 0x5A bytes, so a field that Init skipped would
  // fail its check.
  std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
  r.Init();
  EXPECT_EQ(nullptr, r.owner);
  EXPECT_EQ(-1, r.attackId);
  EXPECT_EQ(0, r.attackKind);
  EXPECT_EQ(0, r.flagByte);
  EXPECT_EQ(0, r.rowByte);
  EXPECT_EQ(1, r.requestFlags);
  for (float f : r.offsets) EXPECT_EQ(0.0f, f);
  for (float f : r.scales) EXPECT_EQ(1.0f, f);
  for (tl_int32 id : r.ids) EXPECT_EQ(-1, id);
  EXPECT_EQ(0, r.switches[0]);
  EXPECT_EQ(0, r.switches[1]);
  EXPECT_EQ(1.0f, r.rates[0]);
  EXPECT_EQ(1.0f, r.rates[1]);
  EXPECT_EQ(0, r.lastByte);
}

}  // namespace
