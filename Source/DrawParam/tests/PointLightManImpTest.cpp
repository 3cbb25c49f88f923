// The point-light manager on the game thread: indices from its stack, the direct lights'
// entities in its entity's lists, the draw environment's slot and the debug line.
#include <gtest/gtest.h>

#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/DrawParam/PointLightManImp.h"

namespace point_light_man_imp_test {

using namespace NS_ZARN;

const Vec4 kAt = {1, 2, 3, 1};
const Vec4 kRed = {1, 0, 0, 1};

// Without a system only the records move: the 513th light answers -1, a freed index is
// the next one handed out, and freeing it twice changes nothing.
TEST(PointLightManImp, IndicesComeFromTheStackAndAFreedOneComesBackFirst) {
  PointLightManImp* man = PointLightManImp::Create(nullptr);
  ASSERT_NE(nullptr, man);
  EXPECT_EQ(man, PointLightManImp::Create(nullptr));  // one only
  for (tl_int32 i = 0; i < PointLightManImp::kMaxLights; ++i) ASSERT_EQ(i, man->AllocDirectPointLight(kAt, kRed, 1, 5));
  EXPECT_EQ(-1, man->AllocDirectPointLight(kAt, kRed, 1, 5));
  man->FreePointLight(7);
  man->FreePointLight(7);
  man->FreePointLight(512);
  EXPECT_EQ(511, man->GetActiveCount());
  EXPECT_EQ(255, man->GetLight(7).type);
  EXPECT_EQ(7, man->AllocDirectPointLight(kAt, kRed, 1, 5));
  EXPECT_EQ(0u, man->GetPointLightEntity(600));
  PointLightManImp::Destroy();
  EXPECT_EQ(nullptr, PointLightManImp::GetInstance());
}

class PointLightManImpTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    env_ = DrawEnvMan::Create(&system_);
    Replay();
  }
  void TearDown() override {
    PointLightManImp::Destroy();
    DrawEnvMan::Delete();
    Replay();
    drawtest::DrawFixture::TearDown();
  }
  DrawEnvMan* env_ = nullptr;
};

// A direct light's entity joins the type-1 visible list of the manager's entity (in the
// draw environment's slot 3) with its position and ranges; freeing it takes it out and
// releases it; the manager's going empties the slot and releases its entity.
TEST_F(PointLightManImpTest, DirectLightsGoThroughTheManagersEntity) {
  DbgMenuStaticLabelNode root(u"root");
  PointLightManImp* man = PointLightManImp::Create(&system_, &root);
  const tl_int32 a = man->AllocDirectPointLight(kAt, kRed, 1.0f, 5.0f);
  const tl_int32 b = man->AllocDirectPointLight(Vec4{4, 5, 6, 1}, kRed, 2.0f, 8.0f);
  Replay();
  EXPECT_EQ(man->GetEntityHandle(), env_->GetSlot(PointLightManImp::kSlot));
  auto* entity = Get<PointLightManEntity>(man->GetEntityHandle());
  ASSERT_NE(nullptr, entity);
  auto* light = Get<DirectPointLightEntity>(man->GetPointLightEntity(a));
  ASSERT_NE(nullptr, light);
  EXPECT_EQ(light, entity->GetGroup(1).visibleHead);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 5}), (std::vector<float>{light->positionFar.x, light->positionFar.y,
                                                                  light->positionFar.z, light->positionFar.w}));
  man->SetPointLightPosition(a, Vec4{7, 8, 9, 1});
  Replay();
  EXPECT_EQ(7.0f, light->positionFar.x);

  // The debug line counts the active lights by type.
  ASSERT_NE(nullptr, man->GetDebugNode());
  dbgmenutest::RecordingDraw draw;
  PointLightManImp::DbgDraw(man, draw, 0);
  EXPECT_EQ(u"000:002:000:000/2", draw.Last());
  PointLightManImp::DbgDraw(man, draw, 1);
  EXPECT_EQ(u"unknown", draw.Last());

  const tl_uint32 first = man->GetPointLightEntity(a);
  man->FreePointLight(a);
  Replay();
  EXPECT_EQ(nullptr, Get(first));
  EXPECT_EQ(Get<PointLightEntity>(man->GetPointLightEntity(b)), entity->GetGroup(1).visibleHead);
  EXPECT_EQ(nullptr, entity->GetGroup(1).visibleHead->next);

  const tl_uint32 handle = man->GetEntityHandle(), second = man->GetPointLightEntity(b);
  PointLightManImp::Destroy();
  Replay();
  EXPECT_EQ(0u, env_->GetSlot(PointLightManImp::kSlot));
  EXPECT_EQ(nullptr, Get(handle));
  EXPECT_EQ(nullptr, Get(second));
  EXPECT_EQ(0u, root.GetChildCount());
}

}  // namespace point_light_man_imp_test
