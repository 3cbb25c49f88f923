// The bank entities' rows and values, their blends, and the game thread's blends of the
// kinds without an entity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/tests/DrawParamTestSupport.h"
#include "Source/Res/Tex/TexMan.h"

namespace draw_param_banks_test {

using namespace NS_ZARN;
using drawparamtest::RowBuilder;
using drawparamtest::S16Row;

class DrawParamBanksTest : public drawparamtest::ParamFixture {
 protected:
  // Builds the entity straight from the loaded table's image, so rows can be read without a
  // draw-parameter manager or its slots.
  template <class Seed, class E>
  E* Bank(ParamResCap* table) {
    return Get<E>(Make<Seed>(table->GetData()));
  }
  LightBankEntity* Light(ParamResCap* table) {
    // The prefix is the first three letters of the table's name, so that name needs at least
    // three. From m15_light comes the m15 seen in the texture names below.
    const tl_wchar prefix[3] = {table->GetName()[0], table->GetName()[1], table->GetName()[2]};
    return Get<LightBankEntity>(Make<LightBankEntitySeed>(table->GetData(), prefix, nullptr));
  }
};

// Compares within 1e-6, since the expected values come from percentages, divisions by 255 and
// angles that floats do not hold exactly.
void ExpectVec(const Vec4& v, float x, float y, float z, float w, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
  EXPECT_NEAR(v.w, w, 1e-6f) << what;
}

// The bank seed operations, one row each: the operation makes an entity of its kind over
// the image, in call order; the light bank's seed keeps the first two prefix letters as
// one word (second << 16 | first) and the third after it; without a system nothing is
// recorded.
TEST_F(DrawParamBanksTest, EveryBankOperationMakesItsKindOverTheImage) {
  // Just the address is compared, so the content does not matter. Being static, the image outlives
  // the replayed commands and the entities that point at it.
  static const tl_uint8 image[16] = {};
  const tl_wchar prefix[3] = {u'm', u'1', u'0'};
  // These five share one signature. The light bank also takes a prefix and a further argument, so
  // it is called apart and stands last in made.
  const struct {
    tl_uint32 (*create)(TLHG::HGSystem*, const tl_uint8*);
    const ::TLRF::TLRuntimeClass* kind;
  } rows[] = {
      {&CreateLodBank, LodBankEntity::GetRuntimeClassStatic()},
      {&CreateFogBank, FogBankEntity::GetRuntimeClassStatic()},
      {&CreateLensFlareBank, LensFlareBankEntity::GetRuntimeClassStatic()},
      {&CreateLightScatteringBank, LightScatteringBankEntity::GetRuntimeClassStatic()},
      {&CreatePointLightBank, PointLightBankEntity::GetRuntimeClassStatic()},
  };
  std::vector<tl_uint32> made;
  for (const auto& r : rows) made.push_back(r.create(&system_, image));
  made.push_back(CreateLightBank(&system_, image, prefix, nullptr));
  std::vector<tl_uint32> creates;
  // The handles are returned while recording, before any entity exists, so they can be matched
  // against the create packets ahead of Replay.
  for (const drawtest::Packet& p : Recorded()) {
    if (p.code == TLHG::kHGCmdCreate) creates.push_back(p.target);
  }
  EXPECT_EQ(made, creates);
  Replay();
  for (size_t i = 0; i < std::size(rows); ++i) {
    TLHG::HGEntity* e = Get(made[i]);
    ASSERT_NE(nullptr, e) << i;
    EXPECT_EQ(rows[i].kind, e->GetRuntimeClass()) << i;
    EXPECT_EQ(image, static_cast<DrawParamBankEntity*>(e)->GetImage()) << i;
  }
  ASSERT_NE(nullptr, Get<LightBankEntity>(made.back()));
  EXPECT_EQ(image, Get<LightBankEntity>(made.back())->GetImage());
  const LightBankEntitySeed seed(image, prefix, nullptr);
  tl_uint32 word = 0;
  std::memcpy(&word, seed.prefix, 4);
  // The first letter lands in the low half because the platform is little-endian: m (0x6D) and 1
  // (0x31) read as 0x0031006D.
  EXPECT_EQ(static_cast<tl_uint32>(u'1') << 16 | u'm', word);
  EXPECT_EQ(u'0', seed.prefix[2]);
  for (const auto& r : rows) EXPECT_EQ(0u, r.create(nullptr, image));
  EXPECT_EQ(0u, CreateLightBank(nullptr, image, prefix, nullptr));
  for (tl_uint32 h : made) HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
}

TEST_F(DrawParamBanksTest, LodAndFogRowsAndTheirDefaults) {
  RowBuilder lod;
  lod.F32(7).F32(1.5f).F32(30).F32(3);
  auto* l = Bank<LodBankEntitySeed, LodBankEntity>(Load(u"lod", "LOD_BANK", {lod.Get()}));
  LodBankParam p;
  l->GetParam(0, &p);
  EXPECT_EQ(p.v[2], 30.0f);
  // Row 0x100 is out of range for this kind and gives the defaults, whereas the fog bank below
  // takes the low byte and reads row 0.
  for (tl_int32 row : {-1, 1, 0x100}) {
    l->GetParam(row, &p);
    EXPECT_EQ(p.v[0], 5.0f);
    EXPECT_EQ(p.v[3], 2.0f);
  }
  auto* f = Bank<FogBankEntitySeed, FogBankEntity>(
      Load(u"fog", "FOG_BANK", {S16Row({100, 300, 9, 40, 255, 0, 51, 50}), S16Row({0, 100, 0, 0, 0, 0, 0, 0})}));
  FogBankValue v;
  f->GetValue(0, &v);
  // Traced from the first row: 300 less 100 gives 200, 40 becomes 0.4, and the colour 255, 0, 51
  // at 50 % becomes 0.5, 0, 0.1. The 9 does not show in the result.
  const FogBankValue row0 = {{100, 200, 0, 0.4f, 0.5f, 0, 0.1f, 0.4f}};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(v.v[i], row0.v[i], 1e-6f) << i;
  f->GetValue(0x100, &v);  // the low byte
  EXPECT_EQ(v.v[0], 100.0f);
  // With the low byte taken, -1 becomes 255, which is past the two rows just as 2 is.
  for (tl_int32 row : {-1, 2}) {
    f->GetValue(row, &v);
    const FogBankValue none = {{0, 1, 0, 0, 0, 0, 0, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.v[i], none.v[i]) << row;
  }
  // Equal rows ignore the factor and read the from bank; a blend between rows mixes.
  FogBankEntity::LerpValue(f, 0, nullptr, 0, 0.7f, &v);
  EXPECT_EQ(v.v[0], 100.0f);
  FogBankEntity::LerpValue(f, 0, f, 1, 0.5f, &v);
  // Halfway between the rows' values: 100 and 0 give 50, and 200 and 100 give 150.
  EXPECT_EQ(v.v[0], 50.0f);
  EXPECT_EQ(v.v[1], 150.0f);
  FogBankEntity::LerpValue(nullptr, 0, f, 1, 0.0f, &v);  // no from bank: the to row
  EXPECT_EQ(v.v[1], 100.0f);
  FogBankEntity::LerpValue(f, 0, nullptr, 1, 0.5f, &v);  // a side missing mid-way: defaults
  // The whole result falls back to the default 1; mixing the default in as a side would have given
  // 100.5.
  EXPECT_EQ(v.v[1], 1.0f);
}

TEST_F(DrawParamBanksTest, LightRowsNeedFormatVersionFour) {
  // Fields are 16 bits wide, so a field's index is its byte offset halved: offset 64 is field 32,
  // and field 40 lies at byte 80.
  std::vector<std::int16_t> fields(45, 0);
  fields[1] = 90;                                                          // direction 0: yaw 90
  fields[2] = 255, fields[3] = 128, fields[4] = 0, fields[5] = 50;         // colour 0
  fields[64 / 2] = 255, fields[64 / 2 + 3] = 100;                          // colour 6
  fields[40] = 7;
  const std::vector<drawparamtest::Bytes> rows = {S16Row(fields)};
  auto* v4 = Light(Load(u"m15_light", "LIGHT_BANK", rows, 4));
  LightBankValue value;
  v4->GetValue(0, &value);
  // Yaw 90 points along +x, while the default direction further down is +z.
  ExpectVec(value.v[0], 1, 0, 0, 0, "direction 0");
  // Each channel is scaled by the percentage and divided by 255, so 128 at 50 % comes to about
  // 0.251.
  ExpectVec(value.v[3], 0.5f, 128 * 0.5 / 255, 0, 0, "colour 0");
  LightBankColorPairValue pair;
  v4->GetColorPair(0, &pair);
  ExpectVec(pair.v[2], 1, 0, 0, 0, "colour 6 again");
  LightBankEntity::LerpColorPair(v4, 0, v4, 0, 0.5f, &pair);
  ExpectVec(pair.v[0], 1, 0, 0, 0, "equal rows");

  // The same bytes under version 3: none of the row's values may show, and the texture name falls
  // back to the plain one.
  auto* v3 = Light(Load(u"m16_light", "LIGHT_BANK", rows, 3));
  v3->GetValue(0, &value);
  ExpectVec(value.v[0], 0, 0, 1, 0, "default direction");
  ExpectVec(value.v[3], 1, 0, 0, 1, "default colour");
  v3->GetColorPair(0, &pair);
  ExpectVec(pair.v[0], 1, 0, 0, 0, "default pair");
  EXPECT_EQ(v3->GetDiffuseTexture(0), nullptr);
  tl_wchar name[32];
  v3->GetDiffuseName(0, name, 32);
  EXPECT_EQ(std::u16string(name), u"envLight");
  // The 7 in field 40 becomes the three-digit number at the end of the name.
  v4->GetDiffuseName(0, name, 32);
  EXPECT_EQ(std::u16string(name), u"EnvDif_m15_007");
  v4->GetSpecularName(-1, 0, name, 32);
  EXPECT_EQ(std::u16string(name), u"envLightSpc");
  v4->GetGiSpecularName(990012, 2, name, 32);
  // The id splits at ten thousands: 990012 gives 99 and 0012, and the second argument ends the
  // name.
  EXPECT_EQ(std::u16string(name), u"GI_EnvSpc_m15_99_0012_2");
}

TEST_F(DrawParamBanksTest, ALightTextureHoldsOnlyWhileItsIdStands) {
  // The environment and the texture manager come first, so that the parameter manager finds the
  // slot for its entity and loading the table can register its textures.
  ASSERT_NE(DrawEnvMan::Create(&system_), nullptr);
  ASSERT_TRUE(TexMan::Create(&system_));
  DrawParamManImp::Create(&system_);
  EXPECT_EQ(DrawEnvMan::GetInstance()->GetSlot(DrawParamManImp::kEnvSlot),
            DrawParamManImp::GetInstance()->GetEntityHandle());
  std::vector<std::int16_t> fields(45, 0);
  fields[40] = 3;
  ParamResCap* table = Load(u"default_light", "LIGHT_BANK", {S16Row(fields)}, 4);
  // A default table is filed in slot 11. Its texture names carry def in place of a map prefix, and
  // the 3 in field 40 gives 003.
  const DrawParamManImp::BankEntry& cell = DrawParamManImp::GetInstance()->GetSlot(11).cells[0][DrawParamManImp::kLight];
  ASSERT_NE(cell.extra, nullptr);
  EXPECT_NE(TexMan::GetInstance()->FindTexture(u"EnvDif_def_003"), nullptr);
  Replay();
  auto* bank = Get<LightBankEntity>(cell.entity);
  ASSERT_NE(bank, nullptr);
  EXPECT_NE(bank->GetDiffuseTexture(0), nullptr);
  EXPECT_NE(bank->GetSpecularTexture(0, 3), nullptr);
  // Specular textures are numbered from 0, and 3 is the last one here.
  EXPECT_EQ(bank->GetSpecularTexture(0, 4), nullptr);
  // Overwrites the id at byte 80 in the loaded image. The bank notices without a Replay, as it
  // reads that same image, and returns null rather than the texture registered for the old id 3.
  const tl_int16 other = 4;
  std::memcpy(const_cast<tl_uint8*>(ParamGetRowAt(table->GetData(), 0)) + 80, &other, 2);
  EXPECT_EQ(bank->GetDiffuseTexture(0), nullptr);
  // Unregistering gives the names back.
  Drop(table);
  EXPECT_EQ(TexMan::GetInstance()->FindTexture(u"EnvDif_def_003"), nullptr);
  DrawParamManImp::Destroy();
  // Runs what the manager's teardown recorded while the texture manager and the environment still
  // exist.
  Replay();
  TexMan::Destroy();
  DrawEnvMan::Delete();
  Replay();
}

TEST_F(DrawParamBanksTest, ScatteringAndPointLightRows) {
  RowBuilder row;
  // Seven 16-bit fields end at byte 14, so At moves to 16, where the floats start.
  row.S16(0).S16(0).S16(50).S16(255).S16(0).S16(0).S16(100).At(16).F32(0.5f).F32(2).F32(0).S16(20);
  row.S16(0).S16(255).S16(0).S16(100);
  auto* s = Bank<LightScatteringBankEntitySeed, LightScatteringBankEntity>(
      Load(u"scat", "LIGHT_SCATTERING_BANK", {row.Get()}));
  LightScatteringBankValue v;
  s->GetValue(0, &v);
  ExpectVec(v.v[3], 0.75f, 1.5f, 1.0f, 0, "phase");
  // The 2 written after 0.5 doubles these three constants.
  ExpectVec(v.v[0], 0.00069715281f * 2, 0.00117891375f * 2, 0.00244459556f * 2, 0, "S");
  ExpectVec(v.v[1], 0, 1, 0, 1, "colour 1");
  // The colour's own 100 % scales the channels, while w comes from the 20 that follows the floats.
  ExpectVec(v.v[6], 1, 0, 0, 0.2f, "colour 0");
  // Zero angles point along +z, and the 50 becomes the strength in w.
  ExpectVec(v.v[7], 0, 0, 1, 0.5f, "sun");
  s->GetValue(1, &v);
  ExpectVec(v.v[7], 0, 1, 0, 1, "default sun");
  ExpectVec(v.v[1], 0, 0, 0, 0, "default colour 1");
  RowBuilder light;
  light.F32(2).F32(9);
  auto* p = Bank<PointLightBankEntitySeed, PointLightBankEntity>(Load(u"pl", "POINT_LIGHT_BANK", {light.Size(16).Get()}));
  // The far range is the row's second float; rows that do not exist give 0 below.
  EXPECT_EQ(p->GetFarRange(0), 9.0f);
  EXPECT_EQ(p->GetFarRange(1), 0.0f);
  EXPECT_EQ(p->GetFarRange(-1), 0.0f);
}

TEST_F(DrawParamBanksTest, GameThreadBlends) {
  RowBuilder a, b;
  a.F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(350);
  b.F32(3).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(10);
  ParamResCap* tc = Load(u"tc", "TONE_CORRECT_BANK", {a.Get(), b.Get()});
  ToneCorrectBankValue v;
  ToneCorrectBankMan::Lerp(tc, 0, tc, 1, 0.0f, &v);
  EXPECT_EQ(v.v[0], 1.0f);
  ToneCorrectBankMan::Lerp(tc, 0, tc, 1, 1.0f, &v);
  EXPECT_EQ(v.v[0], 3.0f);
  ToneCorrectBankMan::Lerp(tc, 0, tc, 1, 0.5f, &v);
  EXPECT_EQ(v.v[0], 2.0f);
  // The eighth value blends as an angle along the shorter way round: 350 and 10 meet at 0, not at
  // 180.
  EXPECT_NEAR(v.v[7], 0.0f, 1e-3f);
  ToneCorrectBankMan::Lerp(tc, 1, tc, 0, 0.25f, &v);
  // From 10 towards 350 is a turn of -20, and a quarter of it leaves 5.
  EXPECT_NEAR(v.v[7], 5.0f, 1e-3f);
  ToneCorrectBankMan::Lerp(tc, -1, tc, -1, 0.5f, &v);  // both empty: the default row
  EXPECT_EQ(v.v[0], 1.0f);
  EXPECT_EQ(v.v[7], 0.0f);

  // A tone-map table of another format version reads as the default row.
  RowBuilder tm;
  tm.S8(10).Size(40);
  ToneMapBankValue t;
  ToneMapBankMan::Lerp(Load(u"tm2", "TONE_MAP_BANK", {tm.Get()}, 2), 0, Load(u"tm2b", "TONE_MAP_BANK", {tm.Get()}, 2), 0,
                       0.0f, &t);
  EXPECT_EQ(t.v[0], 50.0f);
  EXPECT_NEAR(t.v[6], 0.18f, 1e-7f);
  ParamResCap* tm3 = Load(u"tm3", "TONE_MAP_BANK", {tm.Get()}, 3);
  ToneMapBankMan::Lerp(tm3, 0, tm3, -1, 0.5f, &t);
  // A missing row takes part as the default here, unlike the fog blend: 10 and the default 50 meet
  // at 30.
  EXPECT_EQ(t.v[0], 30.0f);

  // Shadow directions blend component-wise: yaw 0 and 180 cancel out.
  RowBuilder yaw0, yaw180;
  yaw0.S16(0).S16(0).At(16).F32(40).Size(44);
  yaw180.S16(0).S16(180).At(16).F32(80).Size(44);
  ParamResCap* shadow = Load(u"sh", "SHADOW_BANK", {yaw0.Get(), yaw180.Get(), S16Row({0, 90})});
  ShadowBankValue sv;
  ShadowBankMan::Lerp(shadow, 0, shadow, 1, 0.5f, &sv);
  // The blended direction is not normalised again: +z and -z meet at zero length, so a reader
  // cannot count on a unit vector.
  EXPECT_LT(std::sqrt(sv.v[0] * sv.v[0] + sv.v[1] * sv.v[1] + sv.v[2] * sv.v[2]), 1e-3f);
  // The float at byte 16 blends on its own, 40 and 80 giving 60.
  EXPECT_EQ(sv.v[9], 60.0f);
  EXPECT_EQ(sv.v[13], 0.0f);
  ShadowBankMan::Lerp(shadow, 0, shadow, 1, 1.0f, &sv);
  EXPECT_NEAR(sv.v[2], -1.0f, 1e-5f);
  ShadowBankMan::Lerp(shadow, 2, shadow, 2, 1.0f, &sv);  // a row too short reads as the default
  EXPECT_EQ(sv.v[9], 300.0f);
  // Had the four-byte row been read, its yaw of 90 would have left z near 0 instead of the default
  // 1.
  EXPECT_NEAR(sv.v[2], 1.0f, 1e-6f);

  // A table of another kind leaves the record as it was.
  DofBankValue d = {{-7, -7, -7, -7, -7, -7, -7}};
  DofBankMan::Lerp(shadow, 0, shadow, 1, 0.5f, &d);
  EXPECT_EQ(d.v[0], -7.0f);
  DofBankMan::Lerp(nullptr, 0, nullptr, 0, 0.5f, &d);
  EXPECT_EQ(d.v[6], -7.0f);
  LensFlareExBankValue l;
  ParamResCap* ex = Load(u"lfx", "LENS_FLARE_EX_BANK", {});
  // An empty table of the right kind does write the record, with the defaults.
  LensFlareExBankMan::Lerp(ex, -1, ex, -1, 0.5f, &l);
  EXPECT_EQ(l.v[4], 255.0f);
  EXPECT_EQ(l.v[8], 300.0f);
}

}  // namespace draw_param_banks_test
