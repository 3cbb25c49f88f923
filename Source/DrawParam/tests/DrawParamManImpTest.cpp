// The draw-parameter manager: where tables are filed by name, the fallbacks of the
// lookups, the bank-set switch, unbinding, and what the graphics side sees through the
// manager's entity.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManEntity.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/tests/DrawParamTestSupport.h"

namespace draw_param_man_imp_test {

using namespace NS_ZARN;
using Man = DrawParamManImp;
using drawparamtest::RowBuilder;
using paramgen::Bytes;

// Exercises the manager that files loaded parameter tables into cells by slot, set and kind, and
// mirrors the kinds that have an entity into the draw-side bank table. Loading a table under a
// name triggers the filing. The manager's own lookups answer at once, whereas the bank table and
// the entities change when Replay runs the recorded packets. Slots 0 and 1 belong to the two areas
// that Bind ties to them, and slot 11 holds the default tables. Tests that count packets replay
// first, so the count starts from an empty recording.
class DrawParamManImpTest : public drawparamtest::ParamFixture {
 protected:
  void SetUp() override {
    drawparamtest::ParamFixture::SetUp();
    man_ = Man::Create(&system_);
    ASSERT_NE(man_, nullptr);
    // Runs the recorded creation, without which Table() has no entity to find.
    Replay();
  }
  void TearDown() override {
    // The manager goes before the parameter managers and the draw fixture, and the Replay after it
    // runs what it recorded while the system still exists.
    Man::Destroy();
    Replay();
    drawparamtest::ParamFixture::TearDown();
  }
  void Bind() { man_->BindAreas(areas_, 2); }
  tl_uint32 CountCode(tl_uint32 code) {
    tl_uint32 n = 0;
    // Counts packets recorded since the last Replay; the mask keeps the command code in the low 16
    // bits.
    for (const drawtest::Packet& p : Recorded()) n += (p.code & 0xFFFF) == code;
    return n;
  }
  DrawParamManEntity* Table() { return Get<DrawParamManEntity>(man_->GetEntityHandle()); }

  // Area 15 is bound to slot 0, area 10 to slot 1.
  const tl_int32 areas_[2] = {0x0F010000, 0x0A000000};
  Man* man_ = nullptr;
};

TEST_F(DrawParamManImpTest, TablesAreFiledByTheirNames) {
  Bind();
  struct Case {
    const char16_t* name;
    const char* type;
    tl_uint32 slot, set, kind;
    bool entity;
  };
  // The number after the first letter picks the slot by area, and "default" picks slot 11. A
  // following _1_ picks set 1, while _2_ names no set and falls to set 0. A light bank whose name
  // starts with s is filed as the second light kind. The last column tells whether the kind has an
  // entity.
  const Case cases[] = {
      {u"m15_1_0000", "LIGHT_BANK", 0, 1, Man::kLight, true},
      {u"s15_a", "LIGHT_BANK", 0, 0, Man::kSecondLight, true},
      {u"m15_2_0000", "LIGHT_BANK", 0, 0, Man::kLight, true},
      {u"m10_0000", "FOG_BANK", 1, 0, Man::kFog, true},
      {u"default_fog", "FOG_BANK", 11, 0, Man::kFog, true},
      {u"m10_dof", "DOF_BANK", 1, 0, Man::kDof, false},
      {u"m10_lod", "LOD_BANK", 1, 0, Man::kLod, true},
      {u"m10_tone", "TONE_MAP_BANK", 1, 0, Man::kToneMap, false},
  };
  for (const Case& c : cases) {
    // Eight fields, then zeros to 32 bytes (a whole depth-of-field row).
    ParamResCap* table =
        Load(c.name, c.type, {drawparamtest::S16Row({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0})});
    ASSERT_NE(table, nullptr);
    const Man::BankEntry& cell = man_->GetSlot(c.slot).cells[c.set][c.kind];
    EXPECT_EQ(cell.table, table) << c.type;
    EXPECT_EQ(cell.entity != 0, c.entity) << c.type;
    Replay();
    if (c.entity) {
      // The table's reader sees the selected bank alone, so the set under test is selected first.
      // The slot 0 rows go from set 1 back to set 0 this way.
      HGCommandWriter::DrawParamSelectBank(W(), man_->GetEntityHandle(), c.slot, c.set);
      Replay();
      EXPECT_EQ(Table()->GetBankEntity(c.slot, c.kind), Get(cell.entity)) << c.type;
      EXPECT_NE(Get(cell.entity), nullptr) << c.type;
    }
  }
  // An area that is not bound, and any area while none is: refused, no cell, no entity.
  ParamResCap* stray = Load(u"m20_fog", "FOG_BANK", {drawparamtest::S16Row({1})});
  // Load has already offered the table to the manager; registering it again by hand exposes the
  // result code.
  EXPECT_EQ(FogBankMan::Register(stray), Man::kRejected);
  EXPECT_EQ(man_->FindBankParam(Man::kFog, 0), nullptr);
  for (tl_uint32 s = 0; s < Man::kSlots; ++s) EXPECT_NE(man_->GetBankParam(s, Man::kFog), stray);
}

TEST_F(DrawParamManImpTest, LookupsFallBackToTheDefaultSlot) {
  // A default table needs no bound area, so it can be loaded before Bind.
  ParamResCap* fallback = Load(u"default_point", "POINT_LIGHT_BANK", {drawparamtest::S16Row({0, 0, 0, 0})});
  Bind();
  // The handle is known as soon as the table is filed, before Replay has made the entity.
  const tl_uint32 defaultEntity = man_->GetSlot(11).cells[0][Man::kPointLight].entity;
  ASSERT_NE(defaultEntity, 0u);
  // Slot 3 has no area, slot 0 has one but no point-light table yet, and slot 40 does not exist;
  // all three fall back to slot 11.
  EXPECT_EQ(man_->GetBankEntity(3, Man::kPointLight), defaultEntity);
  EXPECT_EQ(PointLightBankMan::GetBankEntity(0), defaultEntity);
  EXPECT_EQ(man_->GetBankEntity(40, Man::kPointLight), defaultEntity);
  // An unknown kind has no default to fall back to and answers 0.
  EXPECT_EQ(man_->GetBankEntity(0, 13), 0u);
  EXPECT_EQ(PointLightBankMan::FindParam(defaultEntity), fallback);
  ParamResCap* own = Load(u"m15_point", "POINT_LIGHT_BANK", {drawparamtest::S16Row({0, 0, 0, 0})});
  EXPECT_NE(PointLightBankMan::GetBankEntity(0), defaultEntity);
  EXPECT_EQ(PointLightBankMan::FindParam(PointLightBankMan::GetBankEntity(0)), own);
  // Slot 12 is past the last slot. The answer 2 differs from both sets, 0 and 1.
  EXPECT_EQ(man_->GetBankSet(12), 2);
  // A default table lands in slot 11 while areas are bound, replacing the one before.
  ParamResCap* second = Load(u"default_point2", "POINT_LIGHT_BANK", {drawparamtest::S16Row({0, 0, 0, 0})});
  EXPECT_EQ(man_->GetBankParam(11, Man::kPointLight), second);
  // The replaced table's entity is released by a recorded packet, so its handle stops resolving
  // after the Replay.
  Replay();
  EXPECT_EQ(Get(defaultEntity), nullptr);
  // The light bank of a map id's area.
  ParamResCap* light = Load(u"m10_light", "LIGHT_BANK", {}, 4);
  // The top byte of the map id is the area: 0x0A is 10, bound to slot 1, and the lower bytes do
  // not matter here.
  EXPECT_EQ(LightBankMan::GetParamByMapId(0x0A020300), light);
  // 0x0B is area 11, which is not bound; it must not be confused with slot 11.
  EXPECT_EQ(LightBankMan::GetParamByMapId(0x0B000000), nullptr);
}

TEST_F(DrawParamManImpTest, ABankSetIsSelectedOnceAndUnknownSetsAreIgnored) {
  Bind();
  Replay();
  man_->SelectBankSet(1, 15);
  man_->SelectBankSet(1, 15);
  man_->SelectBankSet(2, 15);
  man_->SelectBankSet(1, 33);
  // Of the four requests the first alone sends a select. The repeat, the unknown set 2 and the
  // unbound area 33 record nothing.
  EXPECT_EQ(CountCode(0x8019), 1u);
  // The manager's own record has already switched, while the bank table follows at the Replay
  // below.
  EXPECT_EQ(man_->GetBankSet(0), 1);
  EXPECT_EQ(man_->GetBankSet(1), 0);
  Replay();
  EXPECT_EQ(Table()->GetSelectedBank(0), 1u);
}

// A DOF_BANK row (28 bytes) whose first distance is the value, and a LENS_FLARE_BANK row
// (20 bytes) whose axis position is.
Bytes DofRow(float near) {
  return RowBuilder().F32(near).F32(360.0f).U8(0).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f).Get();
}
Bytes FlareRow(float axis) {
  return RowBuilder().S8(0).U8(0).U8(0).U8(0).F32(axis).F32(1.0f).S16(255).S16(255).S16(255).S16(255).Get();
}

// The kinds the renderer and the lens flare read field by field are checked as they
// load: a row cut short, a row count past the rows written, or a field that is not a
// number refuses the table, and the kind's lookup answers none (its defaults apply).
TEST_F(DrawParamManImpTest, DofAndLensFlareTablesWithBadRowsAreRefused) {
  Bind();
  Replay();
  const float nan = std::nanf("");
  Bytes shortDof = DofRow(60.0f);
  // Keeps the first 20 of 28 bytes, so the row ends before its second flag byte and the last
  // distance.
  shortDof.resize(20);
  Bytes shortFlare = FlareRow(1.0f);
  // Keeps 12 of 20 bytes, which cuts off all four 16-bit fields.
  shortFlare.resize(12);
  // In some cases the bad row comes second, after a sound one, so checking the first row alone
  // would not pass.
  struct Case {
    const char* name;
    const char* type;
    std::vector<Bytes> rows;
    tl_uint16 countAdded;  // rows the header claims beyond those written
    bool filed;
  } const cases[] = {
      {"a sound DOF table", "DOF_BANK", {DofRow(60.0f), DofRow(30.0f)}, 0, true},
      {"a DOF row cut short", "DOF_BANK", {DofRow(60.0f), shortDof}, 0, false},
      {"a DOF distance not a number", "DOF_BANK", {DofRow(nan)}, 0, false},
      {"a DOF count past its rows", "DOF_BANK", {DofRow(60.0f)}, 40, false},
      {"a sound lens-flare table", "LENS_FLARE_BANK", {FlareRow(1.0f), FlareRow(0.5f)}, 0, true},
      {"a lens-flare row cut short", "LENS_FLARE_BANK", {shortFlare}, 0, false},
      {"a lens-flare axis not a number", "LENS_FLARE_BANK", {FlareRow(1.0f), FlareRow(nan)}, 0, false},
      {"a lens-flare count past its rows", "LENS_FLARE_BANK", {FlareRow(1.0f)}, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paramgen::ParamTable table;
    table.typeName = c.type;
    table.version = 1;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      table.rows.push_back({static_cast<std::uint32_t>(i), "r" + std::to_string(i), c.rows[i]});
    }
    Bytes bytes = paramgen::WriteParamTable(table);
    // The writer stores the true row count, so the 16-bit count at 0x0A is overwritten afterwards,
    // low byte first. One row plus 40 gives 41, bytes 0x29 and 0x00.
    const tl_uint16 count = static_cast<tl_uint16>(c.rows.size() + c.countAdded);
    bytes[0x0A] = static_cast<std::uint8_t>(count & 0xFF);
    bytes[0x0B] = static_cast<std::uint8_t>(count >> 8);
    const bool dof = std::string(c.type) == "DOF_BANK";
    ParamResCap* t = ParamMan::GetInstance()->LoadParam(dof ? u"m15_dof" : u"m15_flare", bytes.data(),
                                                        static_cast<tl_uint32>(bytes.size()));
    const tl_uint32 kind = dof ? Man::kDof : Man::kLensFlare;
    if (c.filed) {
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(t, man_->GetBankParam(0, kind));
    } else {
      EXPECT_EQ(nullptr, man_->GetBankParam(0, kind));
      EXPECT_EQ(0u, man_->GetSlot(0).cells[0][kind].entity);
    }
    // Every case of a type loads under the same name into the same cell, so the table is dropped
    // to let the next case start empty. A refused load may still have returned a table, hence the
    // test for null.
    if (t) Drop(t);
    Replay();
    EXPECT_EQ(nullptr, man_->GetBankParam(0, kind));
  }
}

TEST_F(DrawParamManImpTest, TablesWithoutEntitiesSendNothing) {
  Bind();
  Replay();
  ParamResCap* dof = Load(u"m15_dof", "DOF_BANK", {DofRow(60.0f)});
  // Neither a set nor a clear is recorded, since the bank table holds entities and this kind has
  // none.
  EXPECT_EQ(CountCode(0x8017) + CountCode(0x8018), 0u);
  EXPECT_EQ(DofBankMan::GetParam(0), dof);
  Drop(dof);
  EXPECT_TRUE(Recorded().empty());
  EXPECT_EQ(DofBankMan::GetParam(0), nullptr);
  // A table with an entity leaves with a clear and the entity's release.
  ParamResCap* fog = Load(u"m15_fog", "FOG_BANK", {drawparamtest::S16Row({0})});
  // Read before the drop, because the handle is needed afterwards to show that the entity is gone.
  const tl_uint32 entity = man_->GetSlot(0).cells[0][Man::kFog].entity;
  // Runs the creation and the set, leaving an empty recording for the drop to be counted in.
  Replay();
  Drop(fog);
  EXPECT_EQ(CountCode(0x8018), 1u);
  Replay();
  EXPECT_EQ(Get(entity), nullptr);
  EXPECT_EQ(Table()->GetBankEntity(0, Man::kFog), nullptr);
}

TEST_F(DrawParamManImpTest, UnbindingEmptiesTheAreaSlotsOnly) {
  Bind();
  ParamResCap* keep = Load(u"default_shadow", "SHADOW_BANK", {drawparamtest::S16Row({0})});
  Load(u"m15_shadow", "SHADOW_BANK", {drawparamtest::S16Row({0})});
  Load(u"m10_light", "LIGHT_BANK", {drawparamtest::S16Row({0})}, 4);
  man_->UnbindAreas();
  for (tl_uint32 k = 0; k < Man::kKinds; ++k) {
    // GetBankParam does not fall back: slot 0 answers null for the shadow kind although slot 11
    // still holds a default table. GetBankEntity is the lookup that falls back.
    EXPECT_EQ(man_->GetBankParam(0, k), nullptr);
    EXPECT_EQ(man_->GetBankParam(1, k), nullptr);
  }
  EXPECT_EQ(ShadowBankMan::GetParam(11), keep);
  EXPECT_EQ(man_->GetSlot(0).mapId, -1);
  // Tables that arrive now find no area.
  Load(u"m15_shadow2", "SHADOW_BANK", {drawparamtest::S16Row({0})});
  EXPECT_EQ(ShadowBankMan::GetParam(0), nullptr);
}

TEST_F(DrawParamManImpTest, TheShaderConstantsReadTheBanksThroughTheEntity) {
  RowBuilder fog;
  fog.S16(100).S16(300).S16(0).S16(50).S16(255).S16(0).S16(0).S16(100);
  Load(u"default_fog", "FOG_BANK", {fog.Get()});
  Replay();
  const ShaderParamBankTable* banks = Table();
  // The graphics side uses its own kind enumeration and gets an opaque bank pointer, which it
  // hands back to the convert call.
  const void* bank = banks->GetBank(11, DrawParamBankKind::kFog);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(banks->GetBank(11, DrawParamBankKind::kLight), nullptr);
  FogValues v;
  banks->ConvertFog(bank, 0, &v);
  // The row's 100 and 300 come out as 100 and their difference 200, its 50 as 0.5 and its 255 as
  // 1.0.
  EXPECT_EQ(v.range.x, 100.0f);
  EXPECT_EQ(v.range.y, 200.0f);
  EXPECT_EQ(v.range.w, 0.5f);
  EXPECT_EQ(v.colour.x, 1.0f);
  // The table has row 0 alone. A missing row gives fixed values, here a range of 1 and a black red
  // channel, instead of reading past the table.
  banks->ConvertFog(bank, 7, &v);
  EXPECT_EQ(v.range.y, 1.0f);
  EXPECT_EQ(v.colour.x, 0.0f);
  // The level-of-detail rows come from the default slot's LOD bank, once there is one.
  tl_float32 row[4];
  EXPECT_FALSE(Table()->GetLodRow(0, row));
  RowBuilder lod;
  lod.F32(8).F32(1).F32(40).F32(4);
  Load(u"default_lod", "LOD_BANK", {lod.Get()});
  Replay();
  ASSERT_TRUE(Table()->GetLodRow(0, row));
  EXPECT_EQ(row[2], 40.0f);
  // Index 1 is answered as well, though the table holds a single row; its third value is 20, half
  // of the 40 at index 0.
  ASSERT_TRUE(Table()->GetLodRow(1, row));
  EXPECT_EQ(row[2], 20.0f);
}

TEST_F(DrawParamManImpTest, TheDebugNodeSwitchesSetsAndNamesTheExportTarget) {
  // The fixture's manager was created without a menu, so it is replaced by one that hangs its
  // nodes under root.
  Man::Destroy();
  Replay();
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  man_ = Man::Create(&system_, root);
  ASSERT_NE(man_->GetDebugNode(), nullptr);
  // The export node lives from binding to unbinding, as its targets are the bound areas.
  EXPECT_EQ(man_->GetExportNode(), nullptr);
  Bind();
  ASSERT_NE(man_->GetExportNode(), nullptr);
  EXPECT_EQ(man_->GetExportNode()->GetChildCount(), 21u);  // the target, three labels, 17 actions
  dbgmenutest::RecordingDraw draw;
  auto line = [&](void (*print)(Man*, DbgMenuDraw&, tl_int32), tl_int32 item) {
    print(man_, draw, item);
    return draw.Last();
  };
  EXPECT_EQ(line(&Man::DbgBankSetDraw, 0), u"m15 bankSlotIdx:0");
  // Decide on item 0 flips the set of slot 0 from 0 to 1, as the next line's text shows.
  Man::DbgBankSetUpdate(man_, dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(line(&Man::DbgBankSetDraw, 0), u"m15 bankSlotIdx:1");
  EXPECT_EQ(line(&Man::DbgExportDraw, 0), u"【m15】ターゲット(←→：変更)");
  // The target starts at 0 (m15) and stays within -1 to 1, where -1 is the default slot and 1 the
  // second bound area. A step past either end changes nothing, and reset goes to -1.
  const struct {
    tl_uint32 flags;
    tl_int32 target;
  } steps[] = {{DbgMenuInput::kDecrease, -1}, {DbgMenuInput::kDecrease, -1}, {DbgMenuInput::kIncrease, 0},
               {DbgMenuInput::kIncrease, 1},  {DbgMenuInput::kIncrease, 1},  {DbgMenuInput::kReset, -1}};
  for (const auto& s : steps) {
    Man::DbgExportUpdate(man_, dbgmenutest::Input(s.flags), 0);
    EXPECT_EQ(man_->GetExportTarget(), s.target) << s.flags;
  }
  EXPECT_EQ(line(&Man::DbgExportDraw, 0), u"【Default】ターゲット(←→：変更)");
  // Two steps up from -1 reach target 1, which is m10.
  Man::DbgExportUpdate(man_, dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  Man::DbgExportUpdate(man_, dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  // Item 205 prints as save number 05 for the current target, and an item number with no entry
  // prints as unknown.
  EXPECT_EQ(line(&Man::DbgExportDraw, 205), u"m10を05番にセーブ <※Push【□+○】≪無効≫");
  EXPECT_EQ(line(&Man::DbgExportDraw, 999), u"unknown");
  man_->UnbindAreas();
  EXPECT_EQ(man_->GetExportNode(), nullptr);
  // The manager goes before the root its nodes hang under. TearDown calls Destroy again, so
  // Destroy has to accept that no manager exists.
  Man::Destroy();
  Replay();
  DbgMenuDeleteEntry(root);
}

}  // namespace draw_param_man_imp_test
