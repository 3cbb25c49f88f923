// The equipment screens' queries over item codes and parameter rows: bare equipment,
// the preview panel kinds, the colour codes of compared values and their two readings,
// the row queries, and whether a dialog's animation plays; the icon and row objects and
// the list's resolver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace {

using paramgen::RowBuilder;

// Builds a weapon row with the kind in byte 226 and, in byte 237, the value GetScaledByteValue
// reads. Fields not passed are written as 0, so a table line names only what its test looks at.
RowBuilder Weapon(std::uint8_t kind, std::uint8_t byte237 = 0, std::uint8_t flags256 = 0, std::uint8_t flags257 = 0,
                  std::uint16_t record = 0) {
  RowBuilder r;
  r.Size(264);
  r.At(226).U8(kind);
  r.At(237).U8(byte237);
  r.At(256).U8(flags256);
  r.At(257).U8(flags257);
  r.At(188).U16(record);
  r.At(214).S16(-1);
  return r;
}
RowBuilder Protector(std::uint8_t slot, std::uint16_t icon162 = 0, std::uint16_t icon164 = 0, std::uint16_t record = 0) {
  RowBuilder r;
  r.Size(228);
  r.At(162).U16(icon162);
  r.At(164).U16(icon164);
  r.At(170).U16(record);
  r.At(200).S16(-1);
  r.At(210).U8(slot);
  return r;
}

class EquipMenuDataTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    // Rows 4000 to 7000 each carry exactly one flag: 0x80 in byte 256, then 0x02, 0x01 and 0x04 in
    // byte 257. Id 8000 has no row and several tests use it as the missing weapon; a row added
    // there would break them.
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{1000, Weapon(3, 12)},
                                             {2000, Weapon(13)},
                                             {3000, Weapon(14)},
                                             {4000, Weapon(10, 30, 0x80)},
                                             {5000, Weapon(10, 100, 0, 0x02, 777)},
                                             {6000, Weapon(10, 0, 0, 0x01)},
                                             {7000, Weapon(3, 5, 0, 0x04)},
                                             {900000, Weapon(0)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamProtector",
                            solotest::Table({{21000, Protector(1, 501, 502, 44)},
                                             {902000, Protector(2)},
                                             {903000, Protector(7)}},
                                            3, "EQUIP_PARAM_PROTECTOR_ST")));
    RowBuilder quick, plain;
    // 0x40 is bit 6 alone and 0xBF is every bit but bit 6, so a query that reads another bit fails
    // on these rows.
    quick.Size(72).At(68).U8(0x40);
    plain.Size(72).At(68).U8(0xBF);
    ASSERT_NE(nullptr, Load(u"EquipParamGoods", solotest::Table({{200, quick}, {201, plain}}, 3, "EQUIP_PARAM_GOODS_ST")));
    RowBuilder two, unlimited;
    two.Size(40).At(24).S16(2);
    unlimited.Size(40).At(24).S16(-1);
    ASSERT_NE(nullptr, Load(u"Magic", solotest::Table({{3000, two}, {3100, unlimited}}, 3, "MAGIC_PARAM_ST")));
  }
};

TEST_F(EquipMenuDataTest, BareEquipmentIsTheBareHandOrTheDefaultProtectorOfTheRowsSlot) {
  struct Case {
    tl_int32 id, category;
    bool bare;
  };
  // A bare protector must match the default id exactly: 902000 with slot byte 2 does, 902003 does
  // not. -1 counts as a bare protector, but 905000, which has no row either, does not, so a
  // missing row alone is not enough.
  const Case cases[] = {
      {900000, kEquipCategoryWeapon, true},     {901000, kEquipCategoryWeapon, false},
      {902000, kEquipCategoryProtector, true},  {902003, kEquipCategoryProtector, false},  // reinforced form
      {905000, kEquipCategoryProtector, false}, {-1, kEquipCategoryProtector, true},       // no row
      {903000, kEquipCategoryProtector, false},                                           // slot byte 7
      {900000, kEquipCategoryGoods, false},     {900000, kEquipCategoryAccessory, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBareEquipment(c.id, c.category), c.bare) << c.id << " " << c.category;
}

TEST_F(EquipMenuDataTest, ThePreviewPanelKindFollowsTheCategoryAndTheWeaponKind) {
  struct Case {
    tl_int32 category, id, kind;
  };
  // Weapon kinds 13 and 14 get panel 4; the other weapons get 1, even 8000 without a row. The
  // accessory gets 3 although this fixture loads no accessory table, so its panel follows from the
  // category. Goods and the category code 0x30000000 get 0.
  const Case cases[] = {{kEquipCategoryWeapon, 3000, 4}, {kEquipCategoryWeapon, 2000, 4}, {kEquipCategoryWeapon, 1000, 1},
                        {kEquipCategoryWeapon, 8000, 1}, {kEquipCategoryProtector, 21000, 2},
                        {kEquipCategoryAccessory, 1, 3}, {kEquipCategoryGoods, 200, 0}, {0x30000000, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetSimpleDataKind(c.category, c.id), c.kind) << c.category << " " << c.id;
  // An entry counts as having a row only while it is in use.
  struct Ref {
    EquipCategoryRef ref;
    bool has;
  };
  // The first field is the in-use mark. Goods 200 is in use and has a row in the loaded goods
  // table, yet the answer is false, so a goods row does not count for this query.
  const Ref refs[] = {{{1, kEquipCategoryWeapon, 1000}, true},     {{0, kEquipCategoryWeapon, 1000}, false},
                      {{1, kEquipCategoryWeapon, 8000}, false},    {{1, kEquipCategoryProtector, 21000}, true},
                      {{1, kEquipCategoryGoods, 200}, false},      {{1, kEquipCategoryProtector, 905000}, false}};
  for (const Ref& r : refs) EXPECT_EQ(r.ref.HasParamRow(), r.has) << r.ref.category << " " << r.ref.itemId;
}

TEST(EquipStatColours, TheTwoComparisonsKeepTheirOrdersAndTheReadingsTakeEquippedFirst) {
  // The first two functions answer 66 when the second value is larger, CompareColourOfFloats when
  // the first is: (10, 12) gives 66 in one and 65 in the other. Exchanging them in a caller would
  // reverse the colours.
  EXPECT_EQ(CompareStatValues(10, 12), 66);
  EXPECT_EQ(CompareStatValues(12, 10), 65);
  EXPECT_EQ(CompareStatValues(7, 7), -1);
  EXPECT_EQ(CompareStatValuesFloat(1.0f, 1.5f), 66);
  EXPECT_EQ(CompareStatValuesFloat(1.5f, 1.0f), 65);
  // Ordered comparisons with NaN are false, so neither larger nor smaller holds and the result is
  // -1, the same as for equal values.
  const tl_float32 nan = std::numeric_limits<tl_float32>::quiet_NaN();
  EXPECT_EQ(CompareStatValuesFloat(nan, 1.0f), -1);
  EXPECT_EQ(CompareColourOfFloats(12.0f, 10.0f), 66);
  EXPECT_EQ(CompareColourOfFloats(10.0f, 12.0f), 65);
  EXPECT_EQ(CompareColourOfFloats(nan, nan), -1);
  // Attack: a larger candidate is better; weight: a smaller one.
  EXPECT_EQ(ColourWhenLargerIsBetter(100.0f, 120.0f), kStatColourBetter);
  EXPECT_EQ(ColourWhenLargerIsBetter(120.0f, 100.0f), kStatColourWorse);
  EXPECT_EQ(ColourWhenSmallerIsBetter(8.0f, 5.5f), kStatColourBetter);
  EXPECT_EQ(ColourWhenSmallerIsBetter(5.5f, 8.0f), kStatColourWorse);
  EXPECT_EQ(ColourWhenSmallerIsBetter(5.5f, 5.5f), kStatColourSame);
}

TEST_F(EquipMenuDataTest, TheRowQueriesReadTheirFieldsAndAnswerTheirFallbacksWithoutARow) {
  struct Scaled {
    tl_int32 id, value;
  };
  // Kind 10 scales the byte by 0.666 rounded up; other kinds give it as it is.
  for (const Scaled& s : {Scaled{4000, 20}, Scaled{5000, 67}, Scaled{6000, 0}, Scaled{1000, 12}, Scaled{8000, 0}}) {
    // Row 4000 gives 30 * 0.666 = 19.98, so 20; row 5000 gives 66.6, so 67. Cutting off the
    // fraction would give 19 and 66. Row 1000 is kind 3 and keeps its 12; 8000 has no row and
    // gives 0.
    WeaponParamRef w;
    w.Set(s.id);
    EXPECT_EQ(w.GetScaledByteValue(), s.value) << s.id;
  }
  struct Flags {
    tl_int32 id;
    bool any;
  };
  // Rows 4000 to 7000 hold a different flag each, so a flag left out of the query fails on its own
  // row; 1000 has none of them and 8000 has no row.
  for (const Flags& f : {Flags{4000, true}, Flags{5000, true}, Flags{6000, true}, Flags{7000, true}, Flags{1000, false},
                         Flags{8000, false}}) {
    WeaponParamRef w;
    w.Set(f.id);
    EXPECT_EQ(w.HasAnyFlagOfFour(), f.any) << f.id;
  }
  WeaponParamRef record, none;
  record.Set(5000);
  none.Set(8000);
  EXPECT_EQ(record.GetOnlineRecordValue(), 777);
  EXPECT_EQ(none.GetOnlineRecordValue(), 0);

  ProtectorParamRef p, missing;
  p.Set(21000);
  missing.Set(905000);
  EXPECT_EQ(p.GetIconId(true), 501);
  EXPECT_EQ(p.GetIconId(false), 502);
  // The fallbacks differ: without a row the icon is -1, but the record value is 0, which a row can
  // also hold.
  EXPECT_EQ(missing.GetIconId(true), -1);
  EXPECT_EQ(p.GetOnlineRecordValue(), 44);
  EXPECT_EQ(missing.GetOnlineRecordValue(), 0);

  EXPECT_TRUE(GoodsParamRef(200).TestFlagBit6());
  EXPECT_FALSE(GoodsParamRef(201).TestFlagBit6());
  EXPECT_FALSE(GoodsParamRef(999).TestFlagBit6());
  // The stored 2 becomes 6 units, three for each. The stored -1 is passed through rather than
  // tripled to -3, and a missing row gives -1 too, so a caller cannot tell those two apart by this
  // value.
  EXPECT_EQ(MagicParamRef(3000).GetSlotUnits(), 6);
  EXPECT_EQ(MagicParamRef(3100).GetSlotUnits(), -1);
  EXPECT_EQ(MagicParamRef(9999).GetSlotUnits(), -1);
}

TEST(EquipMenuAnimation, ADialogsAnimationPlaysOnlyWhileTheSystemSaysSo) {
  menudriver::MenuScriptDriver d;
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(menudriver::kStartMenuLayoutText);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(d.AddLayout(u"r00-00", layout.bytes));
  // A null system, an unknown dialog and an open dialog with nothing started all answer false, so
  // a caller can ask without checking for them first.
  EXPECT_FALSE(IsMenuDialogAnimationPlaying(nullptr, menudriver::kPlacementDialog, 0));
  EXPECT_FALSE(IsMenuDialogAnimationPlaying(&d.system, u"NoSuchDialog", 0));
  d.Open(menudriver::kPlacementDialog, menudriver::kPlacementDialog, u"");
  EXPECT_FALSE(IsMenuDialogAnimationPlaying(&d.system, menudriver::kPlacementDialog, 0));
  d.system.PlayDialogAnimation(menudriver::kPlacementDialog, u"R00_open_menutab", 1.0f, 0,
                               EzMenu::detail::EzMenuSystemImpl::SceneMode::kPlain);
  EXPECT_TRUE(IsMenuDialogAnimationPlaying(&d.system, menudriver::kPlacementDialog, 0));
  for (int i = 0; i < 30; ++i) d.Frame();
  EXPECT_FALSE(IsMenuDialogAnimationPlaying(&d.system, menudriver::kPlacementDialog, 0));
}

// The icon and row objects start with no code and take their properties; made by name.
TEST(EquipMenuObjects, TheIconAndRowStartWithoutACodeAndTakeTheirProperties) {
  ZarnMenuDlgObjEquipIcon icon;
  EXPECT_EQ(icon.m_equipCode, -2);
  EXPECT_EQ(icon.m_count, 0);
  EXPECT_EQ(std::u16string(icon.GetCategoryTextName()), u"text_wepCate");
  icon.SetProperty(5000, VaRerez::VaRerezValue(0x10000000 | 21000));
  icon.SetProperty(5012, VaRerez::VaRerezValue(12));
  icon.SetProperty(5020, VaRerez::VaRerezValue(1));
  EXPECT_EQ(icon.m_equipCode, 0x10000000 | 21000);
  EXPECT_EQ(icon.m_count, 12);
  EXPECT_EQ(std::u16string(icon.GetCategoryTextName()), u"text_wepCate_s");
  ZarnMenuDlgObjEquipListItem row;
  EXPECT_EQ(row.m_equipCode, -2);
  row.SetProperty(5000, VaRerez::VaRerezValue(1000));
  row.SetProperty(5006, VaRerez::VaRerezValue(3));
  // For the row, 5012 is not the count it is for the icon: m_value keeps the 3 that came through
  // 5006.
  row.SetProperty(5012, VaRerez::VaRerezValue(9));
  EXPECT_EQ(row.m_equipCode, 1000);
  EXPECT_EQ(row.m_value, 3);
  for (const tl_wchar* name : {u"ZarnMenuDlgObjEquipIcon", u"ZarnMenuDlgObjEquipListItem"}) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(c, nullptr);
    TLRF::TLObjectRef ref;
    c->CreateInstance(ref, nullptr);
    ASSERT_NE(ref.object, nullptr);
    EXPECT_EQ(ref.runtimeClass, c);
    c->DestroyInstance(ref, nullptr);
  }
}

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

TEST(EquipListResolver, ItsBufferGoesBackToTheAllocatorItNames) {
  constexpr tl_uint32 kBytes = 1u << 16;
  EngineHeap holder(kBytes, TLKR::TLHeapManager::AllocateHeapId());
  TLKR::TLHeapManager::RegisterHeapArea(&holder.allocator, holder.Buffer(), kBytes);
  {
    // The inner scope makes the destructor run while the heap can still be asked: the block count
    // must be 0 right after it.
    ZarnMenuDlgEquipListResolver resolver;
    ASSERT_NE(resolver.AllocateBuffer(&holder.allocator, 256), nullptr);
    // The owner is kept in the buffer itself, so a release knows where to return it without being
    // given the allocator.
    EXPECT_EQ(resolver.buffer->owner, &holder.allocator);
    EXPECT_EQ(holder.allocator.CountBlocksInUse(), 1u);
    // A second buffer replaces the first, which goes back.
    ASSERT_NE(resolver.AllocateBuffer(&holder.allocator, 64), nullptr);
    EXPECT_EQ(holder.allocator.CountBlocksInUse(), 1u);
  }
  EXPECT_EQ(holder.allocator.CountBlocksInUse(), 0u);
  // A buffer that names no owner is not the resolver's: it stays, the pointer goes.
  ZarnMenuDlgEquipListResolver::Buffer foreign;
  {
    ZarnMenuDlgEquipListResolver resolver;
    // foreign is a local variable that came from no heap; handing it to an allocator would be an
    // error, so ReleaseBuffer must only forget the pointer.
    resolver.buffer = &foreign;
    resolver.ReleaseBuffer();
    EXPECT_EQ(resolver.buffer, nullptr);
  }
  // No room: no buffer.
  ZarnMenuDlgEquipListResolver resolver;
  // Twice 65536 is 131072 bytes, more than the whole area, so the request cannot be met whatever
  // is free. A null allocator ends the same way, with a null result.
  EXPECT_EQ(resolver.AllocateBuffer(&holder.allocator, kBytes * 2), nullptr);
  EXPECT_EQ(resolver.AllocateBuffer(nullptr, 8), nullptr);
  // The area is taken out while holder still exists, since its memory goes away at the end of the
  // test.
  TLKR::TLHeapManager::UnregisterHeapArea(&holder.allocator);
}

}  // namespace
}  // namespace NS_ZARN
