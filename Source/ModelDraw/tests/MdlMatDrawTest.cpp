// The materials' draw states: stage bits by blend mode, the special-material test, the
// blend rows, the water and snow states and the texture binding with its overrides.
#include <gtest/gtest.h>

#include <memory>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/ModelDraw/MdlMatDraw.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/MtdParam.h"

namespace mdlmat_draw_test {

using namespace rendertest;
using namespace NS_ZARN::rs;

// A parameter counts as present by its bit in ParamFoundBits, apart from its value. The bit number
// splits into a 32-bit word and a position in it: number 37 would set bit 5 of word 1.
void Found(MtdParam* p, tl_uint32 bit) { p->ParamFoundBits[bit >> 5] |= 1u << (bit & 31); }

// A material table over test-owned entries.
struct Materials {
  // Both vectors get their final size here and never grow, so the raw pointers in the entries and
  // in the table stay valid for the life of this object.
  explicit Materials(tl_uint32 n) : params(n), entries(n) {
    for (tl_uint32 i = 0; i < n; ++i) {
      params[i] = std::make_unique<MtdParam>();
      entries[i] = MdlMatEntry{params[i].get(), 0, 0, 0};
    }
    table.count = n;
    table.entries = entries.data();
  }
  // The entry array belongs to the vector, so the table gives it up before its own destructor
  // runs.
  ~Materials() {
    table.count = 0;
    table.entries = nullptr;
  }
  // Value and found bit are set together, because a blend mode that isn't marked as found gives no
  // stage bits. The parameter is returned so that a caller can mark further bits on it.
  MtdParam* Mode(tl_uint32 i, tl_int32 mode) {
    params[i]->BlendMode = mode;
    Found(params[i].get(), kMtdBlendMode);
    return params[i].get();
  }
  std::vector<std::unique_ptr<MtdParam>> params;
  std::vector<MdlMatEntry> entries;
  MdlMat table;
};

// Each row gives the stage word for the opaque and the translucent case. For mode 0 the
// translucent word trades 0x101 for 0x1000000, and the motion-blur-off bit takes 0x200000 out of
// both: 0x40200101 becomes 0x40000101.
TEST(MdlMatStages, StageBitsByBlendMode) {
  const struct {
    tl_int32 mode;
    tl_uint32 extra;  // found bit set besides the blend mode (0: none)
    tl_uint32 opaque, translucent;
  } rows[] = {
      {0, 0, 0x40200101u, 0x41200000u},
      {0, kMtdMotionBlurOff, 0x40000101u, 0x41000000u},
      {1, 0, 0x80410010u, 0x81400000u},
      {2, 0, 0x1400000u, 0x1400000u},
      {4, kMtdMotionBlurOff, 0x1000000u, 0x1000000u},
      {3, kMtdReflectBand, 0x1C0000u, 0x1C0000u},
      {3, 0, 0x40101u, 0x40101u},
      {9, 0, 0x40000u, 0x40000u},
      {32 + 0, 0, 0x40200101u, 0x41200000u},  // the "LS" variant by its mode
      {10, 0, 0u, 0u},
  };
  // A new table for each row keeps the found bits of one row out of the next.
  for (const auto& r : rows) {
    Materials m(1);
    MtdParam* p = m.Mode(0, r.mode);
    if (r.extra) Found(p, r.extra);
    EXPECT_EQ(r.opaque, m.table.GetStageBits(0, false)) << "mode " << r.mode;
    EXPECT_EQ(r.translucent, m.table.GetStageBits(0, true)) << "mode " << r.mode;
  }
  Materials m(2);
  m.Mode(0, 9);
  // Entry 1 has parameters but no found bit, while index 2 equals the count and is the first one
  // past the end. Both give 0 instead of failing.
  EXPECT_EQ(0u, m.table.GetStageBits(1, false));  // no blend mode found
  EXPECT_EQ(0u, m.table.GetStageBits(2, false));  // out of range
  m.Mode(1, 3);
  // The mask is the OR over the materials: 0x40000 from mode 9 and 0x40101 from mode 3 make
  // 0x40101.
  EXPECT_EQ(0x40000u | 0x40101u, m.table.CollectStageMask(false));
}

// A material turns special in three ways here: by its opaque stage bits when the flag is true, by
// its depth-write value, or by the ghost bit. The last two also hold with the flag false.
TEST(MdlMatStages, SpecialMaterials) {
  Materials m(3);
  m.Mode(0, 2);
  m.Mode(1, 4);
  EXPECT_FALSE(m.table.HasSpecialMaterial(true));
  // Mode 0 has the opaque word 0x40200101, which contains 0x100. Mode 2, with 0x1400000, does not.
  m.Mode(2, 0);  // opaque stages meet 0x100
  EXPECT_TRUE(m.table.IsSpecialMaterial(2, true));
  EXPECT_FALSE(m.table.IsSpecialMaterial(2, false));
  EXPECT_TRUE(m.table.HasSpecialMaterial(true));
  // The value 2 is enough by itself; no found bit is set for it.
  m.params[0]->IsDepthWriteTrans = 2;
  EXPECT_TRUE(m.table.IsSpecialMaterial(0, false));
  // For the ghost parameter the found bit decides, since no value is written.
  Found(m.params[1].get(), kMtdIsGhost);
  EXPECT_TRUE(m.table.IsSpecialMaterial(1, false));
  // Entry 1 was special a moment ago through its ghost bit. Without parameters it no longer is,
  // even with the flag true.
  m.entries[1].param = nullptr;
  EXPECT_FALSE(m.table.IsSpecialMaterial(1, true));
  Materials none(0);
  EXPECT_FALSE(none.table.HasSpecialMaterial(true));
}

class MdlMatStatesTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it has to be asked
    // for here. The context then stays null, which TearDown allows for.
    if (HasFatalFailure()) return;
    factory_ = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory_)->CreateDrawContext(device_));
  }
  void TearDown() override {
    // The context was made for this fixture and lives on the system's entity heap, so it goes
    // before the base class takes its own things down.
    if (context_) TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    RenderFixture::TearDown();
  }
  // States are read from the device, not from the context, so the tests see what got through to
  // it.
  tl_uint32 State(tl_uint32 s) { return device_->GetRenderStateCached(s); }
  tl_uint32 Sampler(tl_uint32 slot, tl_uint32 s) { return device_->GetSamplerStateCached(slot, s); }

  tl_uint32 factory_ = 0;
  ZarnDrawContext* context_ = nullptr;
};

TEST_F(MdlMatStatesTest, BlendRowsOfEveryMode) {
  const struct {
    tl_int32 mode;
    tl_uint32 op, factor, src, dst;
  } rows[] = {
      {4, 0, 0, 4, 1}, {5, 2, 0, 4, 1}, {6, 0, 0, 8, 0}, {7, 0, 0, 8, 1}, {8, 2, 0, 8, 1},
      {0, 0, 0, 4, 5}, {2, 0, 0, 4, 5},
  };
  for (const auto& r : rows) {
    // 9 occurs in no row, so a state that ApplyBlendStates left alone would show up as a mismatch.
    context_->SetRenderState(kBlendOp, 9);
    context_->SetRenderState(kSrcBlend, 9);
    context_->SetRenderState(kDestBlend, 9);
    Materials m(1);
    m.Mode(0, r.mode);
    m.table.ApplyBlendStates(0, context_);
    EXPECT_EQ(r.op, State(kBlendOp)) << "mode " << r.mode;
    EXPECT_EQ(r.factor, State(kBlendFactor)) << "mode " << r.mode;
    EXPECT_EQ(r.src, State(kSrcBlend)) << "mode " << r.mode;
    EXPECT_EQ(r.dst, State(kDestBlend)) << "mode " << r.mode;
  }
  // Without a blend mode nothing is set.
  Materials m(1);
  context_->SetRenderState(kSrcBlend, 9);
  m.table.ApplyBlendStates(0, context_);
  EXPECT_EQ(9u, State(kSrcBlend));
}

TEST_F(MdlMatStatesTest, WaterAndSnowStates) {
  Materials m(2);
  Found(m.Mode(0, 3), kMtdReflectBand);
  Found(m.Mode(1, 0), kMtdSnowColor);
  // Blending is switched on first so that the water call can be seen to switch it off.
  context_->SetRenderState(kBlend, 1);
  m.table.ApplyWaterBlendStates(0, context_);
  EXPECT_EQ(0u, State(kBlend));
  m.table.BeginSpecialStates(0, context_);
  EXPECT_EQ(0u, State(kZWrite));
  EXPECT_EQ(3u, Sampler(2, kMinFilter));
  m.table.EndSpecialStates(0, context_);
  EXPECT_EQ(1u, State(kZWrite));
  EXPECT_EQ(1u, Sampler(2, kMinFilter));
  // 2 is neither the 3 that the water begin sets nor the 1 that its end sets, so finding it again
  // proves that the snow begin left the sampler alone.
  context_->SetSamplerState(2, kMinFilter, 2);
  m.table.BeginSpecialStates(1, context_);  // snow: depth writes only
  EXPECT_EQ(0u, State(kZWrite));
  EXPECT_EQ(2u, Sampler(2, kMinFilter));
}

TEST_F(MdlMatStatesTest, TexturesGoToTheirSlotsAndSlotsOf16OrMoreAreSkipped) {
  Materials m(1);
  m.Mode(0, 0);
  m.entries[0].flags = 2;  // two textures
  // The first field is the sampler slot. The anisotropy table has 16 columns, so slot 16 would lie
  // just past the end of a row.
  MdlTexEntry texEntries[2] = {{2, 0, nullptr, nullptr}, {16, 0, nullptr, nullptr}};
  MdlTex textures;
  textures.count = 2;
  textures.entries = texEntries;
  // Slot 16 cut to four bits would be slot 0; the marker 7 there would reveal such a wrap.
  context_->SetSamplerState(0, kMaxAnisotropy, 7);
  m.table.BindTextures(0, textures, 2, context_);
  EXPECT_EQ(3u, Sampler(2, kMinFilter));
  EXPECT_EQ(2u, Sampler(2, kMipFilter));
  // The table is indexed by class first and by sampler slot second.
  EXPECT_EQ(static_cast<tl_uint32>(MdlMatAnisotropyTable()[2][2]), Sampler(2, kMaxAnisotropy));
  EXPECT_EQ(7u, Sampler(0, kMaxAnisotropy));  // nothing else touched
  // The entries are a local array, so the texture table lets go of them before it is destroyed.
  textures.count = 0;
  textures.entries = nullptr;
}

}  // namespace mdlmat_draw_test

namespace mdlmat_override_test {

using namespace mdlmat_draw_test;

// With the texture manager: the system textures by name for the debug overrides.
class MdlMatOverrideTest : public MdlMatStatesTest {
 protected:
  void SetUp() override {
    MdlMatStatesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CreateTexMan());
    Replay();
    // The order matters: the tests take textures_[0] as white and textures_[1] as black.
    for (const tl_wchar* name : {u"SYSTEX_WHITE", u"SYSTEX_BLACK"}) {
      TLGR::TLTexture2D* t = TLGR::TLTexture2D::Create(device_, nullptr);
      ASSERT_TRUE(t->CreateTexture(2, 2, 45, 1, nullptr, nullptr));
      const tl_uint32 h = Make<ZarnTextureEntitySeed_TLTexture2D>(t);
      capsules_.push_back(TexMan::GetInstance()->GetTexHdlResCap(name, h));
      textures_.push_back(t);
    }
    Replay();
    // A context made now finds the texture manager.
    TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory_)->CreateDrawContext(device_));
  }
  void TearDown() override {
    // The override modes are static and outlive the test, so they are put back to -1 here, or
    // later tests would bind with them.
    MtdMan::ForceDiffuseMapChangeMode = -1;
    MtdMan::ForceLightMapChangeMode = -1;
    if (context_) TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    // The base TearDown deletes a context that isn't null, so without this line it would be freed
    // twice.
    context_ = nullptr;
    // The capsules go back through the manager, so this must come before the manager is destroyed.
    for (TexHdlResCap* c : capsules_) TexMan::GetInstance()->ReleaseTexHdlResCap(TexHdlResCap::NoPack(), c);
    Replay();
    DestroyTexMan();
    Replay();
    MdlMatStatesTest::TearDown();
  }
  // GetTexture adds a reference, which is dropped at once. The result serves for comparing
  // addresses and gives the caller no ownership.
  const void* Bound(tl_uint32 slot) {
    TLGR::TLTextureBase* t = nullptr;
    device_->GetTexture(slot, &t);
    if (t) t->ReleaseReference();
    return t;
  }
  std::vector<TLGR::TLTexture2D*> textures_;  // white, black
  std::vector<TexHdlResCap*> capsules_;
};

// The same number means opposite colours: 0 gives white on light-map slot 6 but black on diffuse
// slots 0 and 3, and 1 swaps them. The diffuse slots are bound although the material's single
// texture sits on slot 6.
TEST_F(MdlMatOverrideTest, TheLightMapOverrideReadsZeroAsWhiteTheDiffuseOneAsBlack) {
  Materials m(1);
  m.Mode(0, 0);
  m.entries[0].flags = 1;  // one texture, on the light-map slot
  MdlTexEntry texEntries[1] = {{6, 0, nullptr, nullptr}};
  MdlTex textures;
  textures.count = 1;
  textures.entries = texEntries;
  MtdMan::ForceLightMapChangeMode = 0;
  MtdMan::ForceDiffuseMapChangeMode = 0;
  m.table.BindTextures(0, textures, 0, context_);
  EXPECT_EQ(textures_[0], Bound(6));
  EXPECT_EQ(textures_[1], Bound(0));
  EXPECT_EQ(textures_[1], Bound(3));
  MtdMan::ForceLightMapChangeMode = 1;
  MtdMan::ForceDiffuseMapChangeMode = 1;
  m.table.BindTextures(0, textures, 0, context_);
  EXPECT_EQ(textures_[1], Bound(6));
  EXPECT_EQ(textures_[0], Bound(0));
  textures.count = 0;
  textures.entries = nullptr;
}

TEST_F(MdlMatOverrideTest, WaterAndSnowSamplers) {
  Materials m(2);
  Found(m.Mode(0, 3), kMtdReflectBand);
  Found(m.Mode(1, 0), kMtdSnowColor);
  const tl_uint32 white = TexMan::GetInstance()->FindTexture(u"SYSTEX_WHITE")->GetEntity();
  const tl_uint32 black = TexMan::GetInstance()->FindTexture(u"SYSTEX_BLACK")->GetEntity();
  // For water the second handle lands on slot 0 and white on slot 1. The snow call further down
  // passes 0 for the first two handles, and its third lands on slot 2.
  m.table.ApplyWaterSnowSamplers(0, white, black, white, context_);
  EXPECT_EQ(textures_[0], Bound(1));
  EXPECT_EQ(textures_[1], Bound(0));
  EXPECT_EQ(2u, Sampler(1, kAddressU));
  EXPECT_EQ(3u, Sampler(0, kMinFilter));
  EXPECT_EQ(static_cast<tl_uint32>(MdlMatAnisotropyTable()[6][0]), Sampler(0, kMaxAnisotropy));
  EXPECT_EQ(1u, Sampler(2, kAddressW));  // mirrored
  EXPECT_EQ(1u, Sampler(2, kMipFilter));
  m.table.ApplyWaterSnowSamplers(1, 0, 0, black, context_);
  // Snow reads row 7 of the anisotropy table where water read row 6, both for slot 0.
  EXPECT_EQ(static_cast<tl_uint32>(MdlMatAnisotropyTable()[7][0]), Sampler(0, kMaxAnisotropy));
  EXPECT_EQ(textures_[1], Bound(2));
}

TEST(MdlMatAnisotropyMenu, NineClassesOfSixteenSlotsTuneTheTable) {
  EXPECT_NO_THROW(MdlMat::AddAnisotropyDebugMenu(nullptr));
  DbgMenuStaticLabelNode root(u"root");
  MdlMat::AddAnisotropyDebugMenu(&root);
  // The counts are asserted before the children are fetched and cast, as the static_cast below
  // checks nothing.
  ASSERT_EQ(9u, root.GetChildCount());
  auto* chr = static_cast<DbgMenuItemNode*>(root.GetChild(3));
  ASSERT_EQ(16u, chr->GetChildCount());
  auto* tweaker = dynamic_cast<DbgMenuTweaker<tl_int32>*>(chr->GetChild(0));
  ASSERT_NE(nullptr, tweaker);
  // Child 3 and its child 0 stand for row 3, column 0 of the table, so the menu follows the
  // table's own index order.
  EXPECT_EQ(MdlMatAnisotropyTable()[3][0], tweaker->GetInitial());
}

}  // namespace mdlmat_override_test
