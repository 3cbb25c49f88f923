// The cut events' lights through the field's point-light backend the program installs:
// each reaches the game-side point-light manager, whose per-frame cull puts it in its
// kind's list for the scene pass to take, follows its moves and is given back at the end.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/FieldArea/FieldPointLights.h"

namespace remo_field_light_test {

using namespace NS_ZARN;

class RemoFieldLightTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    DrawEnvMan::Create(&system_);
    Replay();
    SetWorldPointLightBackend(&backend_);
  }
  void TearDown() override {
    SetWorldPointLightBackend(nullptr);
    PointLightManImp::Destroy();
    DrawEnvMan::Delete();
    Replay();
    drawtest::DrawFixture::TearDown();
  }
  FieldPointLights backend_;
};

TEST_F(RemoFieldLightTest, ACutEventsLightIsCulledPickedMovedAndGivenBack) {
  RemoFieldLight cut;
  // No point-light manager yet: nothing to light with.
  EXPECT_EQ(-1, cut.Allocate(0x0B00, 2, 11, Vec4{0, 0, 2, 0}));
  PointLightManImp* lights = PointLightManImp::Create(&system_);
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(-1, cut.Allocate(0x0B00, 4, 11, Vec4{0, 0, 2, 0})) << "a kind outside 0-3";
  const tl_int32 index = cut.Allocate(0x0B00, 2, 11, Vec4{0, 0, 2, 0});
  ASSERT_GE(index, 0);
  EXPECT_EQ(1, lights->GetActiveCount());
  const tl_uint32 camera = Make<TLHG::HGCameraEntitySeed>();
  lights->UpdateVisibleLights(camera, 0xFFFFFFFFu);
  Replay();
  auto* entity = Get<PointLightManEntity>(lights->GetEntityHandle());
  ASSERT_NE(entity, nullptr);
  tl_uint32 out[PointLightManEntity::kMaxPicked] = {};
  // A draw whose box holds the light and whose groups hold its kind takes it.
  ASSERT_EQ(1, entity->FindOverlapping(out, Vec4{-1, -1, 1, 1}, Vec4{1, 1, 3, 1}, 0x4u));
  EXPECT_EQ(out[0], lights->GetPointLightEntity(index));
  EXPECT_EQ(0, entity->FindOverlapping(out, Vec4{-1, -1, 1, 1}, Vec4{1, 1, 3, 1}, 0x3u));
  // It follows the cut's moves.
  cut.Move(index, Vec4{0, 0, 6, 0});
  lights->UpdateVisibleLights(camera, 0xFFFFFFFFu);
  Replay();
  EXPECT_EQ(0, entity->FindOverlapping(out, Vec4{-1, -1, 1, 1}, Vec4{1, 1, 3, 1}, 0x4u));
  EXPECT_EQ(1, entity->FindOverlapping(out, Vec4{-1, -1, 5, 1}, Vec4{1, 1, 7, 1}, 0x4u));
  // Given back at the end of the cut.
  const tl_uint32 light = lights->GetPointLightEntity(index);
  cut.Free(index);
  Replay();
  EXPECT_EQ(0, lights->GetActiveCount());
  EXPECT_EQ(nullptr, Get(light));
  EXPECT_EQ(0, entity->FindOverlapping(out, Vec4{-1, -1, 5, 1}, Vec4{1, 1, 7, 1}, 0x4u));
}

}  // namespace remo_field_light_test
