#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"

namespace {

TEST(PlayerGameData, CappedCountersHoldAtMost60000ComparedUnsigned) {
  const struct {
    tl_uint32 value;
    tl_uint32 stored;
  } cases[] = {{0, 0}, {59999, 59999}, {60000, 60000}, {60001, 60000}, {0x80000000u, 60000}, {4294967295u, 60000}};
  for (const auto& c : cases) {
    NS_ZARN::PlayerGameData data;
    data.SetCappedCounterA(c.value);
    EXPECT_EQ(c.stored, data.cappedCounterA) << c.value;
    EXPECT_EQ(0u, data.cappedCounterB);
    data.SetCappedCounterB(c.value);
    EXPECT_EQ(c.stored, data.cappedCounterB) << c.value;
  }
}

TEST(PlayerGameData, HasIdInFiveSlotsLooksAtEachOfTheFive) {
  const tl_int32 ids[5] = {7, -1, 300, 0, 2147483647};
  for (tl_int32 id : {7, -1, 300, 0, 2147483647}) EXPECT_TRUE(NS_ZARN::HasIdInFiveSlots(ids, id)) << id;
  for (tl_int32 id : {8, -2, 301, 1}) EXPECT_FALSE(NS_ZARN::HasIdInFiveSlots(ids, id)) << id;
}

}  // namespace
