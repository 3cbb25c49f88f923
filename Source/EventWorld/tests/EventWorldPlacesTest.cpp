// The event services' places in a bound world: a start point of the world's first block
// by entity id, else that block's first start point; nothing without a world or a layout.
// The player's signs find their map points through the same lookup.
#include <gtest/gtest.h>

#include <string>

#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace {

using namespace NS_ZARN;

reswrite::MsbEntryDesc StartPart(const char* name, tl_int32 id, float x) {
  reswrite::MsbEntryDesc e;
  e.name = name;
  e.type = 4;
  e.id = id;
  e.position[0] = x;
  e.position[2] = 2.0f;
  e.rotation[1] = x * 10.0f;
  return e;
}

TEST(EventWorldPlacesTest, AStartPointByIdFallsBackToTheFirstStartPointOfTheFirstBlock) {
  ASSERT_TRUE(MsbMan::Create());
  {
    Vec4 at, turn;
    EXPECT_FALSE(FindEventStartPoint(5, &at, &turn));  // no world
    reswrite::MsbDesc desc;
    desc.parts = {StartPart("c0000_0000", 7, 1.0f), StartPart("c0000_0001", -1, 2.0f),
                  StartPart("c0000_0002", 9, 3.0f)};
    const std::string bytes = reswrite::WriteMsb(desc);
    MsbResCap* layout =
        MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(nullptr, layout);
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
    SetEventWorld(&world);
    EXPECT_FALSE(FindEventStartPoint(5, &at, &turn));  // the first block has no layout yet
    world.GetBlockInfo(0)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
    struct Case {
      tl_int32 id;
      float x;
    };
    // 9 and 7 by their ids, a negative id the one without an id, 5 (missing) the first.
    for (const Case& c : {Case{9, 3.0f}, Case{7, 1.0f}, Case{-4, 2.0f}, Case{5, 1.0f}}) {
      ASSERT_TRUE(FindEventStartPoint(c.id, &at, &turn)) << c.id;
      EXPECT_EQ(c.x, at.x) << c.id;
      EXPECT_EQ(2.0f, at.z) << c.id;
      EXPECT_EQ(1.0f, at.w) << c.id;
      EXPECT_NEAR(c.x * 10.0f * 0.017453292f, turn.y, 1e-5f) << c.id;
    }
    EXPECT_FALSE(FindMapPointByEntityId(5, &at, &turn));  // no point manager
    world.GetBlockInfo(0)->SetActiveFiles(nullptr, nullptr, nullptr, nullptr, nullptr);
    SetEventWorld(nullptr);
    MsbMan::GetInstance()->ReleaseMsb(layout);
  }
  MsbMan::Destroy();
}

TEST(EventWorldPlacesTest, ThePlayersSignsFindTheirMapPointByEntityId) {
  ASSERT_TRUE(MsbMan::Create());
  {
    reswrite::MsbDesc desc;
    const float at[3] = {4.0f, 1.5f, -2.0f};
    reswrite::MsbEntryDesc point = reswrite::MsbPoint("p_sign", 0, {}, 14020, at);
    point.rotation[1] = 90.0f;
    const float elsewhere[3] = {0.0f, 0.0f, 0.0f};
    desc.regions = {reswrite::MsbPoint("p_other", 0, {}, 14021, elsewhere), point};
    const std::string bytes = reswrite::WriteMsb(desc);
    MsbResCap* layout =
        MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(nullptr, layout);
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
    world.GetBlockInfo(0)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
    PlayerInsLinks& links = GetPlayerInsLinks();
    tl_float32 position[3] = {9.0f, 9.0f, 9.0f};
    tl_float32 yaw = 7.0f;
    EXPECT_FALSE(links.FindMapPoint(0x0A000000, 14020, position, yaw));  // no point manager
    ASSERT_TRUE(WorldPointManImp::Create(&world));
    WorldPointManImp::GetInstance()->LoadBlock(0);
    ASSERT_TRUE(links.FindMapPoint(0x0A000000, 14020, position, yaw));
    EXPECT_EQ(4.0f, position[0]);
    EXPECT_EQ(1.5f, position[1]);
    EXPECT_EQ(-2.0f, position[2]);
    EXPECT_NEAR(1.5707964f, yaw, 1e-5f);
    // A missing id and the id of no target leave the sign where it was.
    position[0] = 9.0f;
    EXPECT_FALSE(links.FindMapPoint(0x0A000000, 14099, position, yaw));
    EXPECT_FALSE(links.FindMapPoint(0x0A000000, -1, position, yaw));
    EXPECT_EQ(9.0f, position[0]);
    WorldPointManImp::GetInstance()->ReleaseBlock(0);
    WorldPointManImp::Destroy();
    world.GetBlockInfo(0)->SetActiveFiles(nullptr, nullptr, nullptr, nullptr, nullptr);
    MsbMan::GetInstance()->ReleaseMsb(layout);
  }
  MsbMan::Destroy();
}

// Two loaded blocks hold points of the same entity id: a player's sign takes the first
// point of the id in the player's own block, whichever block loaded last.
TEST(EventWorldPlacesTest, ThePlayersSignsTakeThePointOfThePlayersBlock) {
  ASSERT_TRUE(MsbMan::Create());
  {
    const float first[3] = {1.0f, 0.0f, 0.0f}, second[3] = {2.0f, 0.0f, 0.0f}, other[3] = {3.0f, 0.0f, 0.0f};
    reswrite::MsbDesc a;
    a.regions = {reswrite::MsbPoint("p_a0", 0, {}, 14020, first), reswrite::MsbPoint("p_a1", 0, {}, 14020, second)};
    reswrite::MsbDesc b;
    b.regions = {reswrite::MsbPoint("p_b0", 0, {}, 14021, first), reswrite::MsbPoint("p_b1", 0, {}, 14020, other)};
    const std::string bytesA = reswrite::WriteMsb(a), bytesB = reswrite::WriteMsb(b);
    MsbResCap* layoutA =
        MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytesA.data(), static_cast<tl_uint32>(bytesA.size()));
    MsbResCap* layoutB =
        MsbMan::GetInstance()->LoadMsb(u"m10_01_00_00", bytesB.data(), static_cast<tl_uint32>(bytesB.size()));
    ASSERT_NE(nullptr, layoutA);
    ASSERT_NE(nullptr, layoutB);
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
    world.GetBlockInfo(0)->SetActiveFiles(layoutA, nullptr, nullptr, nullptr, nullptr);
    world.GetBlockInfo(1)->SetActiveFiles(layoutB, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(WorldPointManImp::Create(&world));
    PlayerInsLinks& links = GetPlayerInsLinks();
    struct Case {
      tl_int32 firstLoaded;
      tl_int32 mapId;
      tl_int32 entityId;
      bool found;
      float x;
    };
    const Case cases[] = {
        {0, 0x0A000000, 14020, true, 1.0f},   // the first of the block's two points
        {0, 0x0A010000, 14020, true, 3.0f},   // the other block's own point
        {1, 0x0A000000, 14020, true, 1.0f},   // whichever block loaded last
        {1, 0x0A010000, 14020, true, 3.0f},
        {0, 0x0A000000, 14021, false, 9.0f},  // only the other block has it
        {0, 0x0A020000, 14020, false, 9.0f},  // a block the world does not hold
    };
    for (const Case& c : cases) {
      WorldPointManImp::GetInstance()->LoadBlock(c.firstLoaded);
      WorldPointManImp::GetInstance()->LoadBlock(1 - c.firstLoaded);
      tl_float32 position[3] = {9.0f, 9.0f, 9.0f};
      tl_float32 yaw = 0.0f;
      EXPECT_EQ(c.found, links.FindMapPoint(c.mapId, c.entityId, position, yaw)) << c.mapId << " " << c.entityId;
      EXPECT_EQ(c.x, position[0]) << c.firstLoaded << " " << c.mapId << " " << c.entityId;
      WorldPointManImp::GetInstance()->ReleaseBlock(0);
      WorldPointManImp::GetInstance()->ReleaseBlock(1);
    }
    WorldPointManImp::Destroy();
    world.GetBlockInfo(0)->SetActiveFiles(nullptr, nullptr, nullptr, nullptr, nullptr);
    world.GetBlockInfo(1)->SetActiveFiles(nullptr, nullptr, nullptr, nullptr, nullptr);
    MsbMan::GetInstance()->ReleaseMsb(layoutA);
    MsbMan::GetInstance()->ReleaseMsb(layoutB);
  }
  MsbMan::Destroy();
}

}  // namespace
