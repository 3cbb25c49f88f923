/*
 * Checks what the effect shader context writes into a draw context's constant set when it binds,
 * picks light and fog banks, and sets model, matrix and blend values. The fixture puts a table of
 * banks into environment slot 2, creates the shader context from that environment, and makes a
 * draw context whose constant set the tests read back. A test takes the context from Fx(), usually
 * binds it, then calls setters and compares registers and dirty lists. Calling Clean just before a
 * setter limits the dirty lists to what that call wrote. The expected light and fog numbers come
 * from missing rows or from defaults.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "Source/Draw/DrawParamBanks.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"

namespace zarn_fx_context_test {

using namespace rendertest;
using NS_ZARN::ShaderContext_ZarnFxNormalEntity;

// A bank table backed by a map. A (slot, kind) pair without an entry answers null, which lets the
// tests ask for areas that have no bank of their own.
class BankTable : public HGEntity, public DrawParamBankTable {
 public:
  using HGEntity::HGEntity;
  HGEntity* GetBankEntity(tl_uint32 slot, tl_uint32 kind) const override {
    auto it = cells.find({slot, kind});
    return it == cells.end() ? nullptr : it->second;
  }
  // The pointers are not owned here; the banks are made in the fixture's SetUp and reached through
  // their handles.
  std::map<std::pair<tl_uint32, tl_uint32>, HGEntity*> cells;
};
class BankTableSeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<BankTable>(s, h); }
};

// An effect entity whose instance may carry a draw-parameter record.
class RecordEntity : public ZE4VA::FXHGDrawEntity {
 public:
  RecordEntity(HGSystem* s, tl_int16 light, tl_int16 fog, tl_int16 scattering) : FXHGDrawEntity(s, 0, 1, 1) {
    const tl_int16 ids[3] = {light, fog, scattering};
    for (int i = 0; i < 3; ++i) {
      // The three ids lie at bytes 16, 18 and 20, low byte first. 0x0305 is stored as 05 03, and
      // -2 as FE FF, so the sign survives as a 16-bit value.
      record_[16 + 2 * i] = static_cast<tl_uint8>(ids[i] & 0xFF);
      record_[17 + 2 * i] = static_cast<tl_uint8>((ids[i] >> 8) & 0xFF);
    }
  }
  tl_uint32 GetDrawKind() const override { return 3; }
  void GetSortCenter(tl_float32* p, tl_float32* bias) override {
    p[0] = p[1] = p[2] = 0.0f;
    p[3] = 1.0f;
    *bias = 0.0f;
  }
  // The returned pointer leads into this object, so it is valid only while the entity lives. The
  // size reported is the full 24 bytes.
  const tl_uint8* GetDrawParamRecord(tl_uint32* size) const override {
    *size = sizeof record_;
    return record_;
  }

 private:
  tl_uint8 record_[24] = {};
};

class FxContextTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A fatal assertion inside the base SetUp returns from that function only, so the failure has
    // to be tested here before the code below uses what the base should have built.
    if (HasFatalFailure()) return;
    tl_uint32 fx[4];
    NS_ZARN::CreateFxShaderConstants(&system_, fx);
    // The four effect constants take indices 19 to 22, and the constant made on the next line
    // takes 23.
    for (tl_uint32 i = 0; i < 4; ++i) man_->SetConstant(19 + i, fx[i], true);
    Constant<ShaderConstant_SfxEntitySeed>(23);
    const tl_uint32 table = Make<BankTableSeed>();
    table_ = Get<BankTable>(table);
    light3_ = Make<LightBankEntitySeed>(nullptr, u"m03", nullptr);
    lightDefault_ = Make<LightBankEntitySeed>(nullptr, u"def", nullptr);
    fogDefault_ = Make<FogBankEntitySeed>(nullptr);
    scatteringDefault_ = Make<LightScatteringBankEntitySeed>(nullptr);
    // Light has banks in slots 3 and 11, fog and scattering in slot 11 alone. This makes both a
    // direct hit and a fallback to slot 11 testable.
    table_->cells[{3, kDrawParamKindLight}] = Get(light3_);
    table_->cells[{11, kDrawParamKindLight}] = Get(lightDefault_);
    table_->cells[{11, kDrawParamKindFog}] = Get(fogDefault_);
    table_->cells[{11, kDrawParamKindLightScattering}] = Get(scatteringDefault_);
    env_->SetSlot(2, table);
    Replay();
    // The context receives the environment's handle, so the bank table is put into its slot before
    // this call.
    context_ = NS_ZARN::CreateShaderContext_ZarnFxNormal(&system_, env_->GetEntityHandle());
    Track(context_);
    Replay();
    drawContextFactory_ = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    dc_.reset(static_cast<ZarnDrawContext*>(
        Get<ZarnDrawContextFactoryEntity>(drawContextFactory_)->CreateDrawContext(device_)));
  }
  void TearDown() override {
    // The draw context goes first because its deleter still asks the system for the entity heap.
    dc_.reset();
    RenderFixture::TearDown();
  }
  ShaderContext_ZarnFxNormalEntity* Fx() {
    auto* c = Get<ShaderContext_ZarnFxNormalEntity>(context_);
    // Setters such as SetLight take no draw context argument, so the pointer is set here each time
    // the context is handed out.
    c->drawContext = dc_.get();
    return c;
  }
  HGShaderConstantSet* Store() { return dc_->GetConstantSet(); }
  // Returns the draw context to the system's entity heap instead of using plain delete. The heap
  // is looked up at the moment of deletion, so the system must still be alive then.
  struct Deleter {
    HGSystem* system;
    void operator()(ZarnDrawContext* c) const { TLDeleteToHeap(c, HGGetEntityHeap(system)); }
  };

  BankTable* table_ = nullptr;
  tl_uint32 light3_ = 0, lightDefault_ = 0, fogDefault_ = 0, scatteringDefault_ = 0;
  tl_uint32 context_ = 0, drawContextFactory_ = 0;
  // The deleter keeps the address of the inherited system_, which is constructed before this
  // member. The pointer stays null until the end of SetUp, and a null unique_ptr never runs its
  // deleter.
  std::unique_ptr<ZarnDrawContext, Deleter> dc_{nullptr, Deleter{&system_}};
};

TEST_F(FxContextTest, BindAttachesSixSetsInOrderAndSetsTheSamplers) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  for (tl_uint32 i = 0; i < 6; ++i) ASSERT_NE(nullptr, fx->GetHeld(i)) << i;
  fx->BindConstants(dc_.get());
  // Attaching links each set in front: the list read backwards is the attach order.
  std::vector<HGShaderConstantEntity*> list;
  for (HGShaderConstantEntity* c = Store()->head; c; c = c->next) list.insert(list.begin(), c);
  ASSERT_EQ(6u, list.size());
  for (tl_uint32 i = 0; i < 6; ++i) EXPECT_EQ(fx->GetHeld(i), list[i]) << i;
  EXPECT_STREQ("ShaderConstant_ToneMapEntity", list[0]->GetRuntimeClass()->GetName());
  EXPECT_STREQ("ShaderConstant_FXHGCommonEntity", list[1]->GetRuntimeClass()->GetName());
  EXPECT_STREQ("ShaderConstant_SfxEntity", list[5]->GetRuntimeClass()->GetName());
  for (tl_uint32 state : {0u, 1u, 2u}) {
    EXPECT_EQ(1u, device_->GetSamplerStateCached(0, state));  // mirror
    EXPECT_EQ(0u, device_->GetSamplerStateCached(1, state));  // wrap
  }
  // Binding resets the last ids to -2. SetLight raises ids below -1 to -1, so no request can match
  // -2 and the first SetLight after a bind writes its registers.
  EXPECT_EQ(-2, fx->GetLastLightId());
  EXPECT_EQ(-2, fx->GetLastFogId());
  // After a bind the scattering id is -1 although the default bank is selected. SetFog behaves
  // differently: with a scattering id of -1 it leaves no bank.
  EXPECT_EQ(-1, fx->GetScatteringId());
  EXPECT_EQ(scatteringDefault_, fx->GetScatteringBank());
  // The depth pair went to the tone-map block as (p1, p2, p1, 1).
  const float* tone = ToneMap()->ValueData(0);
  EXPECT_EQ(Env()->stageConstants[0], tone[0]);
  EXPECT_EQ(Env()->stageConstants[1], tone[1]);
}

TEST_F(FxContextTest, ParamIdsChooseAreaSlotsRowsAndDefaults) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  struct Case {
    tl_int32 id;
    tl_uint32 bank;
  };
  // The high byte names the slot. 0x0305 finds the light bank in slot 3, while 0x0C05, 0x0405,
  // 0x7F01 and 0 find no entry for slots 12, 4, 127 and 0 and end at the bank in slot 11. -1
  // yields no bank at all, not the default one.
  for (const Case& c : {Case{0x0C05, lightDefault_}, Case{0x0305, light3_}, Case{0x0405, lightDefault_},
                        Case{0x7F01, lightDefault_}, Case{0, lightDefault_}, Case{-1, 0}}) {
    HGEntity* bank = fx->ResolveBank(c.id, 0);
    EXPECT_EQ(c.bank, bank ? bank->GetHandle() : 0u) << std::hex << c.id;
  }
  // The fallback works per kind: slot 3 has a light bank but no fog bank, so the same id that
  // found light3_ above gives the default bank for fog.
  EXPECT_EQ(fogDefault_, fx->ResolveBank(0x0305, 1)->GetHandle());
  EXPECT_EQ(scatteringDefault_, fx->ResolveBank(0x0C00, 2)->GetHandle());
}

TEST_F(FxContextTest, SetLightWritesOncePerIdAndDefaultsWithoutABank) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  fx->BindConstants(dc_.get());
  HGShaderConstantSet* s = Store();
  Clean(s);
  // The bank in slot 3 is found but has no row for this id, so the values below are those of a
  // missing row. They differ from the values used when no bank is selected.
  fx->SetLight(0x0305, nullptr);
  EXPECT_EQ((std::vector<tl_uint32>{1}), Dirty(s->vertex));
  EXPECT_EQ((std::vector<tl_uint32>{1, 2, 3, 10}), Dirty(s->pixel));
  // A missing row reads direction (0, 0, 1) and colours (1, 0, 0): negated direction, colour
  // with w 1, half-difference zero, base (1, 0, 0, 1).
  EXPECT_EQ((std::vector<float>{-0.0f, -0.0f, -1.0f, -0.0f}), Reg(s->vertex, 1));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), Reg(s->pixel, 1));
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Reg(s->pixel, 2));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), Reg(s->pixel, 3));
  EXPECT_EQ(0x0305, fx->GetLastLightId());
  Clean(s);
  // The id equals the last one written, so the call returns without marking any register.
  fx->SetLight(0x0305, nullptr);
  EXPECT_TRUE(Dirty(s->vertex).empty());
  EXPECT_TRUE(Dirty(s->pixel).empty());
  // After a bind the same id writes again.
  fx->BindConstants(dc_.get());
  Clean(s);
  fx->SetLight(0x0305, nullptr);
  EXPECT_EQ((std::vector<tl_uint32>{1}), Dirty(s->vertex));

  // -1 (and anything below) selects no bank: the defaults, on every call.
  for (int round = 0; round < 2; ++round) {
    Clean(s);
    // The second round shows that the -1 case is not skipped as a repeat: after Clean, vertex
    // register 1 is dirty again. The direction here is (0, 0, 1), whereas the missing row above
    // gave z -1.
    fx->SetLight(-5, nullptr);
    EXPECT_EQ(-1, fx->GetLastLightId());
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), Reg(s->vertex, 1));
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), Reg(s->pixel, 10));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Reg(s->pixel, 1));
    EXPECT_EQ((std::vector<tl_uint32>{1}), Dirty(s->vertex));
  }
}

TEST_F(FxContextTest, TheOwnersRecordStandsInForTheCallsIds) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  fx->BindConstants(dc_.get());
  HGShaderConstantSet* s = Store();
  // Record light -1: SetLight writes the defaults although the call names a bank.
  RecordEntity none(&system_, -1, -2, -2);
  fx->SetLight(0x0305, &none);
  EXPECT_EQ(-1, fx->GetLastLightId());
  EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), Reg(s->vertex, 1));
  // Record -2: the call's id holds.
  RecordEntity keep(&system_, -2, -2, -2);
  fx->SetLight(0x0305, &keep);
  EXPECT_EQ(0x0305, fx->GetLastLightId());
  // Record light 0x0300 replaces the call's id.
  RecordEntity area(&system_, 0x0300, -2, -2);
  fx->SetLight(0x0C01, &area);
  EXPECT_EQ(0x0300, fx->GetLastLightId());

  // GetLight: a record of -1 answers row 0 (a bank); no register is written.
  tl_float32 colour[4], direction[4], hemi[2][4];
  Clean(s);
  fx->GetLight(-7, &none, colour, direction, hemi);
  // These are the missing-row numbers, so a bank was read even though both the call's id and the
  // record are negative. SetLight with the same record writes the defaults instead.
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), std::vector<float>(colour, colour + 4));
  EXPECT_EQ(-1.0f, direction[2]);
  EXPECT_TRUE(Dirty(s->vertex).empty());
  EXPECT_TRUE(Dirty(s->pixel).empty());
  // Without an owner a negative id selects no bank, and the outputs are the defaults: colour zero
  // and direction (0, 0, 1, 0).
  fx->GetLight(-3, nullptr, colour, direction, hemi);
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), std::vector<float>(colour, colour + 4));
  EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), std::vector<float>(direction, direction + 4));

  // Fog: the record's fog id and its scattering id (raised to -1).
  RecordEntity fogged(&system_, -2, 0x0C02, -9);
  Clean(s);
  fx->SetFog(0x0305, &fogged);
  EXPECT_EQ(0x0C02, fx->GetLastFogId());
  EXPECT_EQ(-1, fx->GetScatteringId());
  // Binding had selected the default scattering bank, so a result of 0 proves that this call
  // cleared it.
  EXPECT_EQ(0u, fx->GetScatteringBank());
  // The missing default row reads (start 0, range 1, d 0): (0, 1, 0, 0).
  EXPECT_EQ((std::vector<float>{0, 1, 0, 0}), Reg(s->vertex, 2));
  RecordEntity scattered(&system_, -2, -2, 0x0C04);
  fx->SetFog(-4, &scattered);  // below -1: no fog, no scattering whatever the record says
  EXPECT_EQ(-1, fx->GetLastFogId());
  EXPECT_EQ(-1, fx->GetScatteringId());
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Reg(s->vertex, 2));
  // The record's fog id of -2 keeps the call's 0x0C00, so fog is active and the record's
  // scattering id now counts. Slot 12 has no entry, hence the default bank.
  fx->SetFog(0x0C00, &scattered);
  EXPECT_EQ(0x0C04, fx->GetScatteringId());
  EXPECT_EQ(scatteringDefault_, fx->GetScatteringBank());
}

TEST_F(FxContextTest, ModelParamsAndForwardedSetters) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  fx->BindConstants(dc_.get());
  HGShaderConstantSet* s = Store();
  ZE4VA::ShaderConstant_FXHGDistortionEntity::ModelParams p = {};
  const tl_float32 q[4] = {4, 5, 6, 7};
  // An input of 4 gives its reciprocal 0.25, a negative input gives 0, and an input of 0 gives a
  // large finite number where a plain division would not.
  for (auto [b, r] : {std::pair{0.0f, 2139095040.0f}, {-2.0f, 0.0f}, {4.0f, 0.25f}}) {
    p.b = b;
    fx->SetModelParams(p, q, q);
    EXPECT_EQ(r, Reg(s->pixel, 5)[1]) << b;
    // The fourth component is written as 0, not as the 7 held in q.
    EXPECT_EQ((std::vector<float>{4, 5, 6, 0}), Reg(s->vertex, 22));
  }
  // The flag arrives in the register as 1, not as the 7 that was passed.
  fx->SetEffectFlag(7);
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), Reg(s->vertex, 26));
  fx->SetViewportSize(64, 32);
  EXPECT_EQ((std::vector<float>{64, 32, 0, 0}), Reg(s->vertex, 21));
  dc_->SetViewportRect({0, 0, 64, 32, 0.0f, 1.0f});
  fx->SetScreenTransform(dc_.get());
  EXPECT_EQ((std::vector<float>{0.5f, -0.5f, 0.5f, 0.5f}), Reg(s->vertex, 19));
  tl_float32 m[16];
  // Every element has a different value, so the order of the upload is visible. Registers 9, 5 and
  // 13 each hold elements 4 to 7, the second run of four in memory; a transposed upload would show
  // 1, 5, 9, 13.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<tl_float32>(i);
  fx->SetViewProjection(m);
  fx->SetWorldViewProjection(m);
  fx->SetView(m);
  EXPECT_EQ((std::vector<float>{4, 5, 6, 7}), Reg(s->vertex, 9));
  EXPECT_EQ((std::vector<float>{4, 5, 6, 7}), Reg(s->vertex, 5));
  EXPECT_EQ((std::vector<float>{4, 5, 6, 7}), Reg(s->vertex, 13));
}

TEST_F(FxContextTest, CommitBlendFollowsTheDestinationFactor) {
  ShaderContext_ZarnFxNormalEntity* fx = Fx();
  fx->BindConstants(dc_.get());
  // The cast relies on held set 5 being the ShaderConstant_SfxEntity, which the bind test checks
  // by class name.
  auto* sfx = static_cast<ShaderConstant_SfxEntity*>(fx->GetHeld(5));
  fx->SetBlendMode(2);  // destination one
  // SetBlendMode has to come first, because the committed values follow the destination factor it
  // chose: mode 2 gives (1, 0) and mode 1 gives (0, 1). The third value is the stage constant that
  // binding also sends to the tone-map block.
  fx->CommitBlend(2);
  EXPECT_EQ(1.0f, sfx->ValueData(1)[0]);
  EXPECT_EQ(0.0f, sfx->ValueData(1)[1]);
  EXPECT_EQ(Env()->stageConstants[0], sfx->ValueData(1)[2]);
  fx->SetBlendMode(1);  // inverse source alpha
  fx->CommitBlend(1);
  EXPECT_EQ(0.0f, sfx->ValueData(1)[0]);
  EXPECT_EQ(1.0f, sfx->ValueData(1)[1]);
}

}  // namespace zarn_fx_context_test
