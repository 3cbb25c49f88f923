// The event services' places in a bound world: a start point of the world's first block
// by entity id, else that block's first start point; nothing without a world or a layout.
#include <gtest/gtest.h>

#include <string>

#include "Source/Event/World/EventEntityLookups.h"
#include "Source/Game/Field/WorldInfo.h"
#include "Source/Game/Field/WorldRes.h"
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

}  // namespace
