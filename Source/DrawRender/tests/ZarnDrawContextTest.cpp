// The game draw context: per-stage render states and constants, conditional rendering
// and its query ids, camera matrices, vertex-bank entries, textures by name, and the
// switch to the alternate targets around the translucent stage's target-copy pre-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Math/Matrix.h"
#include "Source/Draw/DrawParamBanks.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "Source/Shader/MtdParam.h"

namespace draw_context_test {

using namespace rendertest;

class DrawContextTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The factory is given the environment's handle, from which its contexts reach the draw
    // environment and the shader manager.
    factory_ = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
  }
  void TearDown() override {
    // The deleter uses the system's heap, so the context has to go before the base fixture takes
    // the system down.
    context_.reset();
    RenderFixture::TearDown();
  }
  // Makes a fresh context and drops the one before it, so a pointer from an earlier call is dead
  // afterwards. Options() and other setup that the context reads at creation must come first.
  ZarnDrawContext* Context() {
    context_.reset(static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory_)->CreateDrawContext(device_)));
    return context_.get();
  }
  // The four values come back from the context as GetOption(0) to GetOption(3): two depth options,
  // the culling camera and conditional rendering. The replay brings them to the factory before a
  // context is made from it.
  void Options(tl_uint8 a, tl_uint8 b, tl_uint8 c, tl_uint8 d) {
    NS_ZARN::HGCommandWriter::SetDrawContextDepthOptions(W(), factory_, a, b);
    NS_ZARN::HGCommandWriter::SetDrawContextCullingCamera(W(), factory_, c);
    NS_ZARN::HGCommandWriter::SetDrawContextConditionalRendering(W(), factory_, d);
    Replay();
  }
  tl_uint32 State(tl_uint32 s) { return device_->GetRenderStateCached(s); }
  // Copies the first four floats of the tone map block, so a result stays as it was when a later
  // stage rewrites the block.
  std::vector<float> Tone() {
    const float* v = ToneMap()->ValueData(0);
    return std::vector<float>(v, v + 4);
  }
  // The context lives on the system's entity heap, so the unique_ptr needs this instead of a plain
  // delete.
  struct Deleter {
    HGSystem* system;
    void operator()(ZarnDrawContext* c) const { TLDeleteToHeap(c, HGGetEntityHeap(system)); }
  };

  tl_uint32 factory_ = 0;
  // The address of system_ can be taken here because the base fixture's members are constructed
  // before this one.
  std::unique_ptr<ZarnDrawContext, Deleter> context_{nullptr, Deleter{&system_}};
};

TEST_F(DrawContextTest, TheFactoryTakesItsOptionsAndTheContextItsEnvironment) {
  Options(1, 0, 1, 1);
  ZarnDrawContext* c = Context();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1, c->GetOption(0));
  EXPECT_EQ(0, c->GetOption(1));
  EXPECT_EQ(1, c->GetOption(2));
  EXPECT_EQ(1, c->GetOption(3));
  EXPECT_EQ(Env(), c->GetDrawEnv());
  EXPECT_EQ(Twin(), c->GetShaderManEntity());
  ASSERT_NE(nullptr, c->GetFlverContext());
  // Turning the option on does not choose a mode: it stays -1 until
  // UpdateConditionalRenderingMode() sees a stage.
  EXPECT_EQ(-1, c->GetConditionalRenderingMode());
  EXPECT_EQ(1u, State(rs::kScissorTest));
  // These values are in place as soon as the context is created, before any stage has begun.
  EXPECT_EQ((std::vector<float>{1, 2, 1, 1}), Tone());
  // Unknown kinds are not handled.
  EXPECT_FALSE(Dispatch(Get<HGEntity>(factory_), 0x8005, nullptr).handled);
}

TEST_F(DrawContextTest, BeginStageSetsTheStageRowAndItsToneMap) {
  // The second depth option is the one under test: with it set, stage 16 must leave depth writing
  // off.
  Options(0, 1, 0, 0);
  ZarnDrawContext* c = Context();
  c->stageIndex = 16;
  c->BeginStage();
  EXPECT_EQ(1u, State(rs::kAlphaTest));
  EXPECT_EQ(128u, State(rs::kAlphaRef));
  EXPECT_EQ(4u, State(rs::kAlphaFunc));
  EXPECT_EQ(1u, State(rs::kZEnable));
  EXPECT_EQ(3u, State(rs::kZFunc));
  EXPECT_EQ(0u, State(rs::kZWrite));  // option B
  EXPECT_EQ(0u, State(rs::kBlend));
  EXPECT_EQ(7u, State(rs::kColorWrite));
  EXPECT_EQ((std::vector<float>{1, 2, 1, 1}), Tone());

  // The same context goes on from stage 16, so the changed blend, colour write and tone map values
  // must come from the row of stage 18. The second tone map value drops from 2 to 1.
  c->stageIndex = 18;
  c->BeginStage();
  EXPECT_EQ(1u, State(rs::kBlend));
  EXPECT_EQ(1u, State(rs::kSrcBlend));
  EXPECT_EQ(15u, State(rs::kColorWrite));
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Tone());

  // Stage 1 has no row: only the scissor test.
  device_->SetRenderStateCached(rs::kScissorTest, 0);
  // A copy of each cached state, taken after the scissor test was cleared to 0. Any state that
  // stage 1 touches shows up as a difference, and a scissor value of 1 can only have been set by
  // BeginStage().
  tl_uint32 before[TLGR::kTLRenderStateCount];
  for (tl_uint32 s = 0; s < TLGR::kTLRenderStateCount; ++s) before[s] = State(s);
  c->stageIndex = 1;
  c->BeginStage();
  for (tl_uint32 s = 0; s < TLGR::kTLRenderStateCount; ++s) {
    if (s != rs::kScissorTest) {
      EXPECT_EQ(before[s], State(s)) << "state " << s;
    }
  }
  EXPECT_EQ(1u, State(rs::kScissorTest));
  // Still the tone map of stage 18, since a stage without a row does not write one.
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Tone());
}

TEST_F(DrawContextTest, ConditionalRenderingModesAndQueryIds) {
  Options(1, 0, 0, 1);
  ZarnDrawContext* c = Context();
  // The steps run on one context, so their order matters: stage 0 comes back after two stages with
  // mode -1 to show that the mode can be turned on again.
  const struct {
    tl_int32 stage, mode;
  } steps[] = {{0, 2}, {8, 0}, {1, 0}, {4, -1}, {16, -1}, {0, 2}, {30, 2}};
  for (const auto& s : steps) {
    c->stageIndex = s.stage;
    c->UpdateConditionalRenderingMode();
    EXPECT_EQ(s.mode, c->GetConditionalRenderingMode()) << "stage " << s.stage;
  }
  // The indices run from 0 to 1024 inclusive, 1025 in all. Once they are used up each further call
  // gives -1 and does not wrap to 0, which would share a query between two draws.
  for (tl_int32 i = 0; i <= 1024; ++i) ASSERT_EQ(i, c->TakeQueryIndex());
  EXPECT_EQ(-1, c->TakeQueryIndex());
  EXPECT_EQ(-1, c->TakeQueryIndex());
}

TEST_F(DrawContextTest, StampDrawIndexHandsOutIdsPerStageFamily) {
  ZarnDrawContext* c = Context();
  // Starting both slots at 7 tells a slot that was left alone from one that was written.
  tl_int16 a = 7, b = 7;
  c->SetConditionalRenderingMode(-1);
  EXPECT_EQ(-1, c->StampDrawIndex(&a, &b));
  EXPECT_EQ(7, a);  // off: the slots come back unchanged
  c->SetConditionalRenderingMode(2);
  c->stageMask = 0x1;  // family a only
  // The stage mask picks slot a for the new id. Slot b is checked against the next index as well:
  // on the first draw its 7 is not below 1, so it is reset to -1 and stays there.
  for (tl_int32 i = 0; i <= 1024; ++i) {
    ASSERT_EQ(i, c->StampDrawIndex(&a, &b));
    ASSERT_EQ(i, a);
    ASSERT_EQ(-1, b);  // stale: not below the next index
  }
  // With the ids used up, slot a is overwritten with -1 too, so the id 1024 of the last draw
  // cannot be reused by mistake.
  EXPECT_EQ(-1, c->StampDrawIndex(&a, &b));
  EXPECT_EQ(-1, a);
  EXPECT_EQ(-1, c->GetNextQueryIndex());
}

TEST_F(DrawContextTest, StampDrawIndexReusesStoredIdsWhileNotStamping) {
  ZarnDrawContext* c = Context();
  tl_int16 a = -1, b = -1;
  // Mode 2 hands out new ids and mode 0 reads back stored ones. Here slot b is stamped with 0,
  // then found again in mode 0 while the next index stays at 1.
  c->SetConditionalRenderingMode(2);
  c->stageMask = 0x10;  // family b
  EXPECT_EQ(0, c->StampDrawIndex(&a, &b));
  EXPECT_EQ(-1, a);
  EXPECT_EQ(0, b);
  c->SetConditionalRenderingMode(0);
  EXPECT_EQ(0, c->StampDrawIndex(&a, &b));
  EXPECT_EQ(1, c->GetNextQueryIndex());  // reusing takes no id
  c->stageMask = 0x1;  // family a: never stamped
  EXPECT_EQ(-1, c->StampDrawIndex(&a, &b));
}

TEST_F(DrawContextTest, CameraMatricesCarryTheWorldOffsetAndTheCullingCamera) {
  // The third option turns the culling camera on, so the later fallback to the camera's own view
  // is not just the option being off.
  Options(0, 0, 1, 0);
  env_->SetWorldOffset(Vec4{10, 0, 0, 0});
  Replay();
  const tl_uint32 cam = Make<HGCameraEntitySeed>();
  const tl_uint32 culling = Make<HGCameraEntitySeed>();
  Mtx44 world, cullWorld;
  Mtx44SetIdentity(&world);
  world.m[3][0] = 1;
  Mtx44SetIdentity(&cullWorld);
  // This camera is not given to the context. If it were used for culling, the x entry of the
  // culling view with offset would be 10, from -(0 - 10), instead of the 9 expected below.
  cullWorld.m[3][2] = 5;
  Get<HGCameraEntity>(cam)->SetWorldMatrix(world);
  Get<HGCameraEntity>(culling)->SetWorldMatrix(cullWorld);
  ZarnDrawContext* c = Context();
  c->SetCamera(cam);
  c->UpdateCameraMatrices();
  // The environment keeps the offset that moves the world by -10.
  EXPECT_EQ(-9.0f, c->GetCameraWorldMatrix()->m[3][0]);
  EXPECT_EQ(9.0f, c->GetViewMatrix()->m[3][0]);
  // The culling view without the offset is the inverse of the camera at x = 1, so -1. The view
  // matrix above includes the offset: the camera sits at 1 - 10 = -9 and its inverse gives 9.
  EXPECT_EQ(-1.0f, c->GetCullingViewMatrix().m[3][0]);
  // An engine camera names no culling camera: the culling view stays the camera's.
  EXPECT_EQ(9.0f, c->GetCullingViewWithOffset().m[3][0]);
  // A new world matrix on the same camera is not seen until the camera changes.
  world.m[3][0] = 2;
  // The camera handle is unchanged, so the matrices already worked out are kept. A camera at x = 2
  // would otherwise give -8.
  Get<HGCameraEntity>(cam)->SetWorldMatrix(world);
  c->UpdateCameraMatrices();
  EXPECT_EQ(-9.0f, c->GetCameraWorldMatrix()->m[3][0]);
}

TEST_F(DrawContextTest, AVertexBankEntryBeyondTheBankSelectsNothing) {
  const tl_uint32 bank = Make<ZarnFlverVertexBankEntitySeed>();
  // Has to be large enough for VertexBankBytes(2), since that many bytes are copied out of it
  // below.
  alignas(8) tl_uint8 image[256] = {};
  VertexBankInit(image, 2);
  W()->BeginPacket(NS_ZARN::kCmdVertexBankSet, bank);
  // The packet is a byte count followed by the bank image on an 8-byte boundary. The count must
  // equal the number of bytes reserved and copied.
  W()->PutU32(static_cast<tl_uint32>(VertexBankBytes(2)));
  std::memcpy(W()->Reserve(VertexBankBytes(2), 8), image, VertexBankBytes(2));
  W()->EndPacket();
  Replay();
  ZarnDrawContext* c = Context();
  auto* b = Get<ZarnFlverVertexBankEntity>(bank);
  // Entry 1 is the last of a bank of two, the highest index that can be selected; 2 is the first
  // one outside.
  c->BindVertexBankEntry(bank, 1);
  EXPECT_EQ(1, b->GetSelectedEntry());
  EXPECT_EQ(bank, c->GetVertexEntityHandle());
  c->BindVertexBankEntry(bank, 2);
  // An index out of range clears the selection and does not leave entry 1 selected, so a draw
  // cannot use the wrong vertices.
  EXPECT_EQ(-1, b->GetSelectedEntry());
  c->BindVertexBankEntry(0, 0);  // nothing for handle 0
  EXPECT_EQ(bank, c->GetVertexEntityHandle());
}

TEST_F(DrawContextTest, FindTextureFallsBackToTheInvalidTexture) {
  ZarnDrawContext* c = Context();
  EXPECT_EQ(nullptr, c->FindTexture(u"anything"));  // no texture manager entity in slot 0
}

// ---- draw-parameter banks and environment-light textures

// The draw-parameter table: entities by (slot, kind).
class FakeBankTable : public HGEntity, public DrawParamBankTable {
 public:
  using HGEntity::HGEntity;
  // An empty cell gives null, which is how the context learns that it must use a default.
  HGEntity* GetBankEntity(tl_uint32 slot, tl_uint32 kind) const override {
    auto it = cells.find({slot, kind});
    return it == cells.end() ? nullptr : it->second;
  }
  // Open to the tests, which fill the cells and erase one to see what the context has kept.
  std::map<std::pair<tl_uint32, tl_uint32>, HGEntity*> cells;
};

// A light bank named by its prefix holding rows 0..2; row 1's diffuse texture is held.
class FakeLightBank : public HGEntity, public EnvLightBank {
 public:
  FakeLightBank(HGSystem* s, tl_uint32 h, std::u16string prefix) : HGEntity(s, h), prefix_(std::move(prefix)) {}
  // Null for any row but 1, and for row 1 as well until a test sets held. On null the context asks
  // for a texture name instead.
  HGEntity* GetDiffuseTexture(tl_int32 row) const override { return row == 1 ? held : nullptr; }
  HGEntity* GetSpecularTexture(tl_int32, tl_int32) const override { return nullptr; }
  void GetDiffuseName(tl_int32 row, tl_wchar* out, tl_int32 n) const override { Name(u"dif", row, -1, out, n); }
  void GetSpecularName(tl_int32 row, tl_int32 index, tl_wchar* out, tl_int32 n) const override {
    Name(u"spc", row, index, out, n);
  }
  void GetGiDiffuseName(tl_int32 number, tl_wchar* out, tl_int32 n) const override { Name(u"gidif", number, -1, out, n); }
  void GetGiSpecularName(tl_int32 number, tl_int32 index, tl_wchar* out, tl_int32 n) const override {
    Name(u"gispc", number, index, out, n);
  }
  HGEntity* held = nullptr;
  // Each name asked for, in order, so a test can see which bank was used and how often. It is
  // mutable because the name getters are const.
  mutable std::vector<std::u16string> asked;

 private:
  // Builds prefix:kind:number, followed by /index when the index is not negative. Row 1 with index
  // 2 gives "m10:spc:1/2"; row 2 with index -1 gives "m11:dif:2".
  void Name(const char16_t* what, tl_int32 value, tl_int32 index, tl_wchar* out, tl_int32 n) const {
    std::u16string s = prefix_ + u":" + what + u":";
    for (char c : std::to_string(value) + (index >= 0 ? "/" + std::to_string(index) : std::string())) s += c;
    asked.push_back(s);
    // n counts the terminator, so n = 8 leaves room for 7 characters, and n must be at least 1.
    // The list above keeps the full name even when the output is cut.
    const size_t len = std::min<size_t>(s.size(), static_cast<size_t>(n - 1));
    std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(len), out);
    out[len] = 0;
  }
  std::u16string prefix_;
};

// Makes a seed for any fake entity. The arguments are stored by value because CreateEntity() runs
// later, at replay, when the caller's temporaries are gone; std::apply then passes them on after
// the system and the handle.
template <class T, class... A>
class FakeSeed : public HGEntitySeed {
 public:
  explicit FakeSeed(A... a) : args_(a...) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return std::apply([&](A... a) { return static_cast<HGEntity*>(MakeEntity<T>(s, h, a...)); }, args_);
  }

 private:
  std::tuple<A...> args_;
};

class BankTest : public DrawContextTest {
 protected:
  void SetUp() override {
    DrawContextTest::SetUp();
    const tl_uint32 table = Make<FakeSeed<FakeBankTable>>();
    table_ = Get<FakeBankTable>(table);
    // The order fixes the indices used by the tests: banks_[0] is "m10" for slot 3, banks_[1] is
    // "m11" for slot 4 and banks_[2] is "def" for slot 11.
    for (const char16_t* name : {u"m10", u"m11", u"def"}) {
      banks_.push_back(Get<FakeLightBank>(Make<FakeSeed<FakeLightBank, std::u16string>>(std::u16string(name))));
    }
    // These are compared by address alone, so any entity type would do.
    others_[0] = Get<FakeBankTable>(Make<FakeSeed<FakeBankTable>>());  // stand-ins of other kinds
    others_[1] = Get<FakeBankTable>(Make<FakeSeed<FakeBankTable>>());
    others_[2] = Get<FakeBankTable>(Make<FakeSeed<FakeBankTable>>());
    // Slot 11 holds the defaults. Slot 4 has a light bank but no fog, and slot 3 has light and fog
    // but no light scattering, which gives each kind a case that has to fall back.
    table_->cells[{3, kDrawParamKindLight}] = banks_[0];
    table_->cells[{4, kDrawParamKindLight}] = banks_[1];
    table_->cells[{11, kDrawParamKindLight}] = banks_[2];
    table_->cells[{11, kDrawParamKindFog}] = others_[0];
    table_->cells[{11, kDrawParamKindLightScattering}] = others_[1];
    table_->cells[{3, kDrawParamKindFog}] = others_[2];
    // The context finds the table through slot 2 of the environment when it is created, so this
    // must be replayed before Context() is called.
    env_->SetSlot(2, table);
    Replay();
  }
  FakeBankTable* table_ = nullptr;
  std::vector<FakeLightBank*> banks_;
  FakeBankTable* others_[3] = {};
};

TEST_F(BankTest, BankParametersFallBackToTheDefaultsTakenAtCreation) {
  ZarnDrawContext* c = Context();
  // The default indices are 0 for fog, 1 for the light bank, 2 for the second light bank and 3 for
  // light scattering.
  EXPECT_EQ(c->GetDefaultParameter(0), others_[0]);
  EXPECT_EQ(c->GetDefaultParameter(1), banks_[2]);
  EXPECT_EQ(c->GetDefaultParameter(2), nullptr);  // no second light bank in the default slot
  EXPECT_EQ(c->GetDefaultParameter(3), others_[1]);
  EXPECT_EQ(c->GetDefaultParameter(4), nullptr);
  // A looks up light banks, B fog and C light scattering, each by slot, with the default of the
  // same kind when the cell is empty or the slot is past 11.
  EXPECT_EQ(c->GetBankParameterA(3), banks_[0]);
  EXPECT_EQ(c->GetBankParameterA(5), banks_[2]);   // no light bank of its own
  EXPECT_EQ(c->GetBankParameterA(12), banks_[2]);  // past the slots
  EXPECT_EQ(c->GetBankParameterB(3), others_[2]);
  EXPECT_EQ(c->GetBankParameterB(4), others_[0]);
  EXPECT_EQ(c->GetBankParameterC(3), others_[1]);
  // The defaults are the ones of creation: a later change of slot 11 is not seen.
  table_->cells.erase({11, kDrawParamKindFog});
  // Slot 4 has no fog and the table no longer has a default either, so the answer can only come
  // from the pointer taken at creation.
  EXPECT_EQ(c->GetBankParameterB(4), others_[0]);
}

TEST_F(BankTest, EnvironmentLightsBindTheirBanksTexturesOrNames) {
  const tl_uint32 held = Make<FakeSeed<FakeBankTable>>();
  banks_[0]->held = Get<HGEntity>(held);
  MdlMat materials;
  MtdParam plain, hemEnv;
  // These two fields make the second material ask for environment lights and give the index at the
  // end of its specular names, "/2".
  hemEnv.LightingType = 3;
  hemEnv.EnvSpcSlotNo = 2;
  // The second argument of the bind calls indexes this array: 0 is the plain material, 1 the one
  // with environment lighting.
  MdlMatEntry entries[2] = {{&plain, 0, 0, 0}, {&hemEnv, 0, 0, 0}};
  materials.entries = entries;
  materials.count = 2;
  ZarnDrawContext* c = Context();

  // Nothing for a plain material while the mode and the debug switch are off.
  c->BindEnvLightTextures(&materials, 0, 0x0301, 0x0402);
  // A light id holds the slot in its high byte and the row in its low byte: 0x0301 is slot 3, row
  // 1, and 0x0402 is slot 4, row 2.
  EXPECT_TRUE(banks_[0]->asked.empty());
  EXPECT_EQ(c->GetTextureHandle(11), 0u);

  // Lighting type 3: light A is row 1 of slot 3 (its held diffuse), light B row 2 of
  // slot 4; the specular index is the material's.
  c->BindEnvLightTextures(&materials, 1, 0x0301, 0x0402);
  EXPECT_EQ(c->GetTextureHandle(11), held);
  // The diffuse name is missing because the bank held that texture itself; the specular lookup
  // gave null, so its name was asked for.
  EXPECT_EQ(banks_[0]->asked, (std::vector<std::u16string>{u"m10:spc:1/2"}));
  EXPECT_EQ(banks_[1]->asked, (std::vector<std::u16string>{u"m11:dif:2", u"m11:spc:2/2"}));
  EXPECT_EQ(device_->GetSamplerStateCached(13, rs::kMinFilter), 3u);
  EXPECT_EQ(device_->GetSamplerStateCached(14, rs::kAddressU), 1u);

  // A negative id, a slot past 11 and a slot without a light bank use slot 11; equal ids
  // are looked up once.
  for (FakeLightBank* b : banks_) b->asked.clear();
  // The mode makes the plain material bind its lights too. It is static and outlives this context,
  // so it is put back to 0 below.
  ZarnDrawContext::SetLightTextureMode(3);
  c->BindEnvLightTextures(&materials, 0, -1, -1);
  EXPECT_EQ(banks_[2]->asked, (std::vector<std::u16string>{u"def:dif:-1", u"def:spc:-1/0"}));
  banks_[2]->asked.clear();
  c->BindEnvLightTextures(&materials, 0, 0x0C05, 0x0505);
  // 0x0C05 is slot 12, past the end, and 0x0505 is slot 5, which has no light bank. Both end at
  // row 5 of slot 11, but as the ids differ each light is looked up on its own and the names
  // appear twice.
  EXPECT_EQ(banks_[2]->asked,
            (std::vector<std::u16string>{u"def:dif:5", u"def:spc:5/0", u"def:dif:5", u"def:spc:5/0"}));
  ZarnDrawContext::SetLightTextureMode(0);

  // The global-illumination form runs only with the debug switch, by the two values.
  c->BindGIEnvLightTextures(&materials, 1, 0x0301, 123456, 0x0301, 123456);
  EXPECT_TRUE(banks_[0]->asked.empty());
  ZarnDrawContext::SetLightTextureDebug(true);
  c->BindGIEnvLightTextures(&materials, 1, 0x0301, 123456, 0x0301, 123456);
  // The slot still comes from the id, but the number in the name is the second value and not the
  // row. The diffuse name is asked for although row 1 holds a texture, and equal pairs are looked
  // up once.
  EXPECT_EQ(banks_[0]->asked, (std::vector<std::u16string>{u"m10:gidif:123456", u"m10:gispc:123456/2"}));
  banks_[0]->asked.clear();
  c->BindGIEnvLightTextures(&materials, 1, 0x0301, 123456, 0x0301, 7);
  // The ids match and the numbers do not, so the lights count as different: two names for each.
  EXPECT_EQ(banks_[0]->asked.size(), 4u);
  ZarnDrawContext::SetLightTextureDebug(false);
  EXPECT_EQ(c->GetTextureHandle(11), 0u);  // no texture manager: names find nothing
  // The entries are a local array declared after materials and so destroyed before it. Clearing
  // the pointer and count keeps materials from pointing at a dead array in its own destructor.
  materials.entries = nullptr;
  materials.count = 0;
}

class TargetsTest : public DrawContextTest {
 protected:
  void SetUp() override {
    DrawContextTest::SetUp();
    // Has to be set before the manager is constructed, since that is when the targets are made.
    RenderTargetManImp::SetNoMsaa(true);
    targets_ = new RenderTargetManImp(&system_);
    RenderTargetManImp::SetInstance(targets_);
    Replay();
    env_->SetMsaa(0);
    Replay();
  }
  void TearDown() override {
    // The context holds handles of these targets, so it goes first. The replay then runs what the
    // manager's deletion wrote, and the static switch is put back for later tests.
    context_.reset();
    delete targets_;
    Replay();
    RenderTargetManImp::SetNoMsaa(false);
    DrawContextTest::TearDown();
  }
  RenderTargetManImp* targets_ = nullptr;
};

TEST_F(TargetsTest, WithoutMultisamplingEveryMultisampledTargetIsZero) {
  for (auto t : {RenderTargetManImp::kMsaaColor1, RenderTargetManImp::kMsaaResolveTexture,
                 RenderTargetManImp::kMsaaColor2, RenderTargetManImp::kMsaaDepth, RenderTargetManImp::kMsaaSecondTexture,
                 RenderTargetManImp::kMsaaColor3, RenderTargetManImp::kMsaaColor3Texture,
                 RenderTargetManImp::kMsaaDepth2, RenderTargetManImp::kMsaaDepth2Texture}) {
    EXPECT_EQ(0u, targets_->Get(t)) << t;
  }
  EXPECT_NE(0u, targets_->Get(RenderTargetManImp::kSceneDepthSurface));
  EXPECT_NE(nullptr, Get<ZarnTextureSurfaceEntity>(targets_->Get(RenderTargetManImp::kWorkBSurface)));
  EXPECT_NE(nullptr, Get<ZarnRenderTextureEntity>(targets_->GetLuminanceTexture(1)));
  EXPECT_NE(nullptr, Get<HGTextureEntity>(targets_->GetLuminance2DTexture(1)));
}

TEST_F(TargetsTest, ThePrepassBindsTheAlternateTargetsDrawsItsFanAndRestoresTheStates) {
  ZarnDrawContext* c = Context();
  const tl_uint32 colour[4] = {targets_->Get(RenderTargetManImp::kSceneColorSurface), 0, 0, 0};
  const tl_uint32 depth = targets_->Get(RenderTargetManImp::kSceneDepthSurface);
  c->SetSurfaces(colour, depth);
  // The alternate depth has no content until the pre-pass has copied it, so switching is refused.
  EXPECT_FALSE(c->SwitchToAlternateTargets(false));  // no pre-pass yet

  const tl_uint32 saved[7] = {rs::kZWrite, rs::kZEnable, rs::kZFunc, rs::kAlphaTest, rs::kBlend, rs::kColorWrite,
                              rs::kCull};
  // One value for each state in the array above. The pre-pass must bring back exactly these,
  // whatever it sets for its own draw.
  const tl_uint32 values[7] = {0, 0, 3, 1, 1, 7, 2};
  for (int i = 0; i < 7; ++i) device_->SetRenderStateCached(saved[i], values[i]);
  // Empties the record of device calls, so that the count and the order checked below belong to
  // the pre-pass alone.
  ClearCalls();
  c->DrawTargetCopyPrepass();
  const auto draws = CallsStarting("DrawPrimitiveUP");
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("DrawPrimitiveUP(6,2,24)", draws[0]);  // a fan of four 24-byte vertices
  // Before it the alternate targets were bound and their depth and stencil cleared.
  auto d3d = [this](tl_uint32 handle) {
    // Looks up the device surface behind a handle and prints its address in the form used by the
    // recorded calls.
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(Get<HGSurfaceEntity>(handle)->GetSurface()->GetD3DSurface()));
    return std::string(text);
  };
  const std::vector<std::string> calls = D3D9LocalCalls(D3D());
  // Gives the position of the first matching call. A missing call gives the size of the list,
  // which is not below the position of the draw, so the order checks fail for it too.
  auto at = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  const auto draw = at("DrawPrimitiveUP(6,2,24)");
  EXPECT_LT(at("SetRenderTarget(0," + d3d(targets_->Get(RenderTargetManImp::kWorkBSurface)) + ")"), draw);
  EXPECT_LT(at("SetDepthStencilSurface(" + d3d(targets_->Get(RenderTargetManImp::kWorkDepthSurface)) + ")"), draw);
  EXPECT_LT(at("Clear(0,6,0x00000000,1,0)"), draw);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(values[i], State(saved[i])) << "state " << saved[i];
  EXPECT_TRUE(c->IsPrepassDone());
  // The pre-pass binds other targets for its draw and has to leave the caller's colour and depth
  // bound again.
  EXPECT_EQ(colour[0], c->GetColourTargetHandle(0));
  EXPECT_EQ(depth, c->GetDepthTargetHandle());

  // Now the model draws may switch: colour kept, the work depth surface bound.
  EXPECT_TRUE(c->SwitchToAlternateTargets(false));
  EXPECT_EQ(colour[0], c->GetColourTargetHandle(0));
  EXPECT_EQ(targets_->Get(RenderTargetManImp::kWorkDepthSurface), c->GetDepthTargetHandle());
  // Brings back the scene depth that the switch replaced; the colour target was not changed.
  c->RestoreTargets();
  EXPECT_EQ(depth, c->GetDepthTargetHandle());
  // Another depth target than the main one: no switch.
  c->SetSurfaces(colour, targets_->Get(RenderTargetManImp::kWorkDepthSurface));
  EXPECT_FALSE(c->SwitchToAlternateTargets(false));
}

// The depth-resolve flag: the collector sets it on the context when its translucent
// pre-pass has copied the depth into the multisampled alternate targets, and only then;
// the plain targets' pre-pass, or no pre-pass, leave the depth of field on its own depth.
TEST_F(DrawContextTest, TheCollectorMarksTheDepthResolvedAfterItsMultisampledPrepass) {
  constexpr tl_uint32 kTrans = 0x1000000u;
  struct Case {
    bool noMsaa;
    tl_uint8 msaaOn;
    bool prepass;
    bool resolved;
  } const cases[] = {{false, 1, true, true}, {false, 1, false, false}, {true, 0, true, false}, {false, 0, true, false}};
  // The first two cases differ in the pre-pass alone. The third forbids multisampled targets
  // altogether, while the fourth allows them but has the environment's setting off. In both the
  // pre-pass runs and the depth still counts as not resolved.
  for (const Case& k : cases) {
    RenderTargetManImp::SetNoMsaa(k.noMsaa);
    // Each case needs a manager of its own, because the switch above is read while the targets are
    // made.
    auto* targets = new RenderTargetManImp(&system_);
    RenderTargetManImp::SetInstance(targets);
    env_->SetMsaa(k.msaaOn);
    Replay();
    rendertest::Log log;
    const tl_uint32 fx = Make<rendertest::RecordingFxFactorySeed>(kTrans, &log);
    const tl_uint32 f = Make<ZarnOTCollectorFactoryEntitySeed>(4u, 0.0f, 100.0f, kTrans, tl_uint8{0}, tl_uint8{0},
                                                               tl_uint8{0}, fx);
    // Static and shared by the cases, so the collector using it must be deleted before the next
    // case hands out the same memory.
    alignas(16) static tl_uint8 memory[16384];
    HGDrawEntityItemBuffer items{memory, sizeof memory};
    auto* collector = static_cast<ZarnOTCollector*>(Get<ZarnOTCollectorFactoryEntity>(f)->CreateCollector(&items));
    ASSERT_NE(nullptr, collector);
    // A single translucent entity decides through k.prepass whether the collector has a reason to
    // run the pre-pass.
    collector->AddEntity(Get<HGDrawEntity>(Make<rendertest::DepthEntitySeed>(kTrans, 1u, tl_uint8{0}, 5.0f, "glass",
                                                                             &log, k.prepass)),
                         0);
    ZarnDrawContext* c = Context();
    const bool msaa = k.msaaOn == 1;
    const tl_uint32 colour[4] = {
        targets->Get(msaa ? RenderTargetManImp::kMsaaColor1 : RenderTargetManImp::kSceneColorSurface), 0, 0, 0};
    // The main depth for this setting must be bound, since a switch to the alternate targets is
    // refused for any other depth surface.
    c->SetSurfaces(colour, targets->GetMainDepth(k.msaaOn));
    c->stageMask = kTrans;
    collector->DrawStage(c);
    EXPECT_EQ(k.resolved, c->IsDepthResolve()) << k.noMsaa << int(k.msaaOn) << k.prepass;
    EXPECT_EQ(k.prepass, c->IsPrepassDone()) << k.noMsaa << int(k.msaaOn) << k.prepass;
    // The entity must be drawn in each case, with or without a pre-pass.
    EXPECT_NE(std::find(log.begin(), log.end(), "glass"), log.end());
    // Users go before what they use: the collector, then the context, then the manager once it is
    // no longer the instance. The replay finishes the releases before the next case creates its
    // targets.
    TLDelete(static_cast<HGDrawEntityCollector*>(collector));
    context_.reset();
    RenderTargetManImp::SetInstance(nullptr);
    delete targets;
    Replay();
  }
  RenderTargetManImp::SetNoMsaa(false);
}

TEST(RenderTargetSizes, TheShadowMapSizeIsReadOnce) {
  // The setting is static, so it can be written and read without a manager or a device.
  RenderTargetManImp::SetShadowMapSizeSetting(2048);
  EXPECT_EQ(2048u, RenderTargetManImp::GetShadowMapSizeSetting());
}

class ShadowSizeTest : public DrawContextTest {};

TEST_F(ShadowSizeTest, ChangingTheSettingLaterDoesNotResizeTheTargets) {
  // Must come before the manager is constructed, as the size is taken there. The 512 set
  // afterwards changes the setting but not this manager.
  RenderTargetManImp::SetShadowMapSizeSetting(256);
  // A local object, destroyed at the end of the test body while the fixture's system still exists.
  RenderTargetManImp targets(&system_);
  Replay();
  RenderTargetManImp::SetShadowMapSizeSetting(512);
  EXPECT_EQ(256u, targets.GetShadowMapSize());
  auto* shadow = Get<ZarnRenderTextureEntity>(targets.Get(RenderTargetManImp::kShadowColorTexture));
  ASSERT_NE(nullptr, shadow);
  ASSERT_NE(nullptr, shadow->GetOwnTexture());
  // Checks the real texture as well as the stored number, so a target made with the wrong size
  // would be noticed.
  EXPECT_EQ(256u, shadow->GetOwnTexture()->GetWidth());
  // Multisampling allowed here: the 2-sample surfaces are made at once.
  auto* msaa = Get<HGSurfaceEntity>(targets.Get(RenderTargetManImp::kMsaaDepth));
  ASSERT_NE(nullptr, msaa);
  ASSERT_NE(nullptr, msaa->GetSurface());
  EXPECT_EQ(1u, msaa->GetSurface()->GetMultisample());
  EXPECT_NE(nullptr, msaa->GetSurface()->GetD3DSurface());
  EXPECT_NE(0u, targets.Get(RenderTargetManImp::kMsaaColor3Texture));
  // The setting outlives the test, so the small size must not be left for tests that run later.
  RenderTargetManImp::SetShadowMapSizeSetting(2048);
}

}  // namespace draw_context_test
