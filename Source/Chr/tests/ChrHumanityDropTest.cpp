// A boss kill's humanity counters over the event flag store: the area row's points (16
// flags from its base, most significant first) and level (the 4 flags after them), the
// points stopping at 65000 and the level at 10, and a level reached only when its
// threshold is not "never" and the points have come up to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Source/Chr/ChrDamageRules.h"
#include "Source/Event/AreaCounterFlags.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/tests/PlayerTestSupport.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace {

using namespace NS_ZARN;

constexpr tl_int32 kRow = 1000800;
constexpr tl_int32 kBase = 8700;

class HumanityCounters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tables_.Ready());
    // Thresholds by level: 2, 5, never, then 10 for levels 3 to 9.
    paramgen::RowBuilder row;
    row.Size(0x20).At(0x08).S32(kBase);
    const std::uint16_t thresholds[10] = {2, 5, 0xFFFF, 10, 10, 10, 10, 10, 10, 10};
    for (int k = 0; k < 10; ++k) row.At(0x0C + 2 * k).U16(thresholds[k]);
    playertest::ParamTables::Load(u"GameAreaParam", {{static_cast<std::uint32_t>(kRow), row}}, 0x20);
    store_ = ZarnEventFlagManImp::Create();
    ASSERT_NE(store_, nullptr);
    ASSERT_TRUE(store_->IsReady());
    ASSERT_NE(SoloSetRowRef(area_, kSoloGameAreaParam, kRow), nullptr);
  }
  void TearDown() override { ZarnEventFlagManImp::Destroy(); }

  playertest::ParamTables tables_;
  ZarnEventFlagManImp* store_ = nullptr;
  ParamRowRef area_;
};

TEST_F(HumanityCounters, CountsAndLevelsAtTheirBounds) {
  AreaCounterFlags flags(store_);
  const struct {
    tl_uint32 points, level;  // before
    tl_int32 added;
    tl_uint32 pointsAfter, levelAfter;
    bool granted;
  } cases[] = {
      {0, 0, 1, 1, 0, false},            // level 0 needs 2
      {1, 0, 1, 2, 1, true},             // reached exactly
      {2, 1, 2, 4, 1, false},            // level 1 needs 5
      {4, 1, 7, 11, 2, true},            // past it; one level a kill
      {11, 2, 1000, 1011, 2, false},     // level 2 is never reached
      {64990, 3, 9, 64999, 4, true},     // below the cap
      {64999, 3, 5, 65000, 4, true},     // stops at 65000
      {65000, 9, 1, 65000, 10, true},    // the last level
      {65000, 10, 1, 65000, 10, false},  // no level after 10
      {9, 3, 0, 9, 3, false},            // nothing drawn: nothing counted
      {9, 3, -4, 9, 3, false},
  };
  for (const auto& c : cases) {
    store_->SetEventFlagBits(kBase, 16, c.points);
    store_->SetEventFlagBits(kBase + 16, 4, c.level);
    const bool granted = ChrRuleDamageLinks::CountHumanityDrop(area_, flags, c.added);
    EXPECT_EQ(granted, c.granted) << c.points << " + " << c.added;
    EXPECT_EQ(static_cast<tl_uint32>(GetAreaCount(area_, flags)), c.pointsAfter) << c.points << " + " << c.added;
    EXPECT_EQ(static_cast<tl_uint32>(GetAreaLevel(area_, flags)), c.levelAfter) << c.points << " + " << c.added;
  }
  // The fields lie in the flags themselves: points 5 (...0101) end at flag base + 15, level
  // 1 at base + 19; nothing beyond the 20 flags is touched.
  store_->SetEventFlagBits(kBase, 16, 0);
  store_->SetEventFlagBits(kBase + 16, 4, 0);
  ASSERT_FALSE(ChrRuleDamageLinks::CountHumanityDrop(area_, flags, 1));
  ASSERT_TRUE(ChrRuleDamageLinks::CountHumanityDrop(area_, flags, 4));
  std::vector<tl_int32> set;
  for (tl_int32 f = kBase - 5; f < kBase + 30; ++f) {
    if (store_->GetEventFlag(f, false)) set.push_back(f);
  }
  EXPECT_EQ(set, (std::vector<tl_int32>{kBase + 13, kBase + 15, kBase + 19}));
}

TEST_F(HumanityCounters, NoRowOrNoStoreCountsNothing) {
  AreaCounterFlags flags(store_);
  ParamRowRef none;
  EXPECT_FALSE(SoloSetRowRef(none, kSoloGameAreaParam, GetAreaRowIdOfChr(100)));  // not an area's play region
  EXPECT_FALSE(ChrRuleDamageLinks::CountHumanityDrop(none, flags, 5));
  EXPECT_EQ(GetAreaRowIdOfChr(100000), kRow);  // the first block of area 10
  AreaCounterFlags absent(nullptr);
  EXPECT_FALSE(ChrRuleDamageLinks::CountHumanityDrop(area_, absent, 5));
  EXPECT_EQ(store_->GetEventFlagBits(kBase, false, 16), 0u);
}

}  // namespace
