/*
 * Checks how the solo manager sorts tables into slots by name and how the typed references read
 * rows through those slots. The tests build small table images, load them under a table name and
 * read them back through a reference, which looks its row up when it is set and holds an empty row
 * when nothing is found. Tables of one name share a slot's list, where the first one answers. For
 * that reason a table has to be loaded before the reference is set, and a reference has to be set
 * again after the list changes.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;
using namespace solotest;

namespace soloparammantest {

// A capsule of its own name table, so that several tables may carry one name.
struct LooseTable {
  ResNameHashTable names;
  ParamResCap* cap = nullptr;
  LooseTable(const tl_wchar* name, const Bytes& bytes) {
    names.Init(7, ResGetHeap(), ResGetHeap());
    cap = static_cast<ParamResCap*>(
        names.Insert(new (TLAllocate(sizeof(ParamResCap), 16, ResGetHeap())) ParamResCap(), name));
    // Loading the image is what routes the capsule: afterwards its kind is kParamSolo, or
    // kParamUnrouted when the slot's list was already full.
    cap->LoadImage(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  ~LooseTable() { Drop(); }
  // The capsule leaves the name table before it is deleted, or the table would keep a pointer to
  // freed memory. Clearing cap makes a second call do nothing, as when the destructor runs after
  // an explicit Drop.
  void Drop() {
    if (!cap) return;
    names.Remove(cap);
    TLDelete(cap);
    cap = nullptr;
  }
};

TEST_F(SoloTest, NamesPickTheirSlotsExactly) {
  // A name has to match exactly, including case and length; anything else, an empty or null name
  // too, goes to the catch-all slot 35.
  const struct {
    const char16_t* name;
    tl_int32 slot;
  } cases[] = {{u"EquipParamWeapon", 0},
               {u"SpEffectParam", 15},
               {u"ItemLotParam", 19},
               {u"KnockBackParam", 34},
               {u"NpcParam", 6},
               {u"npcparam", 35},
               {u"NpcParam_", 35},
               {u"", 35},
               {nullptr, 35}};
  for (const auto& c : cases) EXPECT_EQ(c.slot, SoloParamMan::GetSlotOfName(c.name));
  // A table with an unknown name is still registered, but under kSoloOther, so the NpcParam slot
  // stays empty. Slot 36, one past the catch-all, answers null.
  ParamResCap* t = Load(u"npcparam", Table({{1, RowBuilder().S32(5)}}));
  EXPECT_EQ(kParamSolo, t->GetKind());
  EXPECT_EQ(1, Solo().GetSlotListCount(kSoloOther));
  EXPECT_EQ(nullptr, Solo().GetSlotTable(kSoloNpcParam));
  EXPECT_EQ(nullptr, Solo().GetSlotTable(36));
}

TEST_F(SoloTest, AFullListRefusesAndTheFirstTableKeepsAnswering) {
  std::vector<std::unique_ptr<LooseTable>> tables;
  // Nine tables for a list that takes eight. Table i holds 100 + i, so the value read tells which
  // table answered.
  for (int i = 0; i < 9; ++i) {
    tables.emplace_back(new LooseTable(u"NpcParam", Table({{7, RowBuilder().S32(100 + i)}})));
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kParamSolo, tables[i]->cap->GetKind()) << i;
  EXPECT_EQ(kParamUnrouted, tables[8]->cap->GetKind());
  EXPECT_EQ(8, Solo().GetSlotListCount(kSoloNpcParam));
  NpcParamRef ref;
  ref.Set(7);
  EXPECT_EQ(100, ref.row.S32(0, -1));
  // The first one leaves: the second answers, and the list has room again.
  tables[0]->Drop();
  EXPECT_EQ(7, Solo().GetSlotListCount(kSoloNpcParam));
  ref.Set(7);
  EXPECT_EQ(101, ref.row.S32(0, -1));
  // Table 8 was refused when it loaded, so there is nothing to unregister; the place that table 0
  // left lets it register now.
  EXPECT_FALSE(Solo().UnregisterTable(tables[8]->cap));
  EXPECT_TRUE(Solo().RegisterTable(tables[8]->cap));
  EXPECT_EQ(8, Solo().GetSlotListCount(kSoloNpcParam));
  // What was registered by hand is taken out by hand while its capsule still exists.
  EXPECT_TRUE(Solo().UnregisterTable(tables[8]->cap));
}

TEST_F(SoloTest, TheSpEffectFixClearsTwoBitsOfTwoRowsOnly) {
  // 0xF9 is 0xFF without bits 1 and 2. Rows 3220 and 3226 lose them, and the neighbours 3219 and
  // 3227 show that the ids are matched exactly at both ends.
  auto row = [] { return RowBuilder().Size(0x160).At(0x15D).U8(0xFF); };
  Load(u"SpEffectParam", Table({{3219, row()}, {3220, row()}, {3226, row()}, {3227, row()}}));
  const struct {
    tl_int32 id;
    tl_uint8 flags;
  } cases[] = {{3219, 0xFF}, {3220, 0xF9}, {3226, 0xF9}, {3227, 0xFF}};
  for (const auto& c : cases) {
    SpEffectParamRef ref;
    ASSERT_NE(nullptr, ref.Set(c.id));
    EXPECT_EQ(c.flags, ref.row.U8(0x15D, 0)) << c.id;
  }
  // A table too short for the byte is left alone.
  LooseTable shortRows(u"SpEffectParam", Table({{3220, RowBuilder().U8(0xFF)}}));
  EXPECT_EQ(kParamSolo, shortRows.cap->GetKind());
}

TEST_F(SoloTest, WeaponReferencesSplitBaseAndReinforcement) {
  Load(u"EquipParamWeapon", Table({{1200, WeaponRow(12, 200, {})}}));
  // Id 1234 splits into base 1200 and level 34, and the base row's type 200 plus 34 names
  // reinforcement row 234.
  Load(u"ReinforceParamWeapon", Table({{234, RowBuilder().Size(0x58).At(0x56).U8(9)}}));
  WeaponParamRef w;
  w.Set(1234);
  EXPECT_EQ(1234, w.id);
  ASSERT_TRUE(w.row);
  EXPECT_EQ(1200, w.baseId);
  EXPECT_EQ(234, w.reinforce.id);
  EXPECT_EQ(9, w.reinforce.row.U8(0x56, 0));
  EXPECT_EQ(34, w.GetLevel());
  // The base id is still worked out without a row, but the reinforcement id falls back to -1,
  // since its type would come from the missing row. A negative id is not split at all.
  w.Set(1299 + 1000);  // 2299: no row 2200
  EXPECT_FALSE(w.row);
  EXPECT_EQ(2200, w.baseId);
  EXPECT_EQ(-1, w.reinforce.id);
  EXPECT_FALSE(w.reinforce.row);
  w.Set(-5);
  EXPECT_EQ(-5, w.id);
  EXPECT_EQ(-1, w.baseId);
  EXPECT_FALSE(w.row);
}

TEST_F(SoloTest, AWeaponWithoutItsBaseRowHoldsNoReinforcement) {
  WeaponParamRef w;
  w.Set(1299);  // no weapon table at all
  EXPECT_FALSE(w.row);
  EXPECT_EQ(1200, w.baseId);
  EXPECT_EQ(-1, w.reinforce.id);
  // Rows lie on both sides of 1200, and their type 0 plus level 99 would name reinforcement row
  // 99. A lookup that slipped to a neighbour, or read the missing row as zeros, would therefore
  // find a reinforcement and fail.
  Load(u"EquipParamWeapon", Table({{1100, WeaponRow(11, 0, {})}, {1300, WeaponRow(13, 0, {})}}));
  Load(u"ReinforceParamWeapon", Table({{99, RowBuilder().Size(0x58)}}));
  w.Set(1299);
  EXPECT_EQ(1299, w.id);
  EXPECT_FALSE(w.row);
  EXPECT_EQ(1200, w.baseId);
  EXPECT_EQ(-1, w.reinforce.id);
  EXPECT_FALSE(w.reinforce.row);
}

TEST_F(SoloTest, ProtectorReferencesUseTheirOwnTypeField) {
  // The protector's type is at 0xC8, and 40 plus level 3 gives reinforcement row 43.
  Load(u"EquipParamProtector", Table({{500, RowBuilder().Size(0xE2).At(0xC8).S16(40)}}));
  Load(u"ReinforceParamProtector", Table({{43, RowBuilder().Size(0x30)}}));
  ProtectorParamRef p;
  p.Set(503);
  EXPECT_EQ(500, p.baseId);
  EXPECT_EQ(43, p.reinforce.id);
  EXPECT_TRUE(p.reinforce.row);
}

TEST_F(SoloTest, WeaponQueriesReadKindFlagsAndScaledValues) {
  auto weapon = [](std::uint8_t kind, std::int16_t reinforceType, std::uint8_t flags256, std::uint8_t flags257) {
    RowBuilder r = WeaponRow(0, reinforceType, {});
    // The four floats from byte 32 pair with the factors from byte 28 of the reinforcement row: 10
    // * 2 = 20, 20 * 0.5 = 10, 0.1 * 3 and 7 * 1 = 7.
    r.At(32).F32(10.0f).F32(20.0f).F32(0.1f).F32(7.0f);
    r.At(226).U8(kind);
    // The flag bytes used below hold either a single tested bit (0x80, 0x02, 0x04) or all bits but
    // the tested ones (0x7F, 0xF9), so a wrong mask gives a wrong answer for some row.
    r.At(256).U8(flags256).U8(flags257);
    return r;
  };
  Load(u"EquipParamWeapon", Table({{1200, weapon(12, 300, 0x80, 0x02)},
                                    {1300, weapon(13, 900, 0x7F, 0x04)},
                                    {1400, weapon(14, 900, 0, 0xF9)}}));
  Load(u"ReinforceParamWeapon", Table({{301, RowBuilder().Size(0x58).At(28).F32(2.0f).F32(0.5f).F32(3.0f).F32(1.0f)}}));

  const struct {
    tl_int32 id;
    bool kind13, kind14;
    // Kinds 13 and 14 may reach 999; another kind or a missing row gives 1.
    tl_int32 maxCount;
    bool f256b7, f257b1, f257b2;
  } cases[] = {
      {1201, false, false, 1, true, true, false},
      {1300, true, false, 999, false, false, true},
      {1400, false, true, 999, false, false, false},
      {1500, false, false, 1, false, false, false},  // no row
  };
  for (const auto& c : cases) {
    WeaponParamRef w;
    w.Set(c.id);
    EXPECT_EQ(c.kind13, w.IsKind13()) << c.id;
    EXPECT_EQ(c.kind14, w.IsKind14()) << c.id;
    EXPECT_EQ(c.maxCount, w.GetMaxCount()) << c.id;
    EXPECT_EQ(c.f256b7, w.GetFlag256Bit7()) << c.id;
    EXPECT_EQ(c.f257b1, w.GetFlag257Bit1()) << c.id;
    EXPECT_EQ(c.f257b2, w.GetFlag257Bit2()) << c.id;
  }

  WeaponParamRef scaled;
  scaled.Set(1201);  // reinforcement row 301
  ASSERT_TRUE(scaled.reinforce.row);
  EXPECT_EQ(20.0f, scaled.GetScaledValue0());
  EXPECT_EQ(10.0f, scaled.GetScaledValue1());
  // The product has no exact float, so the expected value is formed in double and rounded once,
  // because EXPECT_EQ allows no difference.
  EXPECT_EQ(static_cast<float>(static_cast<double>(0.1f) * 3.0), scaled.GetScaledValue2());
  EXPECT_EQ(7.0f, scaled.GetScaledValue3());
  WeaponParamRef plain;
  plain.Set(1300);  // reinforcement type 900: no such row, the factor is 1.0
  EXPECT_FALSE(plain.reinforce.row);
  EXPECT_EQ(10.0f, plain.GetScaledValue0());
  EXPECT_EQ(0.1f, plain.GetScaledValue2());
  WeaponParamRef none;
  // A missing weapon row gives 0.0, unlike a missing reinforcement row, which leaves the value
  // unscaled.
  none.Set(1500);
  EXPECT_EQ(0.0f, none.GetScaledValue0());

  // A kind-12 row is a single item.
  WeaponParamRef twelve;
  twelve.Set(1200);
  EXPECT_EQ(1, twelve.GetMaxCount());
}

TEST_F(SoloTest, ProtectorScaledValuesUseTheUnsignedWords) {
  Load(u"EquipParamProtector",
       Table({{500, RowBuilder().Size(0xE2).At(192).U16(100).U16(65535).U16(3).U16(0).At(0xC8).S16(40)}}));
  Load(u"ReinforceParamProtector", Table({{43, RowBuilder().Size(0x30).At(28).F32(1.5f).F32(0.5f).F32(2.0f).F32(9.0f)}}));
  ProtectorParamRef p;
  p.Set(503);
  EXPECT_EQ(150.0f, p.GetScaledValue0());
  // 65535 * 0.5; a signed read would see -1 and give -0.5.
  EXPECT_EQ(32767.5f, p.GetScaledValue1());
  EXPECT_EQ(6.0f, p.GetScaledValue2());
  EXPECT_EQ(0.0f, p.GetScaledValue3());
  p.Set(600);
  EXPECT_EQ(0.0f, p.GetScaledValue0());
}

TEST_F(SoloTest, GoodsNeedingTheExtraUseCheck) {
  for (tl_int32 id = 95; id < 120; ++id) {
    GoodsParamRef g;
    // The id is written directly, without Set and with no goods table loaded, because the answer
    // depends on the id alone.
    g.id = id;
    const bool listed = (id >= 100 && id <= 103) || id == 109 || id == 111 || id == 113 || id == 114;
    EXPECT_EQ(listed, g.NeedsExtraUseCheck()) << id;
  }
}

TEST_F(SoloTest, ReferenceConstructorsLookTheirIdsUp) {
  // Every row below has its own first byte, 1 to 10, so a constructor that reads the wrong slot
  // cannot give the expected number.
  Load(u"Bullet", Table({{10, RowBuilder().U8(1)}}));
  Load(u"SpEffectParam", Table({{20, RowBuilder().U8(2)}}));
  Load(u"EquipParamGoods", Table({{30, RowBuilder().U8(3)}}));
  Load(u"EquipParamAccessory", Table({{40, RowBuilder().U8(4)}}));
  Load(u"Magic", Table({{50, RowBuilder().U8(5)}}));
  Load(u"AtkParam_Pc", Table({{60, RowBuilder().U8(6)}}));
  Load(u"BehaviorParam", Table({{70, RowBuilder().U8(7)}, {71, RowBuilder().U8(8)}, {90, RowBuilder().U8(9)}}));
  Load(u"BehaviorParam_PC", Table({{80, RowBuilder().U8(10)}}));

  EXPECT_EQ(1, BulletParamRef(10).row.U8(0, 0));
  EXPECT_EQ(2, SpEffectParamRef(20).row.U8(0, 0));
  EXPECT_EQ(3, GoodsParamRef(30).row.U8(0, 0));
  EXPECT_EQ(4, EquipParamAccessoryRef(40).row.U8(0, 0));
  EXPECT_EQ(5, MagicParamRef(50).row.U8(0, 0));
  const AtkParamRef atk(1, 60);
  EXPECT_EQ(1, atk.kind);
  EXPECT_EQ(6, atk.row.U8(0, 0));
  EXPECT_FALSE(AtkParamRef(0, 60).row);  // the NPC table has no such row
  const BehaviorParamRef pc(1, 80);
  EXPECT_EQ(10, pc.row.U8(0, 0));

  // Absent ids keep the id with no row; a negative bullet id is kept as it is.
  const BulletParamRef none(11);
  EXPECT_EQ(11, none.id);
  EXPECT_FALSE(none.row);
  const BulletParamRef negative(-3);
  EXPECT_EQ(-3, negative.id);
  EXPECT_FALSE(negative.row);

  // Starting from kind 1 shows that Init goes back to kind 0 and reads BehaviorParam.
  BehaviorParamRef b(1, 80);
  for (tl_int32 id : {70, 71, 90}) {
    b.Init(id);
    EXPECT_EQ(id, b.id);
    EXPECT_EQ(0, b.kind);
    EXPECT_TRUE(b.row) << id;
  }
  EXPECT_EQ(9, b.row.U8(0, 0));
  // 69, 72 and 91 fall before, between and after the rows 70, 71 and 90, and 80 exists only in the
  // PC table. Each follows a successful lookup or another miss, so the old row has to be cleared.
  for (tl_int32 id : {69, 72, 91, -1, 80}) {
    b.Init(id);
    EXPECT_EQ(id, b.id);
    EXPECT_FALSE(b.row) << id;
  }
}

TEST_F(SoloTest, OldNpcTablesPanicAndOldItemLotTablesFindNothing) {
  // The last argument is the table version. Version 2 loads, and the panic comes only when a row
  // is looked up; the next test passes with version 3.
  Load(u"NpcParam", Table({{1, RowBuilder().S32(1)}}, 2));
  NpcParamRef npc;
  EXPECT_EQ("NPCパラメータのバージョンが古いです.データを引きなおしてください", gwtest::PanicText([&] { npc.Set(1); }));
  for (std::uint16_t version : {1, 2}) {
    ParamResCap* t = Load(u"ItemLotParam", Table({{9, RowBuilder().S32(1)}}, version));
    ParamRowRef lot;
    SetItemLotParamRef(lot, 9);
    EXPECT_EQ(9, lot.id);
    EXPECT_EQ(version >= 2, static_cast<bool>(lot.row)) << version;
    // Without the release, the version 1 table would stay first in the slot and answer for version
    // 2 as well.
    ParamMan::GetInstance()->ReleaseParam(t);
  }
}

TEST_F(SoloTest, NewNpcTablesAndKindedReferencesFindTheirRows) {
  Load(u"NpcParam", Table({{1, RowBuilder().S32(11)}}, 3));
  Load(u"AtkParam_Npc", Table({{5, RowBuilder().S32(50)}}));
  Load(u"AtkParam_Pc", Table({{5, RowBuilder().S32(51)}}));
  Load(u"BehaviorParam_PC", Table({{6, RowBuilder().S32(61)}}));
  NpcParamRef npc;
  npc.Set(1);
  EXPECT_EQ(11, npc.row.S32(0, 0));
  AtkParamRef atk;
  // Row 5 is in both tables with different values, so the value tells which was read. A kind other
  // than 0 or 1 is stored but finds no row.
  const struct { tl_int32 kind, value; } atkCases[] = {{0, 50}, {1, 51}, {2, -1}, {-1, -1}};
  for (const auto& c : atkCases) {
    atk.Set(5, c.kind);
    EXPECT_EQ(c.kind, atk.kind);
    EXPECT_EQ(c.value, atk.row.S32(0, -1)) << c.kind;
  }
  KindedParamRowRef beh;
  GetBehaviorParamRow(beh, 6, 1);
  EXPECT_EQ(61, beh.row.S32(0, -1));
  // BehaviorParam is not loaded, so kind 0 finds nothing although the PC table holds row 6, and
  // the row found just before is dropped.
  GetBehaviorParamRow(beh, 6, 0);
  EXPECT_FALSE(beh.row);
}

TEST_F(SoloTest, FieldsPastTheImageReadTheirDefault) {
  Load(u"Magic", Table({{1, RowBuilder().U8(7)}}));
  MagicParamRef m;
  ASSERT_NE(nullptr, m.Set(1));
  EXPECT_EQ(7, m.row.U8(0, 0));
  // The row is one byte long, the last of the image beyond it are its name.
  EXPECT_EQ(-1, m.row.S32(0x1000, -1));
  EXPECT_FLOAT_EQ(1.0f, m.row.F32(0x1000, 1.0f));
  // The default passed here is true, because false could also be read from a clear bit.
  EXPECT_TRUE(m.row.Bit(0x1000, 3, true));
}

TEST_F(SoloTest, FaceParametersReadAndWriteInsideTheirArrays) {
  RowBuilder face;
  // Byte i holds i + 1, so a value tells its offset: A covers bytes 0 to 49 with 1 to 50, and B
  // covers bytes 50 to 99 with 51 to 100.
  for (int i = 0; i < 108; ++i) face.U8(static_cast<std::uint8_t>(i + 1));
  Load(u"FaceGenParam", Table({{3, face}}));
  FaceGenParamRef f;
  f.Set(3);
  EXPECT_EQ(1, f.GetA(0));
  EXPECT_EQ(50, f.GetA(49));
  EXPECT_EQ(0, f.GetA(50));
  EXPECT_EQ(51, f.GetB(0));
  EXPECT_EQ(100, f.GetB(49));
  EXPECT_EQ(0, f.GetB(-1));
  EXPECT_TRUE(SetFaceGenParamA(3, 49, 0xAA));
  EXPECT_TRUE(SetFaceGenParamB(3, 0, 0xBB));
  EXPECT_FALSE(SetFaceGenParamA(3, 50, 0xCC));  // would be B[0]
  EXPECT_FALSE(SetFaceGenParamB(3, 50, 0xCC));  // would be byte 100
  EXPECT_FALSE(SetFaceGenParamA(4, 0, 0xCC));   // no such row
  EXPECT_TRUE(SetFaceGenParamExtra(3, 0, 0xD0));
  // Position 6 is byte 107 and not 106, because byte 101 is passed over; position 0 is byte 100.
  EXPECT_TRUE(SetFaceGenParamExtra(3, 6, 0xD6));
  EXPECT_FALSE(SetFaceGenParamExtra(3, 7, 0xD7));
  // The setters take a row id and write into the loaded table itself, so a fresh lookup sees the
  // new bytes.
  f.Set(3);
  EXPECT_EQ(0xAA, f.GetA(49));
  EXPECT_EQ(0xBB, f.GetB(0));
  EXPECT_EQ(102, f.row.U8(101, 0));  // 101 is not one of the extra bytes
  EXPECT_EQ(0xD0, f.row.U8(100, 0));
  EXPECT_EQ(0xD6, f.row.U8(107, 0));
  f.Set(4);
  EXPECT_FALSE(f.row);
  EXPECT_EQ(0, f.GetA(0));
  EXPECT_EQ(0, f.GetB(0));
}

}  // namespace soloparammantest
