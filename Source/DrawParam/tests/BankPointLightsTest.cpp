// The point lights that read point-light banks: one row, and rows by id blended over
// time through the draw-parameter table; and the manager's allocation of both.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"

#include "Source/DrawParam/BankPointLights.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/DrawParam/tests/DrawParamTestSupport.h"

namespace bank_point_lights_test {

using namespace NS_ZARN;
using drawparamtest::RowBuilder;

class BankPointLightsTest : public drawparamtest::ParamFixture {
 protected:
  void SetUp() override {
    drawparamtest::ParamFixture::SetUp();
    man_ = DrawParamManImp::Create(&system_);
    // Default slot: row 0 near 5 far 5 red at 50 %; row 1 near 0 far 10 blue at 100 %.
    RowBuilder a, b;
    a.F32(5).F32(5).S16(255).S16(0).S16(0).S16(50);
    b.F32(0).F32(10).S16(0).S16(0).S16(255).S16(100);
    Load(u"default_point", "POINT_LIGHT_BANK", {a.Get(), b.Get()});
    Replay();
    bank_ = man_->GetSlot(11).cells[0][DrawParamManImp::kPointLight].entity;
  }
  void TearDown() override {
    PointLightManImp::Destroy();
    DrawParamManImp::Destroy();
    Replay();
    drawparamtest::ParamFixture::TearDown();
  }
  DrawParamManImp* man_ = nullptr;
  tl_uint32 bank_ = 0;
};

TEST_F(BankPointLightsTest, ABankLightShowsItsRow) {
  const Vec4 at = {1, 2, 3, 1};
  auto* lost = Get<BankPointLightEntity>(Make<BankPointLightEntitySeed>(0x80000123u, 0, at));
  Vec4 v[2], lo, hi;
  lost->GetLightValue(v);
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1}), (std::vector<float>{v[0].x, v[0].y, v[0].z, v[0].w, v[1].x, v[1].y, v[1].z, v[1].w}));
  lost->GetBounds(&lo, &hi);
  EXPECT_EQ(lo.x, 1.0f);
  EXPECT_EQ(hi.x, 1.0f);
  auto* light = Get<BankPointLightEntity>(Make<BankPointLightEntitySeed>(bank_, 0, at));
  light->GetLightValue(v);
  EXPECT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[0].w, 100000.0f);  // near = far
  EXPECT_FLOAT_EQ(v[1].x, 0.5f);
  EXPECT_EQ(v[1].w, 5.0f);
  light->GetBounds(&lo, &hi);
  EXPECT_EQ(hi.y, 7.0f);
  light->SetBankIdNow(-1);
  light->GetLightValue(v);
  EXPECT_EQ(v[1].w, 1.0f);
}

TEST_F(BankPointLightsTest, ALerpBankLightBlendsOverTimeAndTurnsBack) {
  const tl_uint32 handle = Make<LerpBankPointLightEntitySeed>(man_->GetEntityHandle(), tl_int16{0x0B00}, Vec4{0, 0, 0, 1});
  auto* light = Get<LerpBankPointLightEntity>(handle);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetFarRange(), 5.0f);
  light->SetBankId(0x0B01, 2.0f);
  std::vector<float> factors;
  for (int i = 0; i < 3; ++i) {
    light->Step(0.5f);
    factors.push_back(light->blend.factor);
  }
  EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f}), factors);
  EXPECT_FLOAT_EQ(light->GetFarRange(), 8.75f);
  Vec4 v[2];
  light->GetLightValue(v);
  EXPECT_FLOAT_EQ(v[1].z, 0.75f);
  EXPECT_FLOAT_EQ(v[1].x, 0.125f);
  // Back to the first row with the same time: the blend runs backwards from 1 - 0.75.
  light->SetBankId(0x0B00, 2.0f);
  EXPECT_FLOAT_EQ(light->blend.factor, 0.25f);
  EXPECT_FLOAT_EQ(light->GetFarRange(), 8.75f);
  for (int i = 0; i < 4; ++i) light->Step(0.5f);
  EXPECT_EQ(light->blend.fromId, 0x0B00);
  EXPECT_EQ(light->GetFarRange(), 5.0f);
  // A slot without a point-light bank reads the default slot's.
  light->SetBankIdNow(0x0301);
  EXPECT_EQ(light->GetFarRange(), 10.0f);
}

TEST_F(BankPointLightsTest, TheManagerMakesBothKinds) {
  PointLightManImp* lights = PointLightManImp::Create(&system_);
  const tl_int32 lantern = lights->AllocLerpBankPointLight(Vec4{0, 0, 0, 1}, 0x0B01);
  const tl_int32 lamp = lights->AllocPointLight(1, 2, bank_, Vec4{0, 0, 0, 1});
  const tl_int32 stray = lights->AllocPointLight(7, 3, bank_, Vec4{0, 0, 0, 1});
  Replay();
  EXPECT_EQ(lights->GetLight(lantern).type, 0);
  EXPECT_EQ(lights->GetLight(lamp).type, 2);
  EXPECT_NE(lights->GetLight(lamp).bankRow, nullptr);
  EXPECT_EQ(lights->GetLight(stray).bankRow, nullptr);
  auto* lerp = Get<LerpBankPointLightEntity>(lights->GetPointLightEntity(lantern));
  ASSERT_NE(lerp, nullptr);
  EXPECT_EQ(lerp->GetFarRange(), 10.0f);
  auto* bank = Get<BankPointLightEntity>(lights->GetPointLightEntity(lamp));
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->type, 2);
  EXPECT_EQ(lights->GetActiveCount(), 3);
}

// A lantern's light: a lerp-bank light the manager turns to another row over a time and
// steps each frame through its entity; unknown indices send nothing.
TEST_F(BankPointLightsTest, TheManagerTurnsAndStepsALerpLight) {
  PointLightManImp* lights = PointLightManImp::Create(&system_);
  const tl_int32 lantern = lights->AllocLerpBankPointLight(Vec4{0, 0, 0, 1}, 0x0B00);
  Replay();
  auto* lerp = Get<LerpBankPointLightEntity>(lights->GetPointLightEntity(lantern));
  ASSERT_NE(lerp, nullptr);
  EXPECT_EQ(lerp->GetFarRange(), 5.0f);
  lights->SetPointLightBank(lantern, 0x0B01, 0.5f);
  lights->StepPointLight(lantern, 0.25f);
  Replay();
  EXPECT_EQ(lerp->blend.toId, 0x0B01);
  EXPECT_FLOAT_EQ(lerp->blend.factor, 0.5f);
  EXPECT_FLOAT_EQ(lerp->GetFarRange(), 7.5f);
  // The same row again changes nothing; the next step ends the turn.
  lights->SetPointLightBank(lantern, 0x0B01, 0.5f);
  lights->StepPointLight(lantern, 0.25f);
  Replay();
  EXPECT_EQ(lerp->GetFarRange(), 10.0f);
  const auto before = Recorded().size();
  lights->SetPointLightBank(600, 0x0B00, 0.5f);
  lights->StepPointLight(-1, 0.25f);
  lights->StepPointLight(lantern + 1, 0.25f);  // no light there
  EXPECT_EQ(before, Recorded().size());
}

// A placed light (kind 3, as the map layouts' light events ask for it) is culled into its
// kind's list by the renderer's per-frame pass and then taken by a draw whose point-light
// groups hold bit 3 (characters: 15), not by one without it (map pieces: 7); it leaves
// the list when freed.
TEST_F(BankPointLightsTest, APlacedLightIsPickedByDrawsOfItsKind) {
  PointLightManImp* lights = PointLightManImp::Create(&system_);
  const tl_int32 placed = lights->AllocPointLight(1, 3, bank_, Vec4{0, 2, 0, 0});
  const tl_uint32 camera = Make<TLHG::HGCameraEntitySeed>();
  lights->UpdateVisibleLights(camera, 0xFFFFFFFFu);
  Replay();
  auto* entity = Get<PointLightManEntity>(lights->GetEntityHandle());
  ASSERT_NE(entity, nullptr);
  const Vec4 lo = {-1, -1, 1, 1}, hi = {1, 1, 3, 1};
  tl_uint32 out[PointLightManEntity::kMaxPicked] = {};
  ASSERT_EQ(1, entity->FindOverlapping(out, lo, hi, 15u));
  EXPECT_EQ(out[0], lights->GetPointLightEntity(placed));
  EXPECT_EQ(0, entity->FindOverlapping(out, lo, hi, 7u));
  // Out of its reach (far 10 around (0, 2, 0)) nothing is taken.
  EXPECT_EQ(0, entity->FindOverlapping(out, Vec4{20, 20, 20, 1}, Vec4{21, 21, 21, 1}, 15u));
  lights->FreePointLight(placed);
  lights->UpdateVisibleLights(camera, 0xFFFFFFFFu);
  Replay();
  EXPECT_EQ(0, entity->FindOverlapping(out, lo, hi, 15u));
}

}  // namespace bank_point_lights_test
