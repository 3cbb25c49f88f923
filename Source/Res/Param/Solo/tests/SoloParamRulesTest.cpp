#include <gtest/gtest.h>

#include <map>

#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;
using namespace solotest;

namespace soloparamrulestest {

std::u16string Name(bool (*build)(tl_wchar*, tl_size)) {
  tl_wchar text[32] = u"stale";
  if (!build(text, 32)) return std::u16string(u"(false)") + text;
  return text;
}

// The sex code at 0xD1 is 0 for both, 1 for male and 2 for female; the model number sits at 0xA0
// and the category at 0xD0.
RowBuilder ProtectorRow(std::uint8_t category, std::uint8_t sex, std::uint16_t model) {
  return RowBuilder().Size(0xE2).At(0xA0).U16(model).At(0xD0).U8(category).At(0xD1).U8(sex);
}

TEST_F(SoloTest, ProtectorModelNamesFollowTheSexCode) {
  Load(u"EquipParamProtector", Table({{100, ProtectorRow(2, 2, 12)},
                                      {200, ProtectorRow(5, 0, 7)},
                                      {300, ProtectorRow(6, 1, 345)},
                                      {400, ProtectorRow(3, 2, 9)},
                                      {500, ProtectorRow(1, 1, 9)}}));
  // The result tells whether a sex letter was written. Row 100 is refused to a male and gets
  // BD_0012 with false, while row 200 fits both and gets the letter A. When l and m are both set,
  // the suffix is _M.
  const struct {
    tl_int32 id;
    bool male, l, m;
    const char16_t* name;
    bool marked;
  } cases[] = {
      {100, true, false, false, u"BD_0012", false},  // female only, asked for a male
      {200, true, true, false, u"HD_A_0007_L", true}, {300, true, true, true, u"LG_M_0345_M", true},
      {300, false, false, false, u"LG_0345", false},  {400, false, false, false, u"FC_F_0009", true},
      {500, false, false, true, u"AM_0009_M", false},
  };
  for (const auto& c : cases) {
    ProtectorParamRef ref;
    ref.Set(c.id);
    tl_wchar text[32] = u"stale";
    EXPECT_EQ(c.marked, BuildProtectorModelName(text, 32, ref.row, c.male, c.l, c.m)) << c.id;
    EXPECT_EQ(std::u16string(c.name), std::u16string(text)) << c.id;
  }
  tl_wchar text[32] = u"stale";
  // A null row returns false and leaves the buffer untouched, so the old text survives.
  EXPECT_FALSE(BuildProtectorModelName(text, 32, SoloRow(), true, false, false));
  EXPECT_EQ(std::u16string(u"stale"), std::u16string(text));
  // A short buffer is cut, never overrun.
  ProtectorParamRef ref;
  ref.Set(300);
  // Five units hold four characters and the terminator, so LG_M_0345_L is cut to LG_M.
  tl_wchar small[5];
  BuildProtectorModelName(small, 5, ref.row, true, true, false);
  EXPECT_EQ(std::u16string(u"LG_M"), std::u16string(small));
}

TEST_F(SoloTest, WeaponModelNamesAndCategoryCodes) {
  RowBuilder sexed = WeaponRow(1, 0, {});
  // The 1 at 0xE1 makes the name follow the requested sex, which gives F below; the other row is
  // not given one and gets A.
  sexed.At(0xB8).U16(123).At(0xE0).U8(7).At(0xE1).U8(1).At(0xE2).U8(2);
  RowBuilder plain = WeaponRow(1, 0, {}, 0, 4);
  // 40000 needs five digits: the number is padded to at least four, never cut to four.
  plain.At(0xB8).U16(40000).At(0xE0).U8(7).At(0xE2).U8(3);
  Load(u"EquipParamWeapon", Table({{100, sexed}, {200, plain}}));
  WeaponParamRef a, b, none;
  a.Set(100);
  b.Set(205);
  tl_wchar text[32];
  EXPECT_TRUE(BuildWeaponModelName(text, 32, a.row, false, true));
  EXPECT_EQ(std::u16string(u"WP_F_0123_L"), std::u16string(text));
  EXPECT_TRUE(BuildWeaponModelName(text, 32, b.row, true, false));
  EXPECT_EQ(std::u16string(u"WP_A_40000"), std::u16string(text));
  // Both rows hold 7 at 0xE0 yet give 9 and 4, so the code does not rest on that byte alone. A
  // reference without a row gives 5.
  EXPECT_EQ(9, GetWeaponCategoryCode(a));
  EXPECT_EQ(4, GetWeaponCategoryCode(b));
  EXPECT_EQ(5, GetWeaponCategoryCode(none));
  EXPECT_FALSE(GetWeaponFlag(a));
  EXPECT_TRUE(GetWeaponFlag(b));
}

TEST_F(SoloTest, ProtectorRulesAnswerTheirDefaultsWithoutARow) {
  auto row = [](std::uint8_t slotKind, std::uint8_t sex, int steps) {
    RowBuilder r = ProtectorRow(0, sex, 1);
    r.At(0x08).S32(77).At(0x18).S32(0x1234).At(0xD2).U8(slotKind);
    // These are level entries 1 to 15; 0 opens a level and -1 closes it, so steps is the number of
    // upgrades.
    for (int k = 0; k < 15; ++k) r.At(0x40 + 4 * k).S32(k < steps ? 0 : -1);
    return r;
  };
  Load(u"EquipParamProtector", Table({{1000, row(2, 1, 10)}, {2000, row(3, 2, 5)}, {3000, row(4, 0, 4)}}));
  // The level value stays at -1 until a level set by the number of upgrades: 6 of 10, 3 of 5, and
  // 0 when there are 4. Without a row, as for 4000, slot and value are -1 but either sex may wear
  // it.
  const struct {
    tl_int32 id, slot;
    bool male, female;
    tl_int32 levelValue;
  } cases[] = {
      {1005, 14, true, false, -1}, {1006, 14, true, false, 77}, {2002, 15, false, true, -1},
      {2003, 15, false, true, 77}, {3000, -1, true, true, 77},  {4000, -1, true, true, -1},
  };
  for (const auto& c : cases) {
    ProtectorParamRef ref;
    ref.Set(c.id);
    EXPECT_EQ(c.slot, GetProtectorEquipSlot(ref)) << c.id;
    EXPECT_EQ(c.male, IsProtectorWearableBySex(ref, true)) << c.id;
    EXPECT_EQ(c.female, IsProtectorWearableBySex(ref, false)) << c.id;
    EXPECT_EQ(c.levelValue, GetProtectorLevelValue(ref)) << c.id;
  }
  EXPECT_EQ(0x1234, GetProtectorFlagWord(2001));
  EXPECT_EQ(0, GetProtectorFlagWord(5000));
  EXPECT_EQ(13, GetEquipSlotOfProtectorKind(1));
  EXPECT_EQ(-1, GetEquipSlotOfProtectorKind(4));
}

TEST_F(SoloTest, BareBodiesAreFourProtectors) {
  // Kinds 0 to 3 map to 900000 + 1000 * kind; 4 and -1 fall back to 900000.
  const struct { tl_int32 kind, id; } cases[] = {{0, 900000}, {1, 901000}, {3, 903000}, {4, 900000}, {-1, 900000}};
  for (const auto& c : cases) EXPECT_EQ(c.id, GetBareBodyProtectorId(c.kind));
  ProtectorParamRef ref;
  for (tl_int32 id : {900000, 901000, 902000, 903000}) {
    // This test has loaded no table yet, so the answer rests on the id. 900001 is level 1 of a
    // bare body and does not count.
    ref.Set(id);
    EXPECT_TRUE(IsBareBodyProtector(ref)) << id;
  }
  for (tl_int32 id : {904000, 900001, 899000}) {
    ref.Set(id);
    EXPECT_FALSE(IsBareBodyProtector(ref)) << id;
  }
  Load(u"EquipParamProtector", Table({{902000, ProtectorRow(6, 0, 1)}}));
  tl_wchar text[32];
  EXPECT_TRUE(BuildBareBodyModelName(text, 32, 2, true, false, false));
  EXPECT_EQ(std::u16string(u"LG_A_0001"), std::u16string(text));
}

TEST_F(SoloTest, EquipmentTextsUseFullOrBaseIds) {
  auto bank = [](std::vector<paramgen::MsgEntry> e) {
    paramgen::MsgBankFile f;
    f.entries = e;
    return paramgen::WriteMsgBank(f);
  };
  // Names are keyed by the full id 1234 and captions by the base id 1200, so using the wrong kind
  // of id would miss the text.
  const Bytes names = bank({{1234, true, "full"}});
  const Bytes captions = bank({{1200, true, "base"}});
  MsgMan& msg = *MsgMan::GetInstance();
  ASSERT_TRUE(msg.SetBank(11, names.data(), static_cast<tl_uint32>(names.size()), u"w"));
  ASSERT_TRUE(msg.SetBank(25, captions.data(), static_cast<tl_uint32>(captions.size()), u"wc"));
  WeaponParamRef w;
  w.Set(1234);
  EXPECT_TRUE(GetWeaponNameText(w).Equals(u"full"));
  EXPECT_TRUE(GetWeaponCaptionText(w).Equals(u"base"));
  EXPECT_TRUE(GetWeaponInfoText(w).Equals(u"?WeaponInfo?"));
  ProtectorParamRef p;
  p.Set(1234);
  EXPECT_TRUE(GetProtectorNameText(p).Equals(u"?ProtectorName?"));
  // Without the manager, even the name found above turns into a placeholder. The test began with a
  // live manager, so it is created again afterwards.
  MsgMan::Shutdown();
  EXPECT_TRUE(GetWeaponNameText(w).Equals(u"?WeaponName?"));
  ASSERT_TRUE(MsgMan::Create());
}

// Event flags kept as one bit per id.
struct FlagStandIn : SoloEventFlags {
  std::map<tl_int32, bool> bits;
  bool tracking = false;
  std::vector<std::vector<tl_int32>> reports;
  int slotToken = 0;
  tl_uint32 GetEventFlagBits(tl_int32 flag, tl_int32 width) override {
    tl_uint32 v = 0;
    // The first flag is the most significant bit, matching SetEventFlagBits. Indexing the map
    // inserts an entry even on a read, so the later check for empty bits also proves that nothing
    // was read.
    for (tl_int32 i = 0; i < width; ++i) v = v << 1 | (bits[flag + i] ? 1 : 0);
    return v;
  }
  void SetEventFlagBits(tl_int32 flag, tl_int32 width, tl_uint32 value) override {
    // With width 16 and value 10, flag + 12 takes bit 3 and flag + 14 takes bit 1; both are set.
    for (tl_int32 i = 0; i < width; ++i) bits[flag + i] = (value >> (width - 1 - i)) & 1;
  }
  bool IsTrackingChanges() override { return tracking; }
  void* GetFlagSlot(tl_int32) override { return &slotToken; }
  void ReportChangedBlock(tl_int32 flagInBlock, tl_int32 count, void* slot) override {
    reports.push_back({flagInBlock, count, slot == &slotToken ? 1 : 0});
  }
};

TEST_F(SoloTest, AreaCountersStopAtTheirLimits) {
  RowBuilder area;
  area.At(0x08).S32(11000);
  // Levels 0 to 9 get the thresholds 10, 20 and so on, except level 2, where 0xFFFF means it is
  // never reached.
  for (int k = 0; k < 10; ++k) area.At(0x0C + 2 * k).U16(k == 2 ? 0xFFFF : static_cast<std::uint16_t>(10 * (k + 1)));
  Load(u"GameAreaParam", Table({{1000800, area}}));
  ParamRowRef ref;
  SoloSetRowRef(ref, kSoloGameAreaParam, 1000800);
  FlagStandIn flags;
  AddAreaCount(ref, flags, 9);
  EXPECT_FALSE(IsAreaLevelReached(ref, flags));  // level 0 needs 10
  AddAreaCount(ref, flags, 1);
  EXPECT_EQ(10, GetAreaCount(ref, flags));
  EXPECT_TRUE(IsAreaLevelReached(ref, flags));
  EXPECT_TRUE(flags.bits[11012]);  // 10 = ...1010, most significant bit first
  EXPECT_FALSE(flags.bits[11015]);
  // The total stops at 65000 instead of wrapping in its 16 flags.
  AddAreaCount(ref, flags, 70000);
  EXPECT_EQ(65000, GetAreaCount(ref, flags));
  RaiseAreaLevel(ref, flags);
  RaiseAreaLevel(ref, flags);
  EXPECT_EQ(2, GetAreaLevel(ref, flags));
  EXPECT_FALSE(IsAreaLevelReached(ref, flags));  // level 2's threshold is never
  EXPECT_TRUE(flags.reports.empty());
  flags.tracking = true;
  // Twelve raises from level 2 stop at 10, one past the last threshold, so nothing can be reached
  // there. Each raise sends a report, even once the level no longer changes.
  for (int i = 0; i < 12; ++i) RaiseAreaLevel(ref, flags);
  EXPECT_EQ(10, GetAreaLevel(ref, flags));
  EXPECT_FALSE(IsAreaLevelReached(ref, flags));
  ASSERT_EQ(12u, flags.reports.size());
  EXPECT_EQ((std::vector<tl_int32>{0, 16, 1}), flags.reports[0]);
  // No row: nothing is read or written.
  ParamRowRef none;
  FlagStandIn untouched;
  AddAreaCount(none, untouched, 5);
  RaiseAreaLevel(none, untouched);
  EXPECT_TRUE(untouched.bits.empty());
  EXPECT_EQ(0, GetAreaCount(none, untouched));
}

TEST_F(SoloTest, CharactersMapToTheirAreaRows) {
  // The last two digits and the millions do not count: 141399 and 1141300 answer as 141300 does. A
  // negative id gives -1, and no table has to be loaded.
  const struct {
    tl_int32 chr, area;
  } cases[] = {
      {100000, 1000800}, {100100, -1},      {101000, 1010700}, {101100, 1010750}, {101200, 1010800},  {101300, -1},
      {110000, 1100160}, {111000, -1},      {120000, 1200801}, {120100, 1200800}, {121000, -1},       {121100, 1210820},
      {121200, 1210840}, {130000, 1300800}, {131000, 1310800}, {131100, -1},      {140000, 1400800},  {141000, 1410600},
      {141100, 1410400}, {141200, 1410700}, {141300, 1410800}, {150000, 1500800}, {151000, 1510801},  {160000, 1600800},
      {170000, 1700800}, {171000, -1},      {180000, 1800800}, {181000, 1810800}, {181100, -1},       {100200, -1},
      {102000, -1},      {90000, -1},       {190000, -1},      {101400, -1},      {1141300, 1410800}, {141399, 1410800},
      {-141300, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.area, GetAreaRowIdOfChr(c.chr)) << c.chr;
}

TEST_F(SoloTest, TheFixedIndexTable) {
  // Inputs 1 to 12 hit each index from 0 to 11 exactly once; 0 and 13 lie outside and give -1.
  const tl_int32 expected[14] = {-1, 0, 8, 1, 2, 3, 7, 4, 6, 9, 5, 10, 11, -1};
  for (tl_int32 n = 0; n <= 13; ++n) EXPECT_EQ(expected[n], GetFixedIndex(n)) << n;
}

TEST_F(SoloTest, GoodsCollectionsCompleteWhenEveryPlaceIsSet) {
  auto goods = [](std::int16_t key) { return RowBuilder().Size(0x34).At(0x32).S16(key); };
  Load(u"EquipParamGoods", Table({{10, goods(1)}, {11, goods(-1)}, {12, goods(1)}, {13, goods(2)}}));
  // Keyed rows take bits in table order: 10 is bit 0, 12 is bit 1 and 13 is bit 2, while 11 with
  // key -1 takes none. A call sets the row's bit and returns its key once the rows of that key are
  // complete, otherwise -1.
  GoodsCollectionBits set;
  GoodsParamRef ref;
  ref.Set(10);
  EXPECT_EQ(-1, UpdateGoodsCollection(ref, set));  // 12 is still missing
  EXPECT_EQ(1, set.bits[0]);
  ref.Set(12);
  EXPECT_EQ(1, UpdateGoodsCollection(ref, set));
  ref.Set(13);
  EXPECT_EQ(2, UpdateGoodsCollection(ref, set));
  ref.Set(11);
  EXPECT_EQ(-1, UpdateGoodsCollection(ref, set));
  EXPECT_EQ(7, set.bits[0]);
}

// Records what ApplyCharaInit receives; bytes stays empty until it is called, which is how the
// test sees that a missing row makes no call.
struct PlayerStandIn : NewPlayerData {
  tl_int32 value = 0;
  std::vector<tl_uint8> bytes;
  tl_uint8 low = 0;
  void ApplyCharaInit(tl_int32 v, const tl_uint8 (&b)[10], tl_uint8 l) override {
    value = v;
    bytes.assign(b, b + 10);
    low = l;
  }
};

TEST_F(SoloTest, CharacterCreationRows) {
  auto cls = [](std::int32_t a, std::int32_t b, std::uint8_t c) {
    RowBuilder r;
    r.Size(0xE6).At(0x40).S32(a).At(0x7C).S32(b).At(0xCC).U8(c);
    // The order matters: the ten bytes from 0xC2 overwrite the upper half of the word at 0xC0. F9
    // FF FF FF becomes F9 FF 30 31, read little-endian as 0x3130FFF9.
    r.At(0xC0).S32(-7).At(0xC2).Raw("0123456789", 10).At(0xE5).U8(0xAB);
    return r;
  };
  Load(u"CharaInitParam", Table({{2400, cls(1, 0, 0)},
                                 {2401, cls(0, 5, 1)},
                                 {2402, cls(0, 5, 0)},
                                 {2403, cls(2, 0, 0)},
                                 {2405, cls(1, 0, 0)}}));
  EXPECT_EQ(4, GetInitialClassCount());  // 2400, 2401 and 2403; 2404 is missing
  EXPECT_STREQ("r2401", GetCharaInitRowName(2401));
  EXPECT_EQ(nullptr, GetCharaInitRowName(2404));
  CharaInitParamRef ref;
  ref.Set(2403);
  PlayerStandIn player;
  EXPECT_TRUE(ApplyCharaInitToNewPlayer(ref, player));
  EXPECT_EQ(0x3130FFF9, player.value);  // the word at 0xC0 shares two bytes with the ten
  EXPECT_EQ(std::string("0123456789"), std::string(player.bytes.begin(), player.bytes.end()));
  // Just the low four bits of 0xAB are passed on.
  EXPECT_EQ(0x0B, player.low);
  ref.Set(2404);
  PlayerStandIn untouched;
  EXPECT_FALSE(ApplyCharaInitToNewPlayer(ref, untouched));
  EXPECT_TRUE(untouched.bytes.empty());
  const struct {
    tl_int32 got, want;
  } ids[] = {{GetCharaInitBaseId(3), 2003},        {GetCharaInitSecondId(3), 2103},
             {GetCharaInitThirdId(3, true), 2303}, {GetCharaInitThirdId(3, false), 2313},
             {GetCharaInitClassId(99), 2499},      {GetCharaInitClassId(100), -1},
             {GetCharaInitLastId(3), 3003}};
  for (const auto& c : ids) EXPECT_EQ(c.want, c.got);
}

TEST_F(SoloTest, SpEffectStateKinds) {
  auto row = [](std::uint8_t kind) { return RowBuilder().Size(0x160).At(0x156).U8(kind); };
  Load(u"SpEffectParam", Table({{1, row(38)}, {2, row(39)}, {3, row(176)}, {4, row(177)}, {5, row(40)}}));
  SpEffectParamRef ref;
  // Kinds 38, 39, 176 and 177 count and the neighbouring 40 does not; id 6 has no row and answers
  // false.
  for (tl_int32 id : {1, 2, 3, 4, 5, 6}) {
    ref.Set(id);
    EXPECT_EQ(id <= 4, IsSpEffectStateKind(ref)) << id;
  }
}

}  // namespace soloparamrulestest
