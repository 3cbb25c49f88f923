// The ring and goods panel and the spell panel beside the equipment lists, and the list
// page's ring, goods and spell rows: the texts of the item each resolves (from the
// inventory or a given item), the spell's type, slot length, requirements and uses over
// the player's divisor, the row's price shown or hidden, and nothing written for an
// entry that does not resolve.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipDataList.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN {
namespace itempanelstest {

using paramgen::RowBuilder;

// Drives the item and spell dialogs through numbered properties, as a menu script would, and reads
// back the texts and visibility of their objects. The fixture loads small parameter tables and
// message banks, shares one layout between the dialogs and registers a local player whose
// inventory and divisor the tests change. In the panels, property 5003 gives an inventory entry,
// while 5001 and 5000 give a category and an item id that take its place until the category is -1
// again. Several checks rely on texts left by an earlier step, so the order of steps within a test
// matters.
constexpr tl_int32 kRing = 120;
// Has neither a parameter row nor a message entry, so it brings out the panel's fallback texts and
// the list row's empty ones.
constexpr tl_int32 kRingWithoutRow = 121;
constexpr tl_int32 kHerb = 250;
constexpr tl_int32 kScroll = 260;       // names spell 3000
constexpr tl_int32 kChantScroll = 261;  // names spell 3100 (unlimited)
constexpr tl_int32 kLostScroll = 262;   // names spell 3999 (no row)
constexpr tl_int32 kSpell = 3000;
constexpr tl_int32 kChant = 3100;

// Builds a spell row with distinct values, 2 at offset 29, 14 at 30 and 8 at 31, so that swapped
// slot, magic and faith texts would be noticed. The 16-bit count at 24 is -1 for unlimited uses.
RowBuilder SpellRow(std::int16_t uses, std::uint8_t type) {
  RowBuilder r;
  r.Size(48).At(24).S16(uses).At(29).U8(2).At(30).U8(14).At(31).U8(8).At(34).U8(type);
  return r;
}

// Builds the goods row that leads from a scroll to its spell: the 32-bit id at offset 40 is what
// the spell dialogs look up in the Magic table.
RowBuilder ScrollRow(std::int32_t spell) {
  RowBuilder r;
  r.Size(72).At(40).S32(spell).At(58).U8(5);
  return r;
}

// Packs the entries into a bank and hands it to MsgMan, which must have been created before. The
// return type has to be void, because ASSERT_TRUE leaves the function with a plain return.
void AddBank(tl_int32 number, const std::vector<paramgen::MsgEntry>& entries) {
  paramgen::MsgBankFile bank;
  bank.entries = entries;
  const paramgen::Bytes b = paramgen::WriteMsgBank(bank);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"bank"));
}

class ItemPanelsTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    RowBuilder ring;
    ring.Size(64);
    ASSERT_NE(nullptr, Load(u"EquipParamAccessory", solotest::Table({{kRing, ring}}, 3, "EQUIP_PARAM_ACCESSORY_ST")));
    RowBuilder herb;
    herb.Size(72).At(58).U8(0);
    // The lost scroll names spell 3999, which the Magic table does not hold, so its lookup gets as
    // far as the spell id and then finds no row.
    ASSERT_NE(nullptr, Load(u"EquipParamGoods",
                            solotest::Table({{kHerb, herb},
                                             {kScroll, ScrollRow(kSpell)},
                                             {kChantScroll, ScrollRow(kChant)},
                                             {kLostScroll, ScrollRow(3999)}},
                                            3, "EQUIP_PARAM_GOODS_ST")));
    ASSERT_NE(nullptr, Load(u"Magic", solotest::Table({{kSpell, SpellRow(5, 0)}, {kChant, SpellRow(-1, 2)}}, 3,
                                                      "MAGIC_PARAM_ST")));
    // Must come before the first AddBank, which works on this instance. The scrolls get no goods
    // name below, so a dialog that shows Spark has taken it from the spell's bank.
    ASSERT_TRUE(MsgMan::Create());
    AddBank(MsgGetKindBanks(kMsgAccessoryName)->baseBank, {{kRing, true, "Ring of Ash"}});
    AddBank(MsgGetKindBanks(kMsgAccessoryCaption)->baseBank, {{kRing, true, "Warm to the touch."}});
    AddBank(MsgGetKindBanks(kMsgGoodsName)->baseBank, {{kHerb, true, "Moss"}});
    AddBank(MsgGetKindBanks(kMsgGoodsCaption)->baseBank, {{kHerb, true, "Cures poison."}});
    AddBank(MsgGetKindBanks(kMsgMagicName)->baseBank, {{kSpell, true, "Spark"}, {kChant, true, "Hymn"}});
    AddBank(MsgGetKindBanks(kMsgMagicCaption)->baseBank, {{kSpell, true, "A small light."}});
    // Text 1000 stands in for an unlimited count; 103010 and 103011 are the type texts of spell
    // types 0 and 2. Type 1 asks for 103012, which has no entry here.
    AddBank(MsgGetKindBanks(kMsgMenuCommon)->baseBank,
            {{1000, true, "Unlimited"}, {103010, true, "Sorcery"}, {103011, true, "Miracle"}});
    // One dialog carries the objects of both panels and both list rows; each test opens it under
    // its own instance names and classes. A text that a test reads needs its object listed here.
    const std::string text =
        "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
        "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
        "control st Static\n"
        "dialog panel n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object text_param_name txt st\nobject text_param_caption txt st\nobject text_param_magic_attribute txt st\n"
        "object text_param_slot txt st\nobject text_param_proper_magic txt st\nobject text_param_proper_faith txt st\n"
        "object text_param_magic_times txt st\nobject text_param_price txt st\nobject icon_price n st\n";
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    // With a divisor of 3 the shown uses equal the row's count: 3 x 5 / 3 = 5.
    SetDivisor(3);
  }
  // Goes backwards through the set-up. The registered pointer leads to a fixture member, so it has
  // to be taken back before the fixture is destroyed.
  void TearDown() override {
    RegisterLocalPlayerGameData(nullptr);
    MsgMan::Shutdown();
    SoloTest::TearDown();
  }
  // The divisor sits in the last four bytes of the display record. Copying it bytewise works
  // whatever the alignment of that position.
  void SetDivisor(tl_int32 divisor) {
    std::memcpy(player.displayRecord + PlayerGameData::kDisplayRecordSize - 4, &divisor, 4);
  }
  std::u16string Text(const char16_t* dialog, const char16_t* object) const { return d.Text(dialog, object); }
  // Gives false for a dialog or object that is not found as well as for a hidden one, so the price
  // test first sees icon_price shown before it expects it gone.
  bool Shown(const char16_t* dialog, const char16_t* object) {
    EzMenu::EzMenuDialog* found = d.system.FindDialog(dialog);
    EzMenu::EzMenuDlgObj* o = found ? found->FindDlgObj(object) : nullptr;
    return o && o->IsVisible();
  }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
};

TEST_F(ItemPanelsTest, TheRingAndGoodsPanelShowsTheItemItResolvesAndNothingElse) {
  d.Open(u"Ins_data_simple_item", u"panel", u"ZarnMenuDlgEquipListSimItem");
  auto* panel = d.Find<ZarnMenuDlgEquipListSimItem>(u"Ins_data_simple_item");
  ASSERT_NE(panel, nullptr);
  const tl_int32 ring = player.equipGameData.AddItem(kEquipCategoryAccessory, kRing, 1, false, true);
  // From the inventory entry.
  d.SendProperty(u"Ins_data_simple_item", 5003, ring);
  EXPECT_EQ(panel->m_shownCategory, kEquipCategoryAccessory);
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_name"), u"Ring of Ash");
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_caption"), u"Warm to the touch.");
  // A given goods item.
  d.SendProperty(u"Ins_data_simple_item", 5001, kEquipCategoryGoods);
  // The id counts only together with the category sent before it. The inventory entry stays stored
  // behind the pair and is used again further down.
  d.SendProperty(u"Ins_data_simple_item", 5000, kHerb);
  EXPECT_EQ(panel->m_shownItemId, kHerb);
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_name"), u"Moss");
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_caption"), u"Cures poison.");
  // A ring without texts shows the fallbacks.
  d.SendProperty(u"Ins_data_simple_item", 5001, kEquipCategoryAccessory);
  d.SendProperty(u"Ins_data_simple_item", 5000, kRingWithoutRow);
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_name"), u"?AccessoryName?");
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_caption"), u"?AccessoryCaption?");
  // A weapon shows nothing; without a category the inventory entry counts again; an
  // index outside the inventory shows nothing.
  d.SendProperty(u"Ins_data_simple_item", 5001, kEquipCategoryWeapon);
  // -1 says that nothing resolved. The texts are not cleared then, so the name is still the
  // fallback written for ring 121.
  EXPECT_EQ(panel->m_shownItemId, -1);
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_name"), u"?AccessoryName?");
  d.SendProperty(u"Ins_data_simple_item", 5001, -1);
  // Id 121 was the last one given, but without a category it no longer counts, and the stored
  // entry brings back ring 120.
  EXPECT_EQ(panel->m_shownItemId, kRing);
  d.SendProperty(u"Ins_data_simple_item", 5003, 1999);
  EXPECT_EQ(panel->m_shownItemId, -1);
  EXPECT_EQ(Text(u"Ins_data_simple_item", u"text_param_name"), u"Ring of Ash");
}

TEST_F(ItemPanelsTest, TheSpellPanelShowsTheSpellItsGoodsNameWithUsesOverTheDivisor) {
  d.Open(u"Ins_data_simple_magic", u"panel", u"ZarnMenuDlgEquipListSimMagic");
  auto* panel = d.Find<ZarnMenuDlgEquipListSimMagic>(u"Ins_data_simple_magic");
  ASSERT_NE(panel, nullptr);
  const tl_int32 scroll = player.equipGameData.AddItem(kEquipCategoryGoods, kScroll, 1, false, true);
  // The lookup takes two steps: the entry gives goods 260, whose row names spell 3000, and the
  // texts checked below come from that spell's row and messages.
  d.SendProperty(u"Ins_data_simple_magic", 5003, scroll);
  EXPECT_EQ(panel->m_shownSpell, kSpell);
  struct Expect {
    const char16_t* object;
    const char16_t* text;
  };
  for (const Expect& e : {Expect{u"text_param_name", u"Spark"}, Expect{u"text_param_magic_attribute", u"Sorcery"},
                          Expect{u"text_param_slot", u"2"}, Expect{u"text_param_proper_magic", u"14"},
                          Expect{u"text_param_proper_faith", u"8"}, Expect{u"text_param_magic_times", u"5"},
                          Expect{u"text_param_caption", u"A small light."}}) {
    // The object name is a char16_t string, which a narrow stream does not print as text, so a
    // failure shows its address.
    EXPECT_EQ(Text(u"Ins_data_simple_magic", e.object), e.text) << static_cast<const void*>(e.object);
  }
  // A cheaper divisor shows more uses (3 x 5 / 2, truncated); none known shows none.
  SetDivisor(2);
  // The same entry is sent again and must still refresh the panel, since only the player's record
  // has changed.
  d.SendProperty(u"Ins_data_simple_magic", 5003, scroll);
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_times"), u"7");
  SetDivisor(0);
  d.SendProperty(u"Ins_data_simple_magic", 5003, scroll);
  // The uses text is emptied, not left at the 7 of the step before.
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_times"), u"");
  SetDivisor(3);
  // An unlimited miracle, given as an item.
  d.SendProperty(u"Ins_data_simple_magic", 5001, kEquipCategoryGoods);
  // The goods row leads to spell 3100, whose count of -1 is shown as message 1000 and whose type 2
  // selects text 103011.
  d.SendProperty(u"Ins_data_simple_magic", 5000, kChantScroll);
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_attribute"), u"Miracle");
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_times"), u"Unlimited");
  // A spell without a row: -1 uses, the type text left as it was.
  d.SendProperty(u"Ins_data_simple_magic", 5000, kLostScroll);
  // The id named by the goods row is kept even though it has no Magic row. The -1 below is
  // therefore printed as a number, whereas a -1 read from a row becomes Unlimited.
  EXPECT_EQ(panel->m_shownSpell, 3999);
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_times"), u"-1");
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_attribute"), u"Miracle");
  // Without a category the inventory entry counts again; nothing to resolve: nothing
  // written.
  d.SendProperty(u"Ins_data_simple_magic", 5001, -1);
  EXPECT_EQ(panel->m_shownSpell, kSpell);
  d.SendProperty(u"Ins_data_simple_magic", 5003, -1);
  EXPECT_EQ(panel->m_shownSpell, -1);
  // This 5 was written when the entry resolved to spell 3000 again, at divisor 3; the entry of -1
  // wrote nothing over it.
  EXPECT_EQ(Text(u"Ins_data_simple_magic", u"text_param_magic_times"), u"5");
}

TEST_F(ItemPanelsTest, TheRingGoodsAndSpellRowsShowTheirDetailsAndThePriceWhenThereIsOne) {
  d.Open(u"Ins_list_item0", u"panel", u"ZarnMenuDlgEquipItemList");
  d.Open(u"Ins_list_magic0", u"panel", u"ZarnMenuDlgEquipMagicList");
  const tl_int32 ring = player.equipGameData.AddItem(kEquipCategoryAccessory, kRing, 1, false, true);
  d.SendProperty(u"Ins_list_item0", 5003, ring);
  d.SendProperty(u"Ins_list_item0", 2451, 300);
  // 1007 closes each group of properties: the row's objects are checked only after it, when item
  // and price are both in place.
  d.SendProperty(u"Ins_list_item0", 1007, 0);
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_name"), u"Ring of Ash");
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_caption"), u"Warm to the touch.");
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_price"), u"300");
  EXPECT_TRUE(Shown(u"Ins_list_item0", u"icon_price"));
  // Without a price: name and caption stay, the price and its icon go.
  d.SendProperty(u"Ins_list_item0", 5003, -1);
  // The inventory entry has just been cleared, so the herb has to resolve through its category and
  // id alone.
  d.SendProperty(u"Ins_list_item0", 5001, kEquipCategoryGoods);
  d.SendProperty(u"Ins_list_item0", 5000, kHerb);
  // A price of -1 means that there is none, and both the text and the icon must be hidden so that
  // the earlier 300 does not stay on screen.
  d.SendProperty(u"Ins_list_item0", 2451, -1);
  d.SendProperty(u"Ins_list_item0", 1007, 0);
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_name"), u"Moss");
  EXPECT_FALSE(Shown(u"Ins_list_item0", u"text_param_price"));
  EXPECT_FALSE(Shown(u"Ins_list_item0", u"icon_price"));
  // A ring without a row shows empty texts, not the fallbacks.
  d.SendProperty(u"Ins_list_item0", 5001, kEquipCategoryAccessory);
  d.SendProperty(u"Ins_list_item0", 5000, kRingWithoutRow);
  d.SendProperty(u"Ins_list_item0", 1007, 0);
  // Moss must be gone too: unlike the panel, which keeps old texts when nothing resolves, the row
  // overwrites them with empty ones.
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_name"), u"");
  EXPECT_EQ(Text(u"Ins_list_item0", u"text_param_caption"), u"");

  const tl_int32 scroll = player.equipGameData.AddItem(kEquipCategoryGoods, kScroll, 1, false, true);
  d.SendProperty(u"Ins_list_magic0", 5003, scroll);
  d.SendProperty(u"Ins_list_magic0", 1007, 0);
  EXPECT_EQ(Text(u"Ins_list_magic0", u"text_param_name"), u"Spark");
  EXPECT_EQ(Text(u"Ins_list_magic0", u"text_param_magic_times"), u"5");
  EXPECT_EQ(Text(u"Ins_list_magic0", u"text_param_slot"), u"2");
}

TEST(ShownSpellUsesTest, ThreeTimesTheCountOverTheDivisorAndTheTypeTexts) {
  struct Case {
    tl_int32 count, divisor, shown;
  };
  // The multiplication comes first and the division truncates: 15 / 2 gives 7 and 15 / 6 gives 2.
  // A divisor of 0 gives 0 instead of dividing, and a negative count keeps its sign, as -12 / 3
  // gives -4.
  for (const Case& c : {Case{5, 3, 5}, Case{5, 2, 7}, Case{5, 6, 2}, Case{-1, 3, -1}, Case{4, 0, 0}, Case{-4, 3, -4}}) {
    EXPECT_EQ(ShownSpellUses(c.count, c.divisor), c.shown) << c.count << "/" << c.divisor;
  }
  EXPECT_EQ(SpellTypeTextId(0), 103010);
  // The text ids do not follow the order of the types: 1 leads to 103012 and 2 to 103011. A type
  // beyond these gives -1.
  EXPECT_EQ(SpellTypeTextId(1), 103012);
  EXPECT_EQ(SpellTypeTextId(2), 103011);
  EXPECT_EQ(SpellTypeTextId(3), -1);
}

}  // namespace itempanelstest
}  // namespace NS_ZARN
