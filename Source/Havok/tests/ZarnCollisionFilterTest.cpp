/*
 * Checks which pairs of bodies, and which rays, the collision filter lets meet. The 64 by 64 layer
 * table is compared as bit sets, one row at a time, for several values of the kick type property.
 * Further tests put group, owner and sub-part bits into the filter info and ask the filter
 * directly, then let boxes fall in the simulated world to see the same decisions take effect. The
 * property table is global state, so it has to be set up before a filter is built and destroyed
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnCollisionFilter.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Sys/GamePropertyTable.h"

namespace zarncollisionfiltertest {

using havoktest::HavokFixture;
using havoktest::TestIns;
using NS_ZARN::ZarnCollisionFilter;

// The layer table for kick type 2, row by row, as the layers each row collides with.
const char* const kExpectedRows[64] = {
    "0-63",
    "0-2, 4, 11, 12, 17-20, 27, 28, 31, 44, 54",
    "0-2, 11, 12, 17-20, 27, 28, 30, 31, 44",
    "0, 27, 28",
    "0, 1, 17-20, 27, 28",
    "0, 5, 17-20, 27, 28, 30, 31",
    "0, 17-20, 27, 28, 31",
    "0, 17-20, 27, 28, 30, 31",
    "0, 9, 13, 15, 21-25, 47",
    "0, 8, 9, 11, 12, 17-22, 26, 28, 47, 48",
    "0, 10, 17-19, 21-25, 27, 28, 47",
    "0-2, 9, 13, 15, 21-25, 44, 45, 47, 52",
    "0-2, 9, 13, 15, 21-25, 36, 44, 45, 47",
    "0, 8, 11, 12, 16",
    "0, 16",
    "0, 8, 11, 12, 16",
    "0, 13-15",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 36, 37, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 37, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 17-22, 27, 28, 40-43, 46-48, 51",
    "0, 8-12, 17-21, 26, 28, 47, 48",
    "0, 8-12, 17-20, 26, 28, 48",
    "0, 8, 10-12, 17-19, 27, 28, 34, 35",
    "0, 8, 10-12, 17-19, 26, 28, 34, 35",
    "0, 8, 10-12, 17-19, 35",
    "0, 9, 21, 22, 24, 41-43, 46, 48",
    "0-7, 10, 17-20, 23, 36-38, 40, 51, 54, 55",
    "0-7, 9, 10, 17-24, 36-38, 40, 42, 43, 46, 48, 51, 54, 55",
    "0, 36",
    "0, 2, 5, 7, 38",
    "0-2, 5-7, 38, 40",
    "33",
    "32, 34",
    "0, 23, 24, 33",
    "0, 23-25",
    "0, 12, 17, 27-29",
    "0, 17, 18, 27, 28",
    "0, 27, 28, 30, 31, 39",
    "0, 38",
    "0, 17-20, 27, 28, 31",
    "0, 17-20, 26",
    "0, 17-20, 26, 28",
    "0, 17-20, 26, 28",
    "0-2, 11, 12, 44",
    "0, 11, 12",
    "0, 17-20, 26, 28",
    "0, 8-12, 17-21, 47, 48",
    "0, 9, 17-22, 26, 28, 47, 48",
    "0, 50",
    "0, 49",
    "0, 17-20, 27, 28",
    "11",
    "",
    "0, 1, 27, 28, 54",
    "0, 27, 28",
    "", "", "", "", "", "", "", "",
};

// The row as a 64-bit set.
tl_uint64 ExpectedRow(int row) {
  // Parses one row of text. For "0-2, 4" the first number is 0, the dash brings in 2, bits 0 to 2
  // are set, the separators are skipped and 4 follows, giving 0x17. An empty row skips the loop
  // and yields 0, which matters because std::stoi throws on empty text.
  tl_uint64 bits = 0;
  const std::string text = kExpectedRows[row];
  size_t p = 0;
  while (p < text.size()) {
    size_t end = 0;
    const int first = std::stoi(text.substr(p), &end);
    // std::stoi reports in end how many characters it used, so p moves on by that much, and by one
    // more for the dash of a range.
    p += end;
    int last = first;
    if (p < text.size() && text[p] == '-') {
      last = std::stoi(text.substr(p + 1), &end);
      p += end + 1;
    }
    // The 1 must be 64 bits wide, since k goes up to 63.
    for (int k = first; k <= last; ++k) bits |= 1ull << k;
    while (p < text.size() && (text[p] == ',' || text[p] == ' ')) ++p;
  }
  return bits;
}

tl_uint64 ActualRow(const ZarnCollisionFilter& filter, int row) {
  // Asks in one direction, (row, k), because the table is not symmetric: row 0 accepts layer 53
  // while row 53 is empty.
  tl_uint64 bits = 0;
  for (int k = 0; k < 64; ++k)
    if (filter.IsLayerPairEnabled(row, k)) bits |= 1ull << k;
  return bits;
}

class ZarnCollisionFilterTest : public HavokFixture {
 protected:
  // Build leaves a global property table behind, and without this a later test would inherit its
  // kick type.
  ~ZarnCollisionFilterTest() override { NS_ZARN::DestroyGamePropertyTable(); }
  // A filter built with the kick type (none: the property is absent).
  static ZarnCollisionFilter* Build(const char16_t* kickType) {
    // Clearing first makes a null kick type mean that the property is absent, even when an earlier
    // Build in the same test had set it.
    NS_ZARN::DestroyGamePropertyTable();
    if (kickType) {
      NS_ZARN::CreateGamePropertyTable();
      NS_ZARN::GetGamePropertyTable()->Set(u"Game.DeadRagdollKickType", kickType);
    }
    // The property is in place before construction, so the filter can read it while it builds its
    // table. The caller owns the result and releases it with removeReference.
    return new ZarnCollisionFilter();
  }
};

TEST_F(ZarnCollisionFilterTest, TheLayerTableForKickTypeTwoMatchesRowByRow) {
  // An absent property must give the same table as "2". The cast gives both list elements one
  // type; a bare nullptr would not match the string's pointer type.
  for (const char16_t* kick : {static_cast<const char16_t*>(nullptr), u"2"}) {
    ZarnCollisionFilter* filter = Build(kick);
    for (int row = 0; row < 64; ++row) EXPECT_EQ(ExpectedRow(row), ActualRow(*filter, row)) << "row " << row;
    EXPECT_TRUE(filter->IsLayerPairEnabled(17, 28));
    EXPECT_FALSE(filter->IsLayerPairEnabled(17, 29));
    EXPECT_TRUE(filter->IsLayerPairEnabled(0, 53));
    EXPECT_FALSE(filter->IsLayerPairEnabled(53, 0));
    // 81 and 156 leave 17 and 28 modulo 64, the pair found enabled above.
    EXPECT_TRUE(filter->IsLayerPairEnabled(64 + 17, 128 + 28));  // layers modulo 64
    filter->removeReference();
  }
}

// A kick type changes row 9 and mirrors the change in column 9 of the other rows. With "1", row 9
// gains layers 1, 2 and 54 and loses 8, so rows 1, 2 and 54 gain layer 9 and row 8 loses it. "7"
// stands for a value outside 0 to 2 and behaves like "0".
TEST_F(ZarnCollisionFilterTest, KickTypesOneAndZeroChangeTheNinthLayer) {
  const struct {
    const char16_t* kick;
    tl_uint64 add;     // bits of row 9 enabled in addition to the kick-type-2 row
    tl_uint64 remove;  // bits of row 9 the kick type drops
  } cases[] = {
      {u"1", (1ull << 1) | (1ull << 2) | (1ull << 54), 1ull << 8},
      {u"0", 0, (1ull << 8) | (1ull << 11) | (1ull << 12)},
      {u"7", 0, (1ull << 8) | (1ull << 11) | (1ull << 12)},
  };
  for (const auto& c : cases) {
    ZarnCollisionFilter* filter = Build(c.kick);
    EXPECT_EQ((ExpectedRow(9) | c.add) & ~c.remove, ActualRow(*filter, 9));
    for (int row = 0; row < 64; ++row) {
      if (row == 9) continue;
      tl_uint64 expected = ExpectedRow(row);
      // The shift binds tighter than the &, so this tests bit number row of the mask.
      if (c.add >> row & 1) expected |= 1ull << 9;
      if (c.remove >> row & 1) expected &= ~(1ull << 9);
      EXPECT_EQ(expected, ActualRow(*filter, row)) << "row " << row;
    }
    filter->removeReference();
  }
}

TEST_F(ZarnCollisionFilterTest, GroupsOwnersSubPartsAndTheOwnOwnerBit) {
  int ownerA = 0, ownerB = 0;
  // a1 and a2 are separate instances with one owner, so the cases can tell same owner from same
  // instance.
  TestIns a1(World(), &ownerA), a2(World(), &ownerA), b(World(), &ownerB);
  auto info = [](tl_uint32 layer, tl_uint32 group, tl_uint32 sub, bool own) {
    // The layer fills bits 0 to 5, the group starts at bit 6 and the sub-part at bit 24. For
    // example, layer 1 in group 2 is 1 | 128 = 129. A layer above 63 would spill into the group.
    return layer | group << 6 | sub << 24 | (own ? ZarnCollisionFilter::kOwnOwnerOnly : 0);
  };
  const struct {
    TestIns* insA;
    tl_uint32 infoA;
    TestIns* insB;
    tl_uint32 infoB;
    // Zero means unset for both groups and sub-parts: two bodies in group 0 may collide, and so
    // may two bodies of one owner that both have sub-part 0. The own-owner bit on either side is
    // enough to refuse a body of another owner, but it has no effect when one body has no owner at
    // all.
    bool collide;
  } cases[] = {
      {&a1, info(1, 2, 0, false), &b, info(1, 2, 0, false), false},  // same group
      {&a1, info(1, 1, 0, false), &b, info(1, 2, 0, false), true},
      {&a1, info(9, 0, 3, false), &a2, info(9, 0, 3, false), false},  // same owner, same sub-part
      {&a1, info(9, 0, 3, false), &a2, info(9, 0, 4, false), true},
      {&a1, info(9, 0, 0, false), &a2, info(9, 0, 3, false), true},
      {&a1, info(9, 0, 3, false), &b, info(9, 0, 3, false), true},    // other owner
      {&a1, info(17, 0, 0, true), &b, info(18, 0, 0, false), false},  // own-owner-only
      {&a1, info(17, 0, 0, false), &b, info(18, 0, 0, true), false},
      {&a1, info(17, 0, 0, false), &b, info(18, 0, 0, false), true},
      {&a1, info(17, 0, 0, true), &a2, info(18, 0, 0, true), true},
      {nullptr, info(17, 0, 0, true), &b, info(18, 0, 0, false), true},  // no owner
      {&a1, info(17, 0, 0, false), &b, info(29, 0, 0, false), false},
  };
  const ZarnCollisionFilter* filter = manager_->GetGameFilter();
  for (const auto& c : cases) {
    // The boxes may overlap at the origin, since the filter is called directly and no frame is run
    // in this test.
    hkpRigidBody* bodyA = MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, c.infoA);
    hkpRigidBody* bodyB = MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, c.infoB);
    if (c.insA) c.insA->AddBody(bodyA);
    c.insB->AddBody(bodyB);
    EXPECT_EQ(c.collide, filter->isCollisionEnabled(*bodyA->getCollidable(), *bodyB->getCollidable()))
        << std::hex << c.infoA << " " << c.infoB;
    // A body given to no instance is still owned by the test.
    if (!c.insA) bodyA->removeReference();
  }
  // Rays: layer and group only.
  hkpRigidBody* target = MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 31 | ZarnCollisionFilter::kOwnOwnerOnly);
  b.AddBody(target);
  hkpWorldRayCastInput ray;
  ray.m_filterInfo = 40;
  EXPECT_TRUE(filter->isCollisionEnabled(ray, *target->getCollidable()));
  EXPECT_TRUE(KitWorld()->isRayEnabled(ray, *target->getCollidable()));
  target->getCollidableRw()->setCollisionFilterInfo(30);
  EXPECT_FALSE(filter->isCollisionEnabled(ray, *target->getCollidable()));
  // 2 << 6 puts both the ray and the target in group 2, and sharing a group blocks a layer pair
  // that passed before.
  ray.m_filterInfo = 40 | 2 << 6;
  target->getCollidableRw()->setCollisionFilterInfo(31 | 2 << 6);
  EXPECT_FALSE(filter->isCollisionEnabled(ray, *target->getCollidable()));
}

TEST_F(ZarnCollisionFilterTest, BodiesWhoseLayersDoNotMeetFallThroughEachOther) {
  const struct {
    tl_uint32 floorLayer, boxLayer;
    bool rests;
  } cases[] = {{17, 28, true}, {17, 29, false}, {32, 33, true}, {53, 53, false}};
  for (const auto& c : cases) {
    int owner1 = 0, owner2 = 0;
    TestIns floorIns(World(), &owner1), boxIns(World(), &owner2);
    // The floor's centre at -0.5 and half height of 0.5 put its top at y 0, so a box with half
    // size 0.5 comes to rest with its centre at 0.5.
    floorIns.Want(floorIns.AddBody(MakeBox(hkVector4(0, -0.5f, 0), 10, hkpMotion::MOTION_FIXED, c.floorLayer, 0.5f)), true);
    boxIns.Want(boxIns.AddBody(MakeBox(hkVector4(0, 1, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, c.boxLayer)), true);
    for (int i = 0; i < 60; ++i) Frame();
    const hkReal y = boxIns.Body(0)->getPosition().y;
    if (c.rests) {
      EXPECT_NEAR(0.5f, y, 0.1f) << c.floorLayer << " " << c.boxLayer;
    } else {
      EXPECT_LT(y, -5.0f) << c.floorLayer << " " << c.boxLayer;
    }
    // Both bodies are withdrawn while their instances still exist, so that the next case does not
    // start with this floor in the way.
    floorIns.Want(0, false);
    boxIns.Want(0, false);
    World()->PreUpdate();
  }
}

// The body must travel more than 22 units along x, from 2498 past 2520. The drop in y shows that
// gravity still acts on it, and the last two checks show that it was neither made fixed nor taken
// out of the world.
TEST_F(ZarnCollisionFilterTest, ABodyCrossingTheBorderKeepsSimulating) {
  int owner = 0;
  TestIns ins(World(), &owner);
  hkpRigidBody* body = MakeBox(hkVector4(2498, 0, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, 0);
  body->setLinearVelocity(hkVector4(30, 0, 0));
  ins.Want(ins.AddBody(body), true);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_GT(body->getPosition().x, 2520.0f);
  EXPECT_LT(body->getPosition().y, -3.0f);
  EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, body->getMotionType());
  EXPECT_EQ(KitWorld(), body->getWorld());
}

}  // namespace zarncollisionfiltertest
