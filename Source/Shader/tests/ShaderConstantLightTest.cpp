// The light, fog, scattering, tone-map, image-filter and water blocks: sharing of
// registers between blocks, the bank-fed updates and their cached sources, and the
// computed values.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace shader_constant_light_test {

using namespace NS_ZARN;
using namespace TLHG;
using shadertest::Range;

// A bank table of converted rows; every conversion notes the bank and row it read.
class TestBanks : public ShaderParamBankTable {
 public:
  // Contents of one bank. The initialisers in the tests are positional: name, lights, fogs,
  // scatterings. A fog bank therefore needs an empty list before its rows and another after them.
  // The name is what turns up in the read log.
  struct Bank {
    std::string name;
    std::vector<LightSetValues> lights;
    std::vector<FogValues> fogs;
    std::vector<ScatteringValues> scatterings;
  };
  // Slot and kind together form the key, so one slot can hold a light bank and a fog bank side by
  // side. A second Put for the same pair replaces the first.
  void Put(tl_uint32 slot, DrawParamBankKind kind, Bank bank) { banks_[{slot, kind}] = std::move(bank); }
  // The pointer returned here is what callers later hand back to the Convert and Blend methods,
  // which cast it to Bank. A pair that was never Put gives null, and the conversions accept null.
  const void* GetBank(tl_uint32 slot, DrawParamBankKind kind) const override {
    auto it = banks_.find({slot, kind});
    return it == banks_.end() ? nullptr : &it->second;
  }
  // A null bank and a row past the end take the same path: the neutral range {0, 1, 0, 0} with a
  // zero colour. The read is noted either way.
  void ConvertFog(const void* bank, tl_uint32 row, FogValues* out) const override {
    const Bank* b = Note(bank, row);
    if (b && row < b->fogs.size()) {
      *out = b->fogs[row];
    } else {
      *out = {{0, 1, 0, 0}, {0, 0, 0, 0}};
    }
  }
  // Goes through ConvertFog for both ends, so one blend leaves two entries in the read log, the
  // from row first. The tests use that count to tell a blend from a plain conversion.
  void BlendFog(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 x,
                FogValues* out) const override {
    FogValues a, b;
    ConvertFog(from, fromRow, &a);
    ConvertFog(to, toRow, &b);
    *out = {Mix(a.range, b.range, x), Mix(a.colour, b.colour, x)};
  }
  void ConvertLight(const void* bank, tl_uint32 row, LightSetValues* out) const override {
    const Bank* b = Note(bank, row);
    if (b && row < b->lights.size()) {
      *out = b->lights[row];
      return;
    }
    // Fallback for a null bank or missing row: directions along +z and red colours. None of the
    // Lights rows holds these values, so a wrong lookup would show up in the registers.
    for (int i = 0; i < 3; ++i) out->direction[i] = {0, 0, 1, 0}, out->colour[i] = {1, 0, 0, 1};
    out->pair[0] = out->pair[1] = {1, 0, 0, 1};
    out->fourthDirection = {0, 0, 1, 0};
    out->fourthColour = {1, 0, 0, 1};
    for (Vec4& e : out->extra) e = {1, 0, 0, 0};
  }
  void BlendLight(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 x,
                  LightSetValues* out) const override {
    LightSetValues a, b;
    ConvertLight(from, fromRow, &a);
    ConvertLight(to, toRow, &b);
    // Walks the whole struct as a flat run of Vec4. This depends on direction being the first
    // member and on LightSetValues holding nothing but Vec4 values; a member of another type would
    // break both the count and the mixing.
    const Vec4* pa = &a.direction[0];
    const Vec4* pb = &b.direction[0];
    Vec4* po = &out->direction[0];
    for (size_t i = 0; i < sizeof(LightSetValues) / sizeof(Vec4); ++i) po[i] = Mix(pa[i], pb[i], x);
  }
  void ConvertScattering(const void* bank, tl_uint32 row, ScatteringValues* out) const override {
    const Bank* b = Note(bank, row);
    if (b && row < b->scatterings.size()) {
      *out = b->scatterings[row];
    } else {
      // The shared defaults, not values made up for the test, so the expected registers match what
      // a block shows when it has no bank.
      DefaultScattering(out);
    }
  }
  void BlendScattering(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 x,
                       ScatteringValues* out) const override {
    ScatteringValues a, b;
    ConvertScattering(from, fromRow, &a);
    ConvertScattering(to, toRow, &b);
    // Scattering is eight vectors, which is also the width of its register ranges: VS c129-c136
    // and PS c104-c111.
    for (int i = 0; i < 8; ++i) out->v[i] = Mix(a.v[i], b.v[i], x);
  }

  // Log of conversions in call order, for example "light1 row 5". It is mutable because the
  // conversion methods are const. Tests clear it between steps and read its size as the number of
  // recomputations.
  mutable std::vector<std::string> reads;

 private:
  // Linear mix written as a + (b - a) * x, so x = 0 gives a for finite values. With a = 2, b = 6
  // and x = 0.5 the result is 4. All four components are mixed, w included.
  static Vec4 Mix(const Vec4& a, const Vec4& b, float x) {
    return {a.x + (b.x - a.x) * x, a.y + (b.y - a.y) * x, a.z + (b.z - a.z) * x, a.w + (b.w - a.w) * x};
  }
  // The one place that casts the untyped pointer back, so it must have come from GetBank. A null
  // bank is logged as "none", which keeps the log complete when a lookup found nothing.
  const Bank* Note(const void* bank, tl_uint32 row) const {
    const Bank* b = static_cast<const Bank*>(bank);
    reads.push_back((b ? b->name : std::string("none")) + " row " + std::to_string(row));
    return b;
  }
  std::map<std::pair<tl_uint32, DrawParamBankKind>, Bank> banks_;
};

// Gives every vector its own numbers so that a value in the wrong register is noticed. Vector i
// holds base + i, then 0.25 and 0.5 more; Lights(6) starts with direction[0] = {6, 6.25, 6.5,
// 0.75}. The constant w of 0.75 lets the scaling test see that w is left alone.
LightSetValues Lights(float base) {
  LightSetValues v;
  Vec4* all = &v.direction[0];
  for (size_t i = 0; i < sizeof(LightSetValues) / sizeof(Vec4); ++i) {
    const float f = base + static_cast<float>(i);
    all[i] = {f, f + 0.25f, f + 0.5f, 0.75f};
  }
  return v;
}

// A scattering block that counts its evictions.
class CountingScattering : public ShaderConstant_LightScatteringEntity {
 public:
  // The counter stays the caller's: only its address is kept, so the test reads the running count
  // directly.
  CountingScattering(HGSystem* s, tl_uint32 h, int* detaches) : ShaderConstant_LightScatteringEntity(s, h), n_(detaches) {}
  void OnDetach() override { ++*n_; }

 private:
  int* n_;
};

class CountingScatteringSeed : public HGEntitySeed {
 public:
  // CreateEntity receives just the system and the handle, so the seed has to carry the counter's
  // address to the entity it builds.
  explicit CountingScatteringSeed(int* n) : n_(n) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<CountingScattering>(s, h, n_); }

 private:
  int* n_;
};

// A light-scattering bank entity with one row.
class TestScatteringBank : public HGEntity, public ShaderScatteringBank {
 public:
  using HGEntity::HGEntity;
  // Starts from the defaults and then changes one vector of row 0. Any other row therefore equals
  // the defaults, which is how the test with row 9 recognises a row past the end.
  void ConvertScatteringRow(tl_uint32 row, ScatteringValues* out) const override {
    DefaultScattering(out);
    if (row == 0) out->v[0] = {5, 6, 7, 8};
  }
};

class TestScatteringBankSeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<TestScatteringBank>(s, h); }
};

class LightTest : public shadertest::ShaderFixture {
 protected:
  // Make builds the entity and yields its handle; Get turns the handle into a pointer. E must be
  // the type that Seed creates. The seed is built without arguments, so the counting scattering
  // block has to be made by hand.
  template <class Seed, class E>
  E* New() {
    return Get<E>(Make<Seed>());
  }
};

TEST_F(LightTest, TheModelContextsBlocksShareNoRegisterAndSharedRegistersEvict) {
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  // The order matters: the checks below address these blocks by index, and index 5 must stay the
  // empty place that the counted block fills.
  std::vector<HGShaderConstantEntity*> blocks = {
      New<ShaderConstant_WorldViewClipMtxEntitySeed, ShaderConstant_WorldViewClipMtxEntity>(),
      New<ShaderConstant_CameraMtxEntitySeed, ShaderConstant_CameraMtxEntity>(),
      New<ShaderConstant_LocalWorldMtxEntitySeed, ShaderConstant_LocalWorldMtxEntity>(),
      New<ShaderConstant_DirLightEntitySeed, ShaderConstant_DirLightEntity>(),
      New<ShaderConstant_FogEntitySeed, ShaderConstant_FogEntity>(),
      nullptr,  // the scattering block, counted
      New<ShaderConstant_PointLightEntitySeed, ShaderConstant_PointLightEntity>(),
      New<ShaderConstant_WaterEntitySeed, ShaderConstant_WaterEntity>(),
      New<ShaderConstant_ClipPlaneEntitySeed, ShaderConstant_ClipPlaneEntity>(),
      New<ShaderConstant_ToneMapEntitySeed, ShaderConstant_ToneMapEntity>(),
      New<ShaderConstant_GhostParamEntitySeed, ShaderConstant_GhostParamEntity>(),
      New<ShaderConstant_Normal2AlphaParamEntitySeed, ShaderConstant_Normal2AlphaParamEntity>(),
  };
  ASSERT_EQ(12u, blocks.size());
  int detaches = 0;
  auto* scattering = Get<CountingScattering>(Make<CountingScatteringSeed>(&detaches));
  blocks[5] = scattering;
  for (HGShaderConstantEntity* b : blocks) context->AttachConstants(b);
  // Checked in a second loop, after everything is attached, because a later attach can evict an
  // earlier block. A null owner means the block was evicted.
  for (HGShaderConstantEntity* b : blocks) EXPECT_NE(nullptr, b->owner) << b->GetRuntimeClass()->GetName();

  // The image-filter block evicts no lighting block.
  auto* dof = New<ShaderConstant_DofParamEntitySeed, ShaderConstant_DofParamEntity>();
  context->AttachConstants(dof);
  // The list covers the lighting, water, tone-map, ghost and normal-to-alpha blocks. Indices 0, 1,
  // 2 and 8 are left out: the image-filter block writes VS c12 and c68, which lie inside the
  // matrix palette's c8-c121.
  for (tl_uint32 i : {3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u}) EXPECT_NE(nullptr, blocks[i]->owner) << i;

  // The effects' block shares VS c129-c136 with the scattering block.
  HGShaderConstantSet* store = context->GetConstantSet();
  auto* sfx = New<ShaderConstant_SfxEntitySeed, ShaderConstant_SfxEntity>();
  context->AttachConstants(sfx);
  // One shared register range is enough to lose the whole block: its pixel registers go with it,
  // and OnDetach runs exactly once.
  EXPECT_EQ(nullptr, scattering->owner);
  EXPECT_EQ(1, detaches);
  // Cleared so that the dirty bits seen next come from the second attach alone.
  Clean(store);
  // Attaching again evicts the effects block in turn and rewrites the full set, eight registers in
  // each bank, although no scattering value has changed since.
  context->AttachConstants(scattering);
  EXPECT_EQ(nullptr, sfx->owner);
  EXPECT_EQ(Range(129, 136), Dirty(store->vertex));
  EXPECT_EQ(Range(104, 111), Dirty(store->pixel));
  // PS c111 is the eighth vector of the block, 104 + 7.
  EXPECT_EQ((std::vector<float>{0, 1, 0, 1}), Reg(store->pixel, 111));
  // Still one: being attached does not count as a detach.
  EXPECT_EQ(1, detaches);
}

TEST_F(LightTest, ASettledLightUpdateIsSkippedUntilScaleSetterOrFrameResetChanges) {
  TestBanks banks;
  // Row n holds Lights(n + 1), so row 5 is Lights(6). Slot 11 uses multiples of ten, which keeps
  // the two banks apart by value as well as by name.
  banks.Put(1, DrawParamBankKind::kLight, {"light1", {Lights(1), Lights(2), Lights(3), Lights(4), Lights(5), Lights(6)}, {}, {}});
  banks.Put(11, DrawParamBankKind::kLight, {"light11", {Lights(10), Lights(20), Lights(30), Lights(40), Lights(50), Lights(60)}, {}, {}});
  auto* dir = New<ShaderConstant_DirLightEntitySeed, ShaderConstant_DirLightEntity>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  context->AttachConstants(dir);

  // An id packs the slot in the high byte and the row in the low byte: 0x0105 is slot 1, row 5.
  // Equal ids with a factor of 0 mean that nothing is blending.
  const ShaderParamBlend settled = {0x0105, 0x0105, 0.0f};
  dir->UpdateFromLightBank(banks, settled, 1.0f);
  // A single entry shows that the plain conversion was used; BlendLight would have logged two
  // reads.
  EXPECT_EQ(std::vector<std::string>{"light1 row 5"}, banks.reads);
  EXPECT_EQ(5, dir->GetSourceKind());
  EXPECT_EQ(0x0105, dir->GetSourceId());
  const LightSetValues six = Lights(6);
  EXPECT_EQ((std::vector<float>{six.colour[0].x, six.colour[0].y, six.colour[0].z, six.colour[0].w}),
            Reg(store->pixel, 95));
  Clean(store);
  // Same id and same scale: the bank is not read and no register is touched. The store was cleaned
  // just before, so even a rewrite of equal values would show.
  dir->UpdateFromLightBank(banks, settled, 1.0f);
  EXPECT_EQ(1u, banks.reads.size());
  EXPECT_TRUE(Dirty(store->pixel).empty());

  // Half scale: colours halved in x, y, z, w kept; directions and the pair untouched.
  dir->UpdateFromLightBank(banks, settled, 0.5f);
  EXPECT_EQ((std::vector<float>{six.colour[0].x * 0.5f, six.colour[0].y * 0.5f, six.colour[0].z * 0.5f, 0.75f}),
            Reg(store->pixel, 95));
  EXPECT_EQ((std::vector<float>{six.extra[2].x * 0.5f, six.extra[2].y * 0.5f, six.extra[2].z * 0.5f, 0.75f}),
            Reg(store->pixel, 84));
  // Directions and the pair are compared with the unscaled row, since the scale applies to colours
  // only.
  EXPECT_EQ(six.direction[0].x, Reg(store->pixel, 92)[0]);
  EXPECT_EQ(six.pair[1].x, Reg(store->pixel, 99)[0]);
  // The scale is part of what is cached, so repeating 0.5 is skipped just as repeating 1.0 was.
  // Two reads remain: one per distinct scale.
  dir->UpdateFromLightBank(banks, settled, 0.5f);
  EXPECT_EQ(2u, banks.reads.size());

  // The frame reset makes the next update recompute.
  EXPECT_TRUE(Dispatch(dir, kCmdShaderConstantFrameReset, nullptr).handled);
  // An id of -1 means no source is remembered. The next update then cannot match and has to read
  // the bank, even with unchanged arguments.
  EXPECT_EQ(-1, dir->GetSourceId());
  dir->UpdateFromLightBank(banks, settled, 0.5f);
  EXPECT_EQ(3u, banks.reads.size());

  // Slot 12 does not exist: slot 11's bank, row 5.
  banks.reads.clear();
  dir->UpdateFromLightBank(banks, {0x0C05, 0x0C05, 0.0f}, 1.0f);
  EXPECT_EQ(std::vector<std::string>{"light11 row 5"}, banks.reads);
  // The second light bank falls back to slot 11's light bank too.
  banks.reads.clear();
  // Slot 1 does hold a bank, but of the first light kind, so it does not satisfy this lookup. The
  // row from the id, 2, is kept when the slot falls back.
  dir->UpdateFromSecondLightBank(banks, {0x0102, 0x0102, 0.0f}, 1.0f);
  EXPECT_EQ(std::vector<std::string>{"light11 row 2"}, banks.reads);
  EXPECT_EQ(6, dir->GetSourceKind());

  // A running blend recomputes on every call and leaves no source behind.
  banks.reads.clear();
  // Differing ids with factor 0.5. Each call converts both ends, so two calls make the four reads
  // expected below.
  const ShaderParamBlend running = {0x0101, 0x0102, 0.5f};
  dir->UpdateFromLightBank(banks, running, 1.0f);
  dir->UpdateFromLightBank(banks, running, 1.0f);
  EXPECT_EQ(4u, banks.reads.size());
  EXPECT_EQ(-1, dir->GetSourceId());
  EXPECT_EQ(-1, dir->GetSourceKind());
}

TEST_F(LightTest, FogRangeZeroWritesZeroAndFogAndScatteringCacheTheirIds) {
  TestBanks banks;
  // The two rows differ only in the second component of the range, 0 against 4, which is the
  // component that the block transforms before writing.
  banks.Put(2, DrawParamBankKind::kFog, {"fog2", {}, {{{10, 0, 3, 4}, {1, 2, 3, 4}}, {{10, 4, 3, 4}, {1, 2, 3, 4}}}, {}});
  auto* fog = New<ShaderConstant_FogEntitySeed, ShaderConstant_FogEntity>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  context->AttachConstants(fog);
  fog->UpdateFromBank({0x0200, 0x0200, 0.0f}, banks);
  EXPECT_EQ((std::vector<float>{10, 0, 3, 4}), Reg(store->vertex, 128));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(store->pixel, 103));
  EXPECT_EQ(0x0200, fog->GetCachedId());
  fog->UpdateFromBank({0x0201, 0x0201, 0.0f}, banks);
  // The second component goes out as its reciprocal, 1 / 4 = 0.25. The row with 0 was written as 0
  // above, so no division by zero reaches the shader.
  EXPECT_EQ((std::vector<float>{10, 0.25f, 3, 4}), Reg(store->vertex, 128));
  fog->UpdateFromBank({0x0201, 0x0201, 0.0f}, banks);
  // Three updates, two reads: the last one repeated id 0x0201 and was served from the cache.
  EXPECT_EQ(2u, banks.reads.size());
  // A setter that changes a value forgets the id.
  fog->SetColor({9, 9, 9, 9});
  // Without this, a later update with id 0x0201 would be skipped as unchanged and the colour set
  // by hand would stay in place of the bank's.
  EXPECT_EQ(-1, fog->GetCachedId());

  auto* scattering = New<ShaderConstant_LightScatteringEntitySeed, ShaderConstant_LightScatteringEntity>();
  context->AttachConstants(scattering);
  scattering->UpdateFromBank({0x0003, 0x0003, 0.0f}, banks);  // no bank anywhere: defaults
  // The id is remembered even though only defaults were found, so the failed lookup is not
  // repeated on each call.
  EXPECT_EQ(3, scattering->GetCachedId());
  EXPECT_EQ((std::vector<float>{0, 1, 0, 1}), Reg(store->vertex, 136));
  EXPECT_TRUE(Dispatch(scattering, kCmdShaderConstantFrameReset, nullptr).handled);
  EXPECT_EQ(-1, scattering->GetCachedId());
}

TEST_F(LightTest, TheEffectsBlockReadsItsBankByHandleAndFallsBackToDefaults) {
  const tl_uint32 bank = Make<TestScatteringBankSeed>();
  // A valid handle to an entity that is no scattering bank, to exercise the type check and not
  // just a missing handle.
  const tl_uint32 notABank = Make<ShaderConstant_CameraMtxEntitySeed>();
  auto* sfx = New<ShaderConstant_SfxEntitySeed, ShaderConstant_SfxEntity>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  context->AttachConstants(sfx);
  sfx->SetScatteringFromBank(bank, 0);
  EXPECT_EQ((std::vector<float>{5, 6, 7, 8}), Reg(store->vertex, 129));
  EXPECT_EQ(0, sfx->GetCachedRow());
  // The row is 0 again but the result changes, so the cache must compare the bank handle as well
  // as the row.
  sfx->SetScatteringFromBank(notABank, 0);
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Reg(store->vertex, 129));
  sfx->SetScatteringFromBank(bank, 9);  // past the rows: defaults
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Reg(store->vertex, 129));
  // The requested row is cached, not a corrected one, although it lies past the end.
  EXPECT_EQ(9, sfx->GetCachedRow());

  sfx->SetEffectVector0({1, 2, 3, 4});
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(store->vertex, 158));
  EXPECT_TRUE(Dispatch(sfx, kCmdShaderConstantFrameReset, nullptr).handled);
  EXPECT_EQ(-1, sfx->GetCachedRow());
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(store->vertex, 158));  // the store keeps it
  // The reset clears the entity's own copy without writing through, so entity and store now differ
  // on purpose. The camera block, by contrast, keeps its values over a reset.
  EXPECT_EQ(0.0f, sfx->ValueData(0)[0]);
}

TEST_F(LightTest, SettersOfTheImageBlocksWriteOnlyWhatChanged) {
  auto* tone = New<ShaderConstant_ToneMapEntitySeed, ShaderConstant_ToneMapEntity>();
  auto* dof = New<ShaderConstant_DofParamEntitySeed, ShaderConstant_DofParamEntity>();
  auto* dir = New<ShaderConstant_DirLightEntitySeed, ShaderConstant_DirLightEntity>();
  auto* water = New<ShaderConstant_WaterEntitySeed, ShaderConstant_WaterEntity>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  for (HGShaderConstantEntity* e : std::vector<HGShaderConstantEntity*>{tone, dof, dir, water}) {
    context->AttachConstants(e);
  }
  // Confirms that the four blocks can be attached together; the write checks on the light block
  // below mean nothing if it has been evicted.
  EXPECT_NE(nullptr, dir->owner);

  Clean(store);
  tone->SetToneMap(2.0f, 0.5f);
  EXPECT_EQ((std::vector<float>{2, 0.5f, 2, 1}), Reg(store->pixel, 135));
  Clean(store);
  tone->SetToneMap(2.0f, 0.5f);
  EXPECT_TRUE(Dirty(store->pixel).empty());

  Vec4 e[8] = {};
  // The array matches the zeros already stored, so nothing is written.
  dof->SetArrayE(e);
  EXPECT_TRUE(Dirty(store->pixel).empty());
  e[7] = {1, 2, 3, 4};
  // The comparison is made per vector: changing the eighth element dirties its register alone and
  // not the whole array.
  dof->SetArrayE(e);
  EXPECT_EQ(std::vector<tl_uint32>{20}, Dirty(store->pixel));

  Clean(store);
  dof->SetVectorD({1, 1, 1, 1});
  // The second vector of the pair is zero and adds no register. The two vectors that did change
  // each go to both banks, at c12 and c68.
  dof->SetPairK({2, 2, 2, 2}, {0, 0, 0, 0});
  EXPECT_EQ((std::vector<tl_uint32>{12, 68}), Dirty(store->vertex));
  EXPECT_EQ((std::vector<tl_uint32>{12, 68}), Dirty(store->pixel));

  Clean(store);
  // One scalar is spread over x, y and z, with w fixed at 1.
  dir->SetMaterialVector2(3.0f);
  EXPECT_EQ((std::vector<float>{3, 3, 3, 1}), Reg(store->pixel, 102));
  // Index 3 and cascade 4 are both out of range. They are ignored, which is why PS c102 from the
  // call before stays the only dirty register.
  dir->SetTexScroll(3, {1, 1, 1, 1});
  dir->SetCascadeShadowMatrix(4, Mtx44{});
  EXPECT_EQ(std::vector<tl_uint32>{102}, Dirty(store->pixel));

  Clean(store);
  water->SetSceneColors({1, 0, 0, 1}, {0, 1, 0, 1});
  water->SetVector(22, {1, 1, 1, 1});
  EXPECT_EQ(std::vector<tl_uint32>{142}, Dirty(store->vertex));
  EXPECT_EQ((std::vector<tl_uint32>{163, 164}), Dirty(store->pixel));
}

TEST_F(LightTest, NeutralColourCorrectionIsTheIdentityAndSaturationZeroIsGrey) {
  Mtx44 m;
  // In the first vector w is the saturation; in the second x, y and z are the contrast per
  // channel. With everything at 1 the result is compared exactly, without a tolerance.
  ComputeColorCorrection({1, 1, 1, 1}, {1, 1, 1, 0}, &m);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]) << r << "," << c;
  }
  // Saturation 0: every output channel takes the same weighted sum of the input.
  ComputeColorCorrection({1, 1, 1, 0}, {1, 1, 1, 0}, &m);
  // Rows are input channels and columns are outputs, so red's weight 0.3086 appears in each column
  // of row 0. The weights 0.3086, 0.6094 and 0.0820 add up to 1, which keeps white white.
  EXPECT_EQ(0.3086f, m.m[0][0]);
  EXPECT_EQ(m.m[0][0], m.m[0][2]);
  EXPECT_EQ(0.6094f, m.m[1][1]);
  EXPECT_EQ(0.0820f, m.m[2][0]);
  // Contrast 2 about mid-grey: 0.5 stays, 1 goes to 1.5.
  ComputeColorCorrection({1, 1, 1, 1}, {2, 2, 2, 0}, &m);
  EXPECT_EQ(2.0f, m.m[0][0]);
  // Row 3 holds the offset, 0.5 * (1 - contrast) = 0.5 * (1 - 2) = -0.5.
  EXPECT_EQ(-0.5f, m.m[3][0]);

  auto* dof = New<ShaderConstant_DofParamEntitySeed, ShaderConstant_DofParamEntity>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  context->AttachConstants(dof);
  // Zero inputs at creation: gains 0 leave only the contrast's mid-grey offset.
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0.5f}), Reg(store->pixel, 62));
  EXPECT_EQ((std::vector<float>{0, 1, 0, 0}), Reg(store->pixel, 10));
  dof->SetColorCorrection({1, 1, 1, 1}, {1, 1, 1, 0});
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), Reg(store->pixel, 62));
  EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), Reg(store->pixel, 65));
}

}  // namespace shader_constant_light_test
