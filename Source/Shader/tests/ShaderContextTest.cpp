// The shader contexts: the blocks they hold and bind, the per-frame command, and the
// FLVER context's uploads of bones, point lights and material values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ZarnTexScr.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace shader_context_test {

using namespace NS_ZARN;
using namespace TLHG;

// A point light that answers a fixed record.
class TestLight : public HGEntity, public ShaderPointLightSource {
 public:
  TestLight(HGSystem* s, tl_uint32 h) : HGEntity(s, h) {}
  // Both vectors are constants, so an expected value can be written straight from them: out[0]
  // ends in the block's first value and out[1] in its second.
  void GetPointLight(Vec4 out[2]) override {
    out[0] = {1, 2, 3, 10};
    out[1] = {0.5f, 0.25f, 1, 1};
  }
};
class TestLightSeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<TestLight>(s, h); }
};

// Holds borrowed pointers: the MtdParam objects a case puts in the list must outlive its calls. A
// negative index or one past the end answers null, which stands for "no material"; the sign is
// tested before the index is used on the list.
class Materials : public MtdParamSet {
 public:
  const MtdParam* GetMtdParam(tl_int32 index) const override {
    return index >= 0 && index < static_cast<tl_int32>(list.size()) ? list[index] : nullptr;
  }
  std::vector<const MtdParam*> list;
};

// Copies the numbers out, so a result taken before an upload keeps its old values when the block
// behind p changes.
std::vector<float> Floats(const float* p, int n) { return std::vector<float>(p, p + n); }

class ShaderContextTest : public shadertest::ShaderFixture {
 protected:
  void SetUp() override {
    ShaderFixture::SetUp();
    // The environment comes before the manager, because the manager's entity is placed in one of
    // the environment's slots.
    env_ = DrawEnvMan::Create(&system_);
    man_ = ShaderMan::Create(&system_);
    // Fills slots 1 to 18 except 9, which stays empty, so 17 blocks are made.
    Constant<ShaderConstant_DbgFontEntitySeed>(1);
    Constant<ShaderConstant_DbgPrimEntitySeed>(2);
    Constant<ShaderConstant_MenuEntitySeed>(3);
    Constant<ShaderConstant_WorldViewClipMtxEntitySeed>(4);
    Constant<ShaderConstant_CameraMtxEntitySeed>(5);
    Constant<ShaderConstant_LocalWorldMtxEntitySeed>(6);
    Constant<ShaderConstant_LocalWorldMtx_WithPrevEntitySeed>(7);
    Constant<ShaderConstant_DirLightEntitySeed>(8);
    Constant<ShaderConstant_FogEntitySeed>(10);
    Constant<ShaderConstant_LightScatteringEntitySeed>(11);
    Constant<ShaderConstant_PointLightEntitySeed>(12);
    Constant<ShaderConstant_WaterEntitySeed>(13);
    Constant<ShaderConstant_ClipPlaneEntitySeed>(14);
    Constant<ShaderConstant_ToneMapEntitySeed>(15);
    Constant<ShaderConstant_GhostParamEntitySeed>(16);
    Constant<ShaderConstant_Normal2AlphaParamEntitySeed>(17);
    Constant<ShaderConstant_DofParamEntitySeed>(18);
    // Runs the recorded creations and slot writes, so the manager's entity has its constant table
    // filled before the contexts take their blocks from it.
    Replay();
    const tl_uint32 flver = CreateShaderContext_Flver(&system_, env_->GetEntityHandle());
    const tl_uint32 velocity = CreateShaderContext_FlverVelocity(&system_, env_->GetEntityHandle());
    man_->SetContext(kShaderContextFlver, flver, true);
    man_->SetContext(kShaderContextFlverVelocity, velocity, true);
    Replay();
    // A handle can be turned into an entity here because the replay above has created it; until
    // then there is only the number.
    flver_ = Get<ShaderContext_FlverEntity>(flver);
    velocity_ = Get<ShaderContext_FlverVelocityEntity>(velocity);
    ASSERT_NE(nullptr, flver_);
    ASSERT_NE(nullptr, velocity_);
    // The value i * 100 + r * 10 + c differs for each element of each bone, since r * 10 + c is at
    // most 23. Bone 39 ends in 3923, so a wrong bone, row or column shows in a comparison.
    for (int i = 0; i < 40; ++i) {
      Mtx34& m = bones_[i];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(i * 100 + r * 10 + c);
    }
  }
  // Deleting the manager and the environment only records the releases, and the replay carries
  // them out. The world offset switch is static and outlives the fixture, so it is set back for
  // the cases that follow.
  void TearDown() override {
    ShaderMan::Delete();
    DrawEnvMan::Delete();
    Replay();
    DrawEnvMan::SetWorldOffsetEnabled(true);
    ShaderFixture::TearDown();
  }
  // Allocates the handle at once, records the creation under it and hands the handle to the
  // manager's slot. The last argument marks the block for the per-frame refresh.
  template <class Seed>
  void Constant(tl_uint32 slot) {
    const tl_uint32 h = M()->AllocHandle();
    W()->CreateSeed<Seed>(h);
    man_->SetConstant(slot, h, true);
  }
  ShaderManEntity* Twin() { return Get<ShaderManEntity>(man_->GetEntityHandle()); }
  // Matrix i of the FLVER context's palette.
  std::vector<float> World(tl_uint32 i) { return Floats(flver_->GetLocalWorld()->ValueData(0) + 12 * i, 12); }
  // Takes the register number counted from one, the same number SetVector takes: Water(5) reads
  // value 4 of the block.
  std::vector<float> Water(tl_uint32 n) { return Floats(flver_->GetWater()->ValueData(n - 1), 4); }

  DrawEnvMan* env_ = nullptr;
  ShaderMan* man_ = nullptr;
  // Borrowed, like velocity_ below: the entities stay alive through the manager's context slots,
  // so neither pointer may be used once the manager is deleted and the stream replayed.
  ShaderContext_FlverEntity* flver_ = nullptr;
  ShaderContext_FlverVelocityEntity* velocity_ = nullptr;
  Mtx34 bones_[40];
};

TEST_F(ShaderContextTest, ContextsHoldTheirBlocksInTableOrderAndGiveThemBack) {
  // The index into a context's held blocks is not the manager's slot number: index 0 holds slot 4,
  // index 10 slot 16 and index 11 slot 17.
  ASSERT_EQ(12u, flver_->GetConstantCount());
  EXPECT_EQ(Twin()->GetConstant(4), flver_->GetHeldConstant(0));
  EXPECT_EQ(Twin()->GetConstant(16), flver_->GetHeldConstant(10));
  EXPECT_EQ(Twin()->GetConstant(17), flver_->GetHeldConstant(11));
  EXPECT_EQ(Twin(), flver_->GetShaderManEntity());
  EXPECT_EQ(Twin(), velocity_->GetShaderManEntity());
  EXPECT_EQ(4u, velocity_->GetConstantCount());
  EXPECT_EQ(Twin()->GetConstant(7), velocity_->GetHeldConstant(2));
  // The slot's reference and one per context.
  EXPECT_EQ(3, Twin()->GetConstant(4)->GetReferenceCount());
  // One reference fewer than slot 4: only one of the two contexts holds this block. The velocity
  // context has slot 7, the matrices with the previous frame's, at its index 2.
  EXPECT_EQ(2, Twin()->GetConstant(6)->GetReferenceCount());
  EXPECT_EQ(0x0800007Au, flver_->words.pairs[5][0]);

  // This context goes into no manager slot, so the reference from its creation stays with the
  // caller, who has to release it.
  const tl_uint32 menu = CreateShaderContext_Menu(&system_);
  Replay();
  ShaderContext_MenuEntity* m = Get<ShaderContext_MenuEntity>(menu);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(Twin()->GetConstant(3), m->GetHeldConstant(0));
  EXPECT_EQ(2, Twin()->GetConstant(3)->GetReferenceCount());
  m->ApplyMenuBlend();
  // The second component is written as 1.0f - 0.8f because the comparison is exact: in single
  // precision that difference is about 0.19999999, which is not the same float as 0.2f.
  EXPECT_EQ((std::vector<float>{0.8f, 1.0f - 0.8f, 0.5f, 0}),
            Floats(static_cast<ShaderConstant_MenuEntity*>(Twin()->GetConstant(3))->ValueData(2), 4));
  m->Release();
  // The count falls from 2 to 1 without a replay: a direct Release destroys the context and gives
  // its block back at once.
  EXPECT_EQ(1, Twin()->GetConstant(3)->GetReferenceCount());
}

TEST_F(ShaderContextTest, BindingAttachesTheBlocksAndThePerFrameCommandChangesNothing) {
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  BindShaderContext(context->GetConstantSet(), flver_, context.get());
  EXPECT_TRUE(static_cast<ZarnShaderConstantEntity*>(flver_->GetHeldConstant(3))->IsBound());
  EXPECT_TRUE(static_cast<ZarnShaderConstantEntity*>(flver_->GetHeldConstant(11))->IsBound());
  const std::vector<float> before = World(0);
  // The frame command has no payload, so it must consume 0 bytes; a handler that read anything
  // would take bytes from the command after it. The matrix copied beforehand shows that the block
  // is untouched.
  const Dispatched d = Dispatch(flver_, kCmdShaderContextFrame, nullptr);
  EXPECT_TRUE(d.handled);
  EXPECT_EQ(0u, d.consumed);
  EXPECT_EQ(before, World(0));
  EXPECT_TRUE(Dispatch(velocity_, kCmdShaderContextFrame, nullptr).handled);
  // A code the context does not know is reported as not handled.
  EXPECT_FALSE(Dispatch(flver_, 0x8023, nullptr).handled);
}

TEST_F(ShaderContextTest, BoneUploadsStopAtTheFirstMissingBoneAndAtThirtyEightEntries) {
  const std::vector<float> identity = World(0);
  const tl_int16 none[] = {-1, 0, 1};
  // The -1 comes first, so nothing is written, although 0 and 1 after it are valid bones: a
  // missing bone ends the walk and is not skipped.
  flver_->UploadBoneMatrices({none, 3}, {bones_, 40}, nullptr, false, nullptr);
  EXPECT_EQ(identity, World(0));
  EXPECT_EQ(identity, World(1));

  tl_int16 all[40];
  // Reversed, so that entry and bone numbers differ: entry i takes bone 39 - i. Of the 40 indices
  // 38 fit, and the last entry written, 37, takes bone 39 - 37 = 2.
  for (int i = 0; i < 40; ++i) all[i] = static_cast<tl_int16>(39 - i);
  flver_->UploadBoneMatrices({all, 40}, {bones_, 40}, nullptr, false, nullptr);
  EXPECT_EQ(Floats(&bones_[39].m[0][0], 12), World(0));
  EXPECT_EQ(Floats(&bones_[2].m[0][0], 12), World(37));

  // Through a translation of ten entries: index 12 ends the walk.
  const tl_int16 translated[10] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const FlverBoneTranslation table = {translated, 10};
  // Entries 0 and 1 go through the table to bones 5 and 6. Index 12 is past its ten entries, so
  // the 2 after it, which would give bone 7, is not reached and palette entry 2 keeps bone 37.
  const tl_int16 walk[] = {0, 1, 12, 2};
  flver_->UploadBoneMatrices({walk, 4}, {bones_, 40}, &table, false, nullptr);
  EXPECT_EQ(Floats(&bones_[5].m[0][0], 12), World(0));
  EXPECT_EQ(Floats(&bones_[6].m[0][0], 12), World(1));
  EXPECT_EQ(Floats(&bones_[37].m[0][0], 12), World(2));  // unchanged from the upload before
  // A bone past the set ends the walk too.
  const tl_int16 past[] = {3, 40};
  flver_->UploadBoneMatrices({past, 2}, {bones_, 40}, nullptr, false, nullptr);
  EXPECT_EQ(Floats(&bones_[3].m[0][0], 12), World(0));
  // Index 40 is one past the 40 bones, so entry 1 still holds bone 6 from the upload before;
  // entries after the stop are not cleared.
  EXPECT_EQ(Floats(&bones_[6].m[0][0], 12), World(1));
}

TEST_F(ShaderContextTest, TheWorldOffsetIsAddedOnlyWhenRelativeAndSwitchedOn) {
  env_->SetWorldOffset({-10, -20, -30, 1});
  Replay();
  // The expected offset is read from the environment the context uses, so the sum holds whatever
  // form SetWorldOffset gives the matrix. It is read after the replay, which brings the new offset
  // to that side.
  const Mtx34& offset = flver_->GetDrawEnv()->worldOffsetMatrix;
  const tl_int16 one[] = {1};
  flver_->UploadBoneMatrices({one, 1}, {bones_, 40}, nullptr, false, nullptr);
  EXPECT_EQ(Floats(&bones_[1].m[0][0], 12), World(0));
  flver_->UploadBoneMatrices({one, 1}, {bones_, 40}, nullptr, true, nullptr);
  std::vector<float> expected = Floats(&bones_[1].m[0][0], 12);
  // The offset matrix is added element by element over all twelve floats; it is a sum, not a
  // matrix product.
  for (int k = 0; k < 12; ++k) expected[k] += (&offset.m[0][0])[k];
  EXPECT_EQ(expected, World(0));
  // Guards the comparison above: with an all-zero offset matrix it would hold even if nothing were
  // added.
  EXPECT_NE(Floats(&bones_[1].m[0][0], 12), expected);
  // The switch acts at once, without a replay, and overrides the call's own flag: the same
  // relative upload now gives the plain bone.
  DrawEnvMan::SetWorldOffsetEnabled(false);
  flver_->UploadBoneMatrices({one, 1}, {bones_, 40}, nullptr, true, nullptr);
  EXPECT_EQ(Floats(&bones_[1].m[0][0], 12), World(0));

  // The velocity pass writes this frame's bone and the last frame's.
  DrawEnvMan::SetWorldOffsetEnabled(true);
  Mtx34 previous[40];
  // The reversed copy tells the two frames apart: for index 1 the current matrix is bone 1 and the
  // previous one is bone 39 - 1 = 38.
  for (int i = 0; i < 40; ++i) previous[i] = bones_[39 - i];
  velocity_->UploadVelocityBoneMatrices({one, 1}, {bones_, 40}, {previous, 40}, nullptr, false, nullptr);
  EXPECT_EQ(Floats(&bones_[1].m[0][0], 12), Floats(velocity_->GetLocalWorld()->ValueData(0), 12));
  EXPECT_EQ(Floats(&bones_[38].m[0][0], 12), Floats(velocity_->GetLocalWorld()->ValueData(1), 12));
}

TEST_F(ShaderContextTest, PointLightsWithoutAnEntityAreTheZeroLight) {
  const tl_uint32 light = Make<TestLightSeed>();
  // A handle of 0 stands for no light. All four places are still written, so a light from an
  // earlier call cannot linger in the block.
  const tl_uint32 lights[4] = {light, 0, 0, 0};
  flver_->SetPointLights(lights, false);
  // These pointers look into the block itself, so the same two show the values of the second
  // SetPointLights call further down.
  const float* first = flver_->GetPointLight()->ValueData(0);
  const float* second = flver_->GetPointLight()->ValueData(1);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 10}), Floats(first, 4));
  EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 1, 1}), Floats(second, 4));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Floats(first + 4 * i, 4)) << i;
    // The missing light is not zero throughout: the last component of its second vector is 1.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), Floats(second + 4 * i, 4)) << i;
  }
  env_->SetWorldOffset({-1, -1, -1, 1});
  Replay();
  flver_->SetPointLights(lights, true);
  const Vec4& o = flver_->GetDrawEnv()->worldOffset;
  // The offset goes to all four components of the first vector, so the fourth, 10, is shifted by
  // o.w as well.
  EXPECT_EQ((std::vector<float>{1 + o.x, 2 + o.y, 3 + o.z, 10 + o.w}), Floats(first, 4));
}

TEST_F(ShaderContextTest, MaterialValuesReachTheirRegisters) {
  MtdParam water, snow, n2a;
  water.ReflectBand = 0.5f;
  water.WaterFadeBegin = 4.0f;
  water.FresnelBias = 0.25f;
  water.TileScale[2] = 3.0f;
  water.DiffuseMapColor[0] = 0.5f;
  water.DiffuseMapColorPower = 2.0f;
  water.SpecularMapColor[1] = 1.0f;
  water.SpecularMapColorPower = 3.0f;
  water.SpecularPower = 8.0f;
  water.DetailBumpUVScale = 2.0f;
  water.DetailBumpBumpPower = 0.5f;
  snow.SnowHeight = 1.5f;
  snow.SSSDiffuse = 0.0f;
  snow.SnowDiffuseBlendTopHeight = 2.0f;
  snow.SnowDiffuseBlendBottomHeight = 1.0f;
  // Equal heights give a span of zero, where the diffuse pair above has 2 - 1 = 1. The expected
  // registers must stay finite in that case too.
  snow.SnowSpecularBlendTopHeight = 1.0f;
  snow.SnowSpecularBlendBottomHeight = 1.0f;
  snow.SnowDeltaHeightLimit = 1.0f;
  Materials set;
  set.list = {&water, &snow, &n2a};

  flver_->SetWaterParams(0, set);
  EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0}), Water(1));
  EXPECT_EQ((std::vector<float>{4.0f, 0.25f, 0, 0}), Water(5));
  EXPECT_EQ((std::vector<float>{0.25f, 0, 0, 0}), Water(7));
  EXPECT_EQ((std::vector<float>{0, 0, 3.0f, 0}), Water(10));
  // W5 compares its first component only: the same fade start leaves the vector alone.
  flver_->GetWater()->SetVector(5, {4.0f, 9.0f, 0, 0});
  // The 9 placed in the second component is a marker: a write would put 0.25 back. A material that
  // changes just that component therefore does not reach the register while the first stays equal.
  flver_->SetWaterParams(0, set);
  EXPECT_EQ((std::vector<float>{4.0f, 9.0f, 0, 0}), Water(5));

  flver_->SetSnowParams(1, set);
  EXPECT_EQ((std::vector<float>{1.5f, 100000.0f, 0, 0}), Water(14));
  EXPECT_EQ((std::vector<float>{0, 1.0f, 1.0f, 0}), Water(20));
  EXPECT_EQ((std::vector<float>{10000.0f, 1.0f, 1.0f, 0}), Water(21));

  flver_->SetNormalToAlpha(2, set);
  // The small term keeps the divisor from being 1 - 1 = 0. In single precision cosMax - 1 is about
  // 0.0000100136, so the quotient is near 99864 and not 100000, which is why the expected value
  // repeats the arithmetic.
  const float cosMax = 1.0f + 0.00001f;
  EXPECT_EQ((std::vector<float>{cosMax, 1.0f / (cosMax - 1.0f), 0, 0}),
            Floats(flver_->GetNormal2Alpha()->ValueData(0), 4));

  ShaderConstant_DirLightEntity* light = flver_->GetDirLight();
  flver_->SetMaterialColours(0, nullptr, set);
  // Three vectors in a row: the diffuse colour times its power, 0.5 * 2 = 1; the specular colour
  // times its power, 1 * 3 = 3; and the specular power 8 in three components. The fourth component
  // is 1 in each.
  EXPECT_EQ((std::vector<float>{1.0f, 0, 0, 1.0f, 0, 3.0f, 0, 1.0f, 8.0f, 8.0f, 8.0f, 1.0f}),
            Floats(light->ValueData(9), 12));
  flver_->SetDetailBump(0, set);
  EXPECT_EQ((std::vector<float>{2.0f, 0, 0, 0.5f}), Floats(light->ValueData(21), 4));
  flver_->SetMaterialColours(7, nullptr, set);  // no material: nothing changes
  EXPECT_EQ(8.0f, light->ValueData(9)[8]);
}

TEST_F(ShaderContextTest, GhostParametersNeedTheEdgeColourParameter) {
  MtdParam plain;
  // The colour is set but its found bit is not, so SetGhostParams must leave the block's default
  // in place.
  plain.GhostEdgeColor[0] = 0.25f;
  Materials set;
  set.list = {&plain};
  ShaderConstant_GhostParamEntity* ghost = flver_->GetGhost();
  flver_->SetGhostParams(0, set);
  EXPECT_EQ(1.0f, ghost->ValueData(0)[0]);  // the block's default edge colour
  EXPECT_EQ(nullptr, flver_->FindGhostOverrideMaterial(0, set));
  // The found bits lie in 32-bit words: the index shifted right by 5 picks the word and its low
  // five bits the bit. Index 37, for example, would be bit 5 of word 1.
  plain.ParamFoundBits[kMtdGhostEdgeColor >> 5] |= 1u << (kMtdGhostEdgeColor & 31);
  plain.ParamFoundBits[kMtdGhostOverrideSpecParamEnable >> 5] |= 1u << (kMtdGhostOverrideSpecParamEnable & 31);
  flver_->SetGhostParams(0, set);
  EXPECT_EQ(0.25f, ghost->ValueData(0)[0]);
  EXPECT_EQ(&plain, flver_->FindGhostOverrideMaterial(0, set));
}

}  // namespace shader_context_test

namespace shader_context_test {

// ---- texture scroll

TEST_F(ShaderContextTest, ElapsedTimeScrollMultipliesTheSpeedsAndTheFirstStrategyStays) {
  MtdParam scrolling;
  scrolling.TexScroll[0][0] = 0.5f;
  scrolling.TexScroll[2][1] = -2.0f;
  Materials set;
  set.list = {&scrolling};
  const float* lit = flver_->GetDirLight()->ValueData(11);
  const float* velocity = velocity_->GetLocalWorld()->ValueData(3);

  ZarnTexScrFe fe;
  fe.UseElapsedTime();
  ASSERT_NE(nullptr, dynamic_cast<ZarnTexScr_ElapsedTime*>(fe.Get()));
  // Puts nonzero numbers into the block first; otherwise the zeros expected at time 0 could be
  // leftovers and not the result of a write.
  flver_->SetTexScroll({9, 9, 9, 9});
  fe.Get()->ApplyLit(flver_, set, 0);  // time 0
  EXPECT_EQ(std::vector<float>(12, 0.0f), Floats(lit, 12));
  fe.Get()->SetElapsedTime(4.0f);
  fe.Get()->SetStOffset({1, 1, 1, 1});  // not this strategy's
  fe.Get()->ApplyLit(flver_, set, 0);
  fe.Get()->ApplyVelocity(velocity_, set, 0);
  // Each layer has four floats, so TexScroll[2][1] lands at 2 * 4 + 1 = 9. At time 4 the speeds
  // give 0.5 * 4 = 2 and -2 * 4 = -8.
  EXPECT_EQ((std::vector<float>{2.0f, 0, 0, 0, 0, 0, 0, 0, 0, -8.0f, 0, 0}), Floats(lit, 12));
  EXPECT_EQ(Floats(lit, 12), Floats(velocity, 12));
  // A second choice on the same object is ignored, so the elapsed-time strategy and its state
  // remain. The next object makes the two choices in the reverse order.
  fe.UseStOffsetForQfx();
  EXPECT_NE(nullptr, dynamic_cast<ZarnTexScr_ElapsedTime*>(fe.Get()));

  ZarnTexScrFe qfx;
  qfx.UseStOffsetForQfx();
  qfx.UseElapsedTime();
  ASSERT_NE(nullptr, dynamic_cast<ZarnTexScr_StOffsetForQfx*>(qfx.Get()));
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(qfx.Get()) % 16);
  qfx.Get()->SetStOffset({0.25f, 0.5f, 0, 1});
  // The elapsed time has no effect on this strategy; if it had, the first component would be 0.5 *
  // 100 = 50 and not the offset's 0.25, which is repeated for all three layers.
  qfx.Get()->SetElapsedTime(100.0f);
  qfx.Get()->ApplyLit(flver_, set, 0);
  EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0, 1, 0.25f, 0.5f, 0, 1, 0.25f, 0.5f, 0, 1}), Floats(lit, 12));
}

TEST_F(ShaderContextTest, WritingTheSameOffsetsTwiceLeavesTheBlockClean) {
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  // The block has to be bound first, because the dirty ranges looked at below belong to the
  // constant set it writes into.
  BindShaderContext(context->GetConstantSet(), flver_, context.get());
  HGShaderConstantSet* store = context->GetConstantSet();
  ZarnTexScrFe fe;
  fe.UseStOffsetForQfx();
  fe.Get()->SetStOffset({0.5f, 0.5f, 0, 0});
  // Index 0 of this empty list gives no material. The offset strategy still writes, since its
  // values come from SetStOffset.
  Materials none;
  fe.Get()->ApplyLit(flver_, none, 0);
  EXPECT_FALSE(Dirty(store->vertex).empty());
  Clean(store);
  // The offsets equal those in the block, so nothing is marked for upload again. Without that
  // comparison each call would dirty the registers.
  fe.Get()->ApplyLit(flver_, none, 0);
  EXPECT_TRUE(Dirty(store->vertex).empty());
  EXPECT_TRUE(Dirty(store->pixel).empty());
}

}  // namespace shader_context_test

namespace shader_context_test {

TEST_F(ShaderContextTest, AMaterialFillsAGhostSlotThroughTheStream) {
  MtdParam look;
  look.GhostEdgeColor[0] = 0.5f;
  look.GhostEdgeColor[3] = 1.0f;
  look.GhostTexColor[2] = 0.75f;
  ShaderConstant_GhostParamEntity* ghost = flver_->GetGhost();
  // The stream carries the material's address and not a copy of its values, so look has to live
  // for as long as the slot is used.
  WriteGhostParamSlot(W(), man_->GetGhostParamConstant(), 5, &look);
  Replay();
  EXPECT_EQ(&look, ghost->GetSlot(5));
  // The material's found bits are not set, yet its colours arrive: the slot path does not ask for
  // them as SetGhostParams does.
  flver_->ApplyGhost(0.0f, 5, 1.0f, 0, nullptr);
  EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 1.0f}), Floats(ghost->ValueData(0), 4));
  EXPECT_EQ((std::vector<float>{0, 0, 0.75f, 0}), Floats(ghost->ValueData(1), 4));
}

}  // namespace shader_context_test
