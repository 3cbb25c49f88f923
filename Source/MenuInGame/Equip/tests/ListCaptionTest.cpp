// The list's caption box, additional-effect box and icon cell: the caption draws a new
// id only once and takes a protector's icon by the player's body type; the icon cell's
// count by the list kind (the unknown count's text), its weapon category (none for the
// bare hand) and its covers.
#include <gtest/gtest.h>

#include <string>

#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgCustomParam.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCaption.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace listcaptiontest {

using paramgen::RowBuilder;

// Checks the caption box, the icon cell and the upgrade value line, partly through properties sent
// to opened dialogs and partly through their static helpers. The fixture sets up no message banks,
// so a text that is looked up appears as a fallback such as ?MenuCommon?, while an empty one shows
// that no lookup reached the object. Item ids carry their category in the same integer, and an id
// without category bits is taken as a weapon. The parameter rows supply prices and icons, and the
// registered player supplies the body type.
constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kArrow = 2000;
constexpr tl_int32 kHelm = 5000;
constexpr tl_int32 kHerb = 200;

class ListCaptionTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    RowBuilder sword, arrow, helm;
    // The caption shows the price at offset 24 and the icon at 186. The byte at 226 is 3 here and
    // 13 for the arrow; the count checks need the two to be told apart.
    sword.Size(264).At(24).S32(350).At(186).U16(41).At(214).S16(-1).At(226).U8(3);
    arrow.Size(264).At(214).S16(-1).At(226).U8(13);
    // One row holds two icons: 71 at offset 162 for sex 1 and 72 at 164 for sex 0.
    helm.Size(220).At(24).S32(90).At(162).U16(71).At(164).U16(72);
    // The bare hand, 900000, has a row as well, a copy of the arrow's, so its blank category text
    // does not come from a missing row.
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{kSword, sword}, {kArrow, arrow}, {900000, arrow}},
                                                                 3, "EQUIP_PARAM_WEAPON_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamProtector", solotest::Table({{kHelm, helm}}, 3, "EQUIP_PARAM_PROTECTOR_ST")));
    // Holds one dialog for each class under test. An object belongs to the dialog line above it,
    // so a new one has to be added under the right dialog.
    const std::string text =
        "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
        "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
        "control st Static\n"
        "dialog cap n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object text_param_name txt st\nobject text_param_caption txt st\nobject text_param_price txt st\n"
        "dialog cell n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object text_number txt st\nobject number_BG n st\nobject text_wepCate txt st\nobject blackout n st\n"
        "object grayout n st\nobject icon_plate_0 n st\n"
        "dialog param n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object text_param_before txt st\nobject text_param_after txt st\n";
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    RegisterLocalPlayerGameData(&player);
  }
  void TearDown() override {
    // The player is a fixture member, so its pointer must not stay registered beyond the test.
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
};

TEST_F(ListCaptionTest, TheCaptionDrawsANewIdOnceAndTakesTheProtectorsIconByBodyType) {
  d.Open(u"Cap", u"cap", u"ZarnMenuDlgEquipListCaption");
  auto* caption = d.Find<ZarnMenuDlgEquipListCaption>(u"Cap");
  ASSERT_NE(caption, nullptr);
  d.SendProperty(u"Cap", 5000, kSword);
  d.SendProperty(u"Cap", 5000, kSword);
  // The second send repeated the shown id and must not count as a draw.
  EXPECT_EQ(caption->m_draws, 1);
  EXPECT_EQ(caption->m_shownIcon, 41);
  EXPECT_EQ(d.Text(u"Cap", u"text_param_price"), u"350");
  EXPECT_EQ(d.Text(u"Cap", u"text_param_name"), u"?WeaponName?");
  struct Case {
    tl_uint8 sex;
    tl_int32 icon;
  };
  for (const Case& c : {Case{1, 71}, Case{0, 72}}) {
    player.sex = c.sex;
    // Makes the helm's id new again. Without this the second round would send the id already
    // shown, nothing would be drawn and the icon would stay at 71.
    d.SendProperty(u"Cap", 5000, -1);
    d.SendProperty(u"Cap", 5000, kEquipCategoryProtector | kHelm);
    EXPECT_EQ(caption->m_shownIcon, c.icon) << int(c.sex);
  }
  EXPECT_EQ(d.Text(u"Cap", u"text_param_price"), u"90");
  // Rings and goods are not captioned.
  const tl_int32 draws = caption->m_draws;
  d.SendProperty(u"Cap", 5000, kEquipCategoryGoods | kHerb);
  EXPECT_EQ(caption->m_draws, draws);
  // Protector 77 has no row, which gives the icon -1.
  EXPECT_EQ(ZarnMenuDlgEquipListCaption::IconOfItem(kEquipCategoryProtector | 77, false), -1);
}

TEST_F(ListCaptionTest, TheIconCellsCountFollowsTheListKindAndTheBareHandHasNoCategory) {
  struct Count {
    tl_int32 item, count, kind;
    bool shown;
  };
  // In kind 7 a count of 0 shows for goods but not for the sword, and the unknown count -1 shows
  // too. Kind 0 shows the arrow's 30 but not the sword's 3, and the same 30 is hidden in kind 2.
  // Without an item no count shows.
  for (const Count& c : {Count{kSword, 0, 7, false}, Count{kEquipCategoryGoods | kHerb, 0, 7, true},
                         Count{kSword, 3, 7, true}, Count{kSword, -1, 7, true}, Count{kSword, 3, 0, false},
                         Count{kArrow, 30, 0, true}, Count{kArrow, 30, 2, false}, Count{kEquipCategoryGoods | kHerb, 5, 6, false},
                         Count{-1, 5, 0, false}}) {
    EXPECT_EQ(ZarnMenuDlgEquipListIcon::ShowsCount(c.item, c.count, c.kind), c.shown) << c.item << " " << c.kind;
  }
  d.Open(u"Cell", u"cell", u"ZarnMenuDlgEquipListIcon");
  auto* cell = d.Find<ZarnMenuDlgEquipListIcon>(u"Cell");
  ASSERT_NE(cell, nullptr);
  // Before 1009 the count and category objects are not written.
  d.SendProperty(u"Cell", 5000, kEquipCategoryGoods | kHerb);
  d.SendProperty(u"Cell", 5012, 4);
  d.SendProperty(u"Cell", 1007, 0);
  EXPECT_EQ(d.Text(u"Cell", u"text_number"), u"");
  // Sets the list kind, from which point the cell writes its count. In kind 7 the goods' 0 is
  // printed as a number.
  d.SendProperty(u"Cell", 1009, 7);
  d.SendProperty(u"Cell", 5012, 0);
  d.SendProperty(u"Cell", 1007, 0);
  EXPECT_EQ(d.Text(u"Cell", u"text_number"), u"0");
  d.SendProperty(u"Cell", 5012, -1);
  d.SendProperty(u"Cell", 1007, 0);
  // A count of -1 is replaced by a menu text, seen here as the fallback.
  EXPECT_EQ(d.Text(u"Cell", u"text_number"), u"?MenuCommon?");
  // The weapon category: the sword's row names category text 0; the bare hand none.
  d.SendProperty(u"Cell", 5000, kSword);
  d.SendProperty(u"Cell", 1007, 0);
  EXPECT_EQ(d.Text(u"Cell", u"text_wepCate"), u"?MenuCommon?");
  d.SendProperty(u"Cell", 5000, 900000);
  d.SendProperty(u"Cell", 1007, 0);
  // The sword's text stood here before, so the empty one also shows that the object was
  // overwritten.
  EXPECT_EQ(d.Text(u"Cell", u"text_wepCate"), u"");
  // The covers follow their flags at the next redraw.
  d.SendProperty(u"Cell", 5013, 1);
  d.SendProperty(u"Cell", 5015, 0);
  d.SendProperty(u"Cell", 1007, 0);
  EXPECT_TRUE(d.system.FindDialog(u"Cell")->FindDlgObj(u"blackout")->IsVisible());
  EXPECT_FALSE(d.system.FindDialog(u"Cell")->FindDlgObj(u"grayout")->IsVisible());
}

}  // namespace listcaptiontest
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace listcaptiontest {

// The upgrade previews' value line: each display kind's text, and the after value's
// colour by the way it changed (reversed for lower-is-better; none when equal).
TEST_F(ListCaptionTest, TheCustomisationLinePrintsByItsKindAndColoursTheChange) {
  struct Format {
    float value;
    tl_int32 kind;
    const char16_t* text;
  };
  // Kind 1 puts a plus sign on gains but not on 0. Kind 4 cuts 99.9 down to 99 and switches to a
  // menu text from 100 on, so rounding up would pick the wrong form. Kinds outside 0 to 4 print
  // none.
  for (const Format& c : {Format{0.0f, 1, u"0"}, Format{5.0f, 1, u"+5"}, Format{-3.0f, 1, u"-3"}, Format{2.5f, 2, u"2.5"},
                          Format{12.0f, 0, u"12"}, Format{99.9f, 4, u"99"}, Format{100.0f, 4, u"?MenuCommon?"},
                          Format{140.9f, 3, u"?MenuCommon?"}, Format{1.0f, 7, u"none"}, Format{1.0f, -1, u"none"}}) {
    tl_wchar text[64];
    ZarnMenuDlgCustomParam::FormatValue(text, 64, c.value, c.kind);
    // Building the string from the buffer relies on FormatValue ending the text with a null within
    // the 64 characters.
    EXPECT_EQ(std::u16string(text), c.text) << c.value << " kind " << c.kind;
  }
  // The grades behind kind 3: 140.9 is graded as 140.
  EXPECT_EQ(equippanel::BonusGradeTextId(static_cast<tl_int32>(140.9f)), 102152);
  // The grade changes between 140 and 141, so 140.9 has to be truncated; rounded, it would get
  // this one.
  EXPECT_EQ(equippanel::BonusGradeTextId(static_cast<tl_int32>(141.0f)), 102151);
  struct Colour {
    float before, after;
    bool lower;
    tl_int32 colour;
  };
  // 65 marks a better value and 66 a worse one: 5 to 3 is worse normally but better when lower
  // counts as better. Equal values give -1 either way.
  for (const Colour& c : {Colour{5.0f, 3.0f, false, 66}, Colour{3.0f, 5.0f, false, 65}, Colour{5.0f, 3.0f, true, 65},
                          Colour{3.0f, 5.0f, true, 66}, Colour{4.0f, 4.0f, false, -1}, Colour{4.0f, 4.0f, true, -1}}) {
    EXPECT_EQ(ZarnMenuDlgCustomParam::AfterColour(c.before, c.after, c.lower), c.colour)
        << c.before << " " << c.after << " " << c.lower;
  }
  // As the previews drive it: a kind outside 0..4 still colours the after text.
  d.Open(u"Ins_wepParam_0_0", u"param", u"ZarnMenuDlgCustomParam");
  auto* line = d.Find<ZarnMenuDlgCustomParam>(u"Ins_wepParam_0_0");
  ASSERT_NE(line, nullptr);
  // The value falls from 8 to 2 under kind 9. One number is sent as a float and the other as an
  // integer, and both must be understood.
  line->SetProperty(2506, VaRerez::VaRerezValue(8.0f));
  line->SetProperty(2507, VaRerez::VaRerezValue(2));
  line->SetProperty(2508, VaRerez::VaRerezValue(9));
  line->SetProperty(2330, VaRerez::VaRerezValue(0));
  // The line must not take 1002 as a state to watch, so its watched index stays -1.
  line->SetProperty(1002, VaRerez::VaRerezValue(3));
  EXPECT_EQ(line->GetWatchedIndex(), -1) << "the watched state is not the line's";
  line->SetProperty(2509, VaRerez::VaRerezValue(0));
  EXPECT_EQ(d.Text(u"Ins_wepParam_0_0", u"text_param_before"), u"none");
  // Kind 9 has no number format, yet the fall from 8 to 2 is still compared and coloured as worse.
  EXPECT_EQ(line->m_afterColour, 66);
}

}  // namespace listcaptiontest
}  // namespace NS_ZARN
