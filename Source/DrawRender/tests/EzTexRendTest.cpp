// Render to texture: the clear word, the manager's list, the recorded plan and the
// lifetime of the render texture behind its surface entity.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/EzTexRend.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/Tex/TexManEntity.h"

namespace ez_tex_rend_test {

using namespace rendertest;

TEST(EzTexRendClear, ComponentsClampScaleAndRound) {
  const float a[4] = {1.5f, -0.2f, 0.5f, 1.0f};
  EXPECT_EQ(0xFFFF0080u, EzTexRend::PackClearColour(a));
  const float b[4] = {0.0f, 1.0f / 255.0f * 10.5f, 1.0f, 0.0f};
  EXPECT_EQ(0x00000BFFu, EzTexRend::PackClearColour(b));
}

class EzTexRendTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    SetCameraHGSystem(&system_);
    EzTexRendManImp::Create(&system_, 0);
    TexMan::SetEntityMaker(&TexManEntity::Make);
    ASSERT_TRUE(TexMan::Create(&system_));
    // Runs what both managers recorded, so that a test starts with their entities live.
    Replay();
  }
  void TearDown() override {
    EzTexRendManImp::Delete();
    TexMan::Destroy();
    // The managers' releases have to run while the system is still up, so this comes before the
    // camera loses it and the base fixture ends.
    Replay();
    SetCameraHGSystem(nullptr);
    RenderFixture::TearDown();
  }
  // The caller owns the result and ends it with Destroy. Each render registers the same texture
  // name, so only a test with a single render can look the name up.
  EzTexRend* Render(int size) {
    const float clear[4] = {0, 0, 0, 1};
    EzTexRend* r = new EzTexRend(size, size, u"MENU_TEX", clear);
    Replay();
    return r;
  }
  // The handles stop resolving only after the replay, because the delete merely records the
  // releases.
  void Destroy(EzTexRend* r) {
    delete r;
    Replay();
  }
  // Copies the engine vector into a standard one, which can be compared with a literal list and
  // printed on failure.
  std::vector<EzTexRend*> Active() {
    TLUT::TLVector<EzTexRend*> out(TLGetDefaultHeap());
    EzTexRendManImp::GetInstance()->CollectActive(&out);
    return std::vector<EzTexRend*>(out.begin(), out.end());
  }
};

TEST_F(EzTexRendTest, TheRenderRecordsItsEntitiesAndCamera) {
  EzTexRend* r = Render(128);
  auto* factory = Get<ZarnOTCollectorFactoryEntity>(r->GetCollectorFactory());
  ASSERT_NE(nullptr, factory);
  EXPECT_EQ(8u, factory->bucketCount);
  EXPECT_EQ(-12.0f, factory->nearDepth);
  EXPECT_EQ(32.0f, factory->farDepth);
  EXPECT_EQ(0x1000000u, factory->backToFrontMask);
  EXPECT_NE(nullptr, Get<HGAddOrderSceneEntity>(r->GetScene()));
  EXPECT_NE(nullptr, Get<HGDrawPlanEntity>(r->GetPlan()));
  auto* texture = Get<ZarnRenderTextureEntity>(r->GetRenderTexture());
  ASSERT_NE(nullptr, texture);
  ASSERT_NE(nullptr, texture->GetOwnTexture());
  EXPECT_EQ(128u, texture->GetOwnTexture()->GetWidth());
  // Its own reference, the surface entity's, the texture name's and the one the
  // texture manager's entity holds for the name.
  EXPECT_EQ(4, texture->GetReferenceCount());
  ASSERT_NE(nullptr, r->GetTextureCapsule());
  auto* names = Get<TexManEntity>(TexMan::GetInstance()->GetEntityHandle());
  ASSERT_NE(nullptr, names);
  ASSERT_NE(nullptr, names->Find(u"MENU_TEX"));
  // The name leads to the very same entity, not to a second texture.
  EXPECT_EQ(texture, names->Find(u"MENU_TEX")->GetEntity());
  auto* surface = Get<ZarnTextureSurfaceEntity>(r->GetTextureSurface());
  ASSERT_NE(nullptr, surface);
  EXPECT_EQ(texture, surface->GetRenderTexture());
  EXPECT_EQ(texture->GetLevelSurface(), surface->AcquireForBinding());
  ASSERT_NE(nullptr, r->GetCamera());
  // A square render of 128 by 128 gives 1.
  EXPECT_FLOAT_EQ(1.0f, r->GetCamera()->GetAspect());
  EXPECT_EQ(0.01f, r->GetCamera()->GetNear());
  EXPECT_EQ(20.0f, r->GetCamera()->GetFar());
  // Translation sits in row 3 of this matrix: the camera stands 0.9 up and 3 back.
  EXPECT_FLOAT_EQ(0.9f, r->GetCamera()->GetWorldMatrix().m[3][1]);
  EXPECT_FLOAT_EQ(-3.0f, r->GetCamera()->GetWorldMatrix().m[3][2]);
  EXPECT_FLOAT_EQ(1.0f, r->GetCamera()->GetWorldMatrix().m[2][2]);
  EXPECT_NE(nullptr, Get<HGEntity>(r->GetCamera()->GetEntityHandle()));
  // Taken before Destroy, as the render cannot be asked afterwards.
  const tl_uint32 handles[5] = {r->GetCollectorFactory(), r->GetScene(), r->GetPlan(), r->GetTextureSurface(),
                                r->GetRenderTexture()};
  Destroy(r);
  // The render texture goes only if all four references counted above were dropped.
  for (tl_uint32 h : handles) EXPECT_EQ(nullptr, M()->FindLiveEntity(h)) << std::hex << h;
}

TEST_F(EzTexRendTest, ActiveRendersCollectNewestFirstAndUnlinkingKeepsTheRest) {
  EzTexRend* a = Render(16);
  EzTexRend* b = Render(16);
  EzTexRend* c = Render(16);
  a->active = b->active = c->active = 1;
  EXPECT_EQ((std::vector<EzTexRend*>{c, b, a}), Active());
  // An inactive render is skipped by the collection but stays linked, as switching it on again
  // below relies on.
  b->active = 0;
  EXPECT_EQ((std::vector<EzTexRend*>{c, a}), Active());
  // Active again before the delete, so its absence afterwards comes from unlinking and not from
  // the flag.
  b->active = 1;
  Destroy(b);
  EXPECT_EQ((std::vector<EzTexRend*>{c, a}), Active());
  // Removing the middle one must join both neighbours, in both directions.
  EXPECT_EQ(a, c->GetNext());
  EXPECT_EQ(c, a->GetPrevious());
  // Removing the head moves the manager's first pointer to the next render and clears that one's
  // back link.
  Destroy(c);
  EXPECT_EQ(a, EzTexRendManImp::GetInstance()->GetFirst());
  EXPECT_EQ(nullptr, a->GetPrevious());
  Destroy(a);
  EXPECT_EQ(nullptr, EzTexRendManImp::GetInstance()->GetFirst());
}

// The graphics manager appends the plans of the active renders, newest first.
TEST_F(EzTexRendTest, TheGraphicsManagerIsHandedTheActiveRendersPlans) {
  const HgManImp::RenderSide* side = HgManImp::GetRenderSide();
  ASSERT_NE(nullptr, side);
  EzTexRend* a = Render(16);
  EzTexRend* b = Render(16);
  EzTexRend* c = Render(16);
  a->active = c->active = 1;
  std::vector<tl_uint32> plans;
  // The callback captures nothing; the vector reaches it through the untyped context pointer.
  side->collectTexRendPlans([](void* out, tl_uint32 plan) { static_cast<std::vector<tl_uint32>*>(out)->push_back(plan); },
                            &plans);
  EXPECT_EQ((std::vector<tl_uint32>{c->GetPlan(), a->GetPlan()}), plans);
  Destroy(c);
  Destroy(b);
  Destroy(a);
}

TEST_F(EzTexRendTest, TheRenderTextureOutlivesItsSurfaceEntity) {
  const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
  ZarnSurfaceRecord record = {};
  record.flags[0] = 1;
  const tl_uint32 texture = CreateRenderTexture(&system_, 8, 8, 6, creation, record);
  const tl_uint32 surface = CreateTextureSurface(&system_, texture);
  Replay();
  ASSERT_NE(nullptr, Get<ZarnTextureSurfaceEntity>(surface));
  // Drops the creator's reference. The surface entity holds the other one, so the count below is 1
  // and not 0.
  TLHG::HGCommandWriter::ReleaseEntity(W(), texture);
  Replay();
  auto* s = Get<ZarnTextureSurfaceEntity>(surface);
  ASSERT_NE(nullptr, s);
  ASSERT_NE(nullptr, s->GetRenderTexture());
  EXPECT_EQ(1, s->GetRenderTexture()->GetReferenceCount());
  EXPECT_NE(nullptr, s->GetSurface());
  // The last reference goes with the surface, so both handles must be dead after the replay.
  TLHG::HGCommandWriter::ReleaseEntity(W(), surface);
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(surface));
  EXPECT_EQ(nullptr, M()->FindLiveEntity(texture));
}

TEST_F(EzTexRendTest, ASurfaceOverAHandleWithoutRenderTextureHasNoSurface) {
  // No entity was made under this handle. The surface entity is still created, but holds neither
  // texture nor surface.
  const tl_uint32 surface = CreateTextureSurface(&system_, 0x80001234u);
  Replay();
  Track(surface);
  auto* s = Get<ZarnTextureSurfaceEntity>(surface);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(nullptr, s->GetSurface());
  EXPECT_EQ(nullptr, s->GetRenderTexture());
}

}  // namespace ez_tex_rend_test
