// The point-light manager's entity: its lists through the three commands, culling and
// sorting by a camera, picking for a model's box, and the direct light's values.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/DrawParam/BankPointLights.h"
#include "Source/DrawParam/PointLightManEntity.h"

namespace point_light_man_entity_test {

using namespace NS_ZARN;
using Cmd = NS_ZARN::HGCommandWriter;

class PointLightManEntityTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    man_ = Make<PointLightManEntitySeed>();
    camera_ = Make<TLHG::HGCameraEntitySeed>();  // at the origin, looking along +z
  }
  PointLightManEntity* Man() { return Get<PointLightManEntity>(man_); }
  // A light at (x, y, z) of that reach, red = id for telling them apart.
  tl_uint32 Light(float x, float y, float z, float reach, float id = 0) {
    return Make<DirectPointLightEntitySeed>(Vec4{x, y, z, reach}, Vec4{id, 0, 0, 0});
  }
  // The handles of a list, head first.
  std::vector<tl_uint32> List(const PointLightEntity* head) {
    std::vector<tl_uint32> out;
    for (const PointLightEntity* l = head; l; l = l->next) out.push_back(l->GetHandle());
    return out;
  }
  std::vector<tl_uint32> Pick(const Vec4& lo, const Vec4& hi, tl_uint32 mask) {
    tl_uint32 out[4] = {};
    const tl_int32 n = Man()->PickLights(lo, hi, mask, out);
    return std::vector<tl_uint32>(out, out + n);
  }
  void Cull(tl_uint32 mask = 0xFFFFFFFFu) {
    Cmd::CullPointLights(W(), man_, camera_, mask);
    Replay();
  }

  tl_uint32 man_ = 0;
  tl_uint32 camera_ = 0;
};

TEST_F(PointLightManEntityTest, AddAndRemoveKeepTheListsWhole) {
  const tl_uint32 a = Light(0, 0, 5, 1), b = Light(0, 0, 6, 1), c = Light(0, 0, 7, 1);
  Cmd::AddPointLight(W(), man_, 2, a);
  Cmd::AddPointLight(W(), man_, 2, b);
  Cmd::AddPointLight(W(), man_, 2, c);
  Cmd::AddPointLight(W(), man_, 1, b);  // already listed: ignored
  Cmd::AddPointLight(W(), man_, 4, b);  // no such type
  Cmd::AddPointLight(W(), man_, 0, man_);  // not a light
  Replay();
  EXPECT_EQ((std::vector<tl_uint32>{a, b, c}), List(Man()->GetGroup(2).visibleHead));
  EXPECT_TRUE(List(Man()->GetGroup(1).visibleHead).empty());
  Cmd::RemovePointLight(W(), man_, b);
  Cmd::RemovePointLight(W(), man_, b);  // a second time: nothing
  Replay();
  EXPECT_EQ((std::vector<tl_uint32>{a, c}), List(Man()->GetGroup(2).visibleHead));
  EXPECT_EQ(c, Man()->GetGroup(2).visibleTail->GetHandle());
  EXPECT_EQ(PointLightEntity::kNoList, Get<PointLightEntity>(b)->type);
  // A light released while listed leaves its list.
  Cmd::ReleaseEntity(W(), c);
  Replay();
  EXPECT_EQ((std::vector<tl_uint32>{a}), List(Man()->GetGroup(2).visibleHead));
  EXPECT_EQ(a, Man()->GetGroup(2).visibleTail->GetHandle());
}

TEST_F(PointLightManEntityTest, CullingSortsByDistanceAndParksWhatTheCameraCannotSee) {
  const tl_uint32 far = Light(0, 0, 30, 1), behind = Light(0, 0, -30, 1), near = Light(0, 0, 10, 1);
  const tl_uint32 tie = Light(0, 0, 10, 1);  // as far as `near`, added after it
  for (tl_uint32 l : {far, behind, near, tie}) Cmd::AddPointLight(W(), man_, 0, l);
  Cull();
  EXPECT_EQ((std::vector<tl_uint32>{near, tie, far}), List(Man()->GetGroup(0).visibleHead));
  EXPECT_EQ((std::vector<tl_uint32>{behind}), List(Man()->GetGroup(0).culledHead));
  // Turned round, the camera sees only the light behind it.
  Cmd::SetPointLightPosition(W(), near, Vec4{0, 0, 11, 0});
  TLHG::HGCameraEntity* camera = Get<TLHG::HGCameraEntity>(camera_);
  camera->SetLookAt({0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 0});
  Cull();
  EXPECT_EQ((std::vector<tl_uint32>{behind}), List(Man()->GetGroup(0).visibleHead));
  // A type outside the mask is parked whole, and never picked.
  camera->SetLookAt({0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 0});
  Cull(0xFFFFFFFEu);
  EXPECT_TRUE(List(Man()->GetGroup(0).visibleHead).empty());
  EXPECT_EQ(4u, List(Man()->GetGroup(0).culledHead).size());
  EXPECT_TRUE(Pick({-100, -100, -100, 1}, {100, 100, 100, 1}, 0xFu).empty());
  Cull();
  EXPECT_EQ((std::vector<tl_uint32>{tie, near, far}), List(Man()->GetGroup(0).visibleHead));
}

TEST_F(PointLightManEntityTest, PickingTakesAtMostFourInGroupOrder) {
  std::vector<tl_uint32> lights;
  for (int i = 0; i < 3; ++i) {
    lights.push_back(Light(0, 0, 5.0f + i, 1));
    Cmd::AddPointLight(W(), man_, 1, lights.back());
  }
  for (int i = 0; i < 3; ++i) {
    lights.push_back(Light(0, 0, 5.0f + i, 1));
    Cmd::AddPointLight(W(), man_, 0, lights.back());
  }
  const tl_uint32 away = Light(10, 0, 20, 1);
  Cmd::AddPointLight(W(), man_, 0, away);
  Replay();
  const Vec4 lo = {-1, -1, 4, 1}, hi = {1, 1, 8, 1};
  EXPECT_TRUE(Pick(lo, hi, 0xFu).empty()) << "boxes come from the cull";
  Cull();
  EXPECT_EQ((std::vector<tl_uint32>{lights[3], lights[4], lights[5], lights[0]}), Pick(lo, hi, 0xFu));
  EXPECT_EQ((std::vector<tl_uint32>{lights[0], lights[1], lights[2]}), Pick(lo, hi, 0x2u));
  EXPECT_EQ((std::vector<tl_uint32>{lights[5]}), Pick({-1, -1, 7.5f, 1}, {1, 1, 7.5f, 1}, 0x1u));
  EXPECT_EQ((std::vector<tl_uint32>{away}), Pick({9.5f, 0, 20, 1}, {9.5f, 0, 20, 1}, 0xFFFFFFF1u));
}

// The seed operations: the direct light takes (a.xyz, d) and (b.xyz, c), the bank lights
// their three values; each makes its entity in call order; without a system nothing is
// recorded and the answer is 0.
TEST_F(PointLightManEntityTest, TheSeedOperationsMakeTheirLightsInCallOrder) {
  const tl_uint32 direct = CreateDirectPointLight(&system_, Vec4{1, 2, 3, 77}, Vec4{0.5f, 0, 0, 88}, 0.0f, 10.0f);
  const tl_uint32 bank = CreateBankPointLight(&system_, 0, 4, Vec4{5, 6, 7, 1});
  const tl_uint32 lerp = CreateLerpBankPointLight(&system_, 0, 9, Vec4{8, 9, 10, 1});
  std::vector<tl_uint32> creates;
  for (const drawtest::Packet& p : Recorded()) {
    if (p.code == TLHG::kHGCmdCreate) creates.push_back(p.target);
  }
  EXPECT_EQ((std::vector<tl_uint32>{direct, bank, lerp}), creates);
  Replay();
  Vec4 v[2];
  ASSERT_NE(nullptr, Get<DirectPointLightEntity>(direct));
  Get<DirectPointLightEntity>(direct)->GetPointLight(v);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 0.1f, 0.5f, 0, 0, 10}),
            (std::vector<float>{v[0].x, v[0].y, v[0].z, v[0].w, v[1].x, v[1].y, v[1].z, v[1].w}));
  const BankPointLightEntity* banked = Get<BankPointLightEntity>(bank);
  ASSERT_NE(nullptr, banked);
  EXPECT_EQ(4, banked->rowId);
  EXPECT_EQ(5.0f, banked->position.x);
  const LerpBankPointLightEntity* lerped = Get<LerpBankPointLightEntity>(lerp);
  ASSERT_NE(nullptr, lerped);
  EXPECT_EQ(8.0f, lerped->position.x);
  EXPECT_EQ(0u, CreateDirectPointLight(nullptr, Vec4{}, Vec4{}, 0.0f, 1.0f));
  EXPECT_EQ(0u, CreatePointLightMan(nullptr));
  for (tl_uint32 h : {direct, bank, lerp}) Cmd::ReleaseEntity(W(), h);
  Replay();
}

TEST_F(PointLightManEntityTest, ADirectLightAnswersItsValuesAndKeepsItsReachWhenMoved) {
  const tl_uint32 h = Light(1, 2, 3, 10, 0.5f);
  DirectPointLightEntity* light = Get<DirectPointLightEntity>(h);
  Vec4 v[2];
  light->GetPointLight(v);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 0.1f, 0.5f, 0, 0, 10}),
            (std::vector<float>{v[0].x, v[0].y, v[0].z, v[0].w, v[1].x, v[1].y, v[1].z, v[1].w}));
  Cmd::SetPointLightPosition(W(), h, Vec4{4, 5, 6, 99});
  Replay();
  Vec4 lo, hi;
  light->GetBounds(&lo, &hi);
  EXPECT_EQ((std::vector<float>{-6, -5, -4, 1, 14, 15, 16, 1}),
            (std::vector<float>{lo.x, lo.y, lo.z, lo.w, hi.x, hi.y, hi.z, hi.w}));
  // Equal near and far ranges: the reciprocal range is 100000.
  Cmd::SetDirectPointLight(W(), h, Vec4{0, 0, 0, 5}, Vec4{1, 1, 1, 5});
  Replay();
  light->GetPointLight(v);
  EXPECT_EQ(100000.0f, v[0].w);
}

}  // namespace point_light_man_entity_test
