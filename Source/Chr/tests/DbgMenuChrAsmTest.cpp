// The equipment editor of the player's debug page: its page, labels and edits.
#include <gtest/gtest.h>

#include <string>

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/DbgMenuChrAsm.h"
#include "Source/Chr/tests/PlayerTestSupport.h"

namespace {

using namespace NS_ZARN;
using dbgmenutest::DrawnLine;
using playertest::ParamTables;

// Builds the equipment editor on a ChrAsm and a page root, then reads the drawn lines of its items
// and sends them inputs. The editor works on its own copy of the equipment: increase and decrease
// change the copy, decide writes an item's value to the source, and reset fetches it back. Items
// are addressed by position, so the order of the page is part of what is tested. The parameter
// tables have to be loaded first, because stepping an id walks their rows.
DbgMenuInput Input(tl_uint32 flags) {
  DbgMenuInput in;
  in.flags = flags;
  return in;
}

class DbgMenuChrAsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tables_.Ready());
    // Byte 256 holds the weapon flags that feed the arm style mask: 0x04 for 1000, none for 1100,
    // 0x01 for 1200.
    paramgen::RowBuilder a, b, c;
    a.Size(260);
    a.At(256).U8(0x04);
    b.Size(260);
    c.Size(260);
    c.At(256).U8(0x01);
    ParamTables::Load(u"EquipParamWeapon", {{1000, a}, {1100, b}, {1200, c}}, 260);
    paramgen::RowBuilder helm1, body, helm2;
    helm1.Size(220);
    body.Size(220);
    // The body armour's id lies between the two helmets, so stepping from one helmet to the other
    // must pass over it.
    body.At(210).U8(1);
    helm2.Size(220);
    ParamTables::Load(u"EquipParamProtector", {{5000, helm1}, {5100, body}, {5200, helm2}}, 220);
  }
  DbgMenuItem* Child(DbgMenuChrAsm& e, tl_size i) { return e.GetNode()->GetChild(i); }

  ParamTables tables_;
  DbgMenuStaticLabelNode root_{u"Page"};
};

TEST_F(DbgMenuChrAsmTest, PageAndLabels) {
  ChrAsm source;
  source.equipIds[0] = 1000;
  // Shown by item 21, the first of the goods: 8 + 4 + 5 + 4 = 21 items come before it.
  source.equipIds[15] = 7;
  DbgMenuChrAsm e(&source, &root_);
  ASSERT_NE(e.GetNode(), nullptr);
  EXPECT_EQ(dbgmenutest::Title(*e.GetNode()), u"ChrAsm");
  // 8 values, 4 weapons, 5 protectors, 4 ammunition, 5 goods.
  ASSERT_EQ(e.GetNode()->GetChildCount(), 26u);
  struct Case {
    tl_size item;
    std::u16string line;
  };
  const Case cases[] = {
      {0, u"【OneHand】<ArmStyle"},
      {1, u"《□□■□□□□□》<ArmStyleMask"},  // the left weapon's bit 2
      {2, u"【Primary】<CurrentWepSlotOffset<LEFT>"},
      {7, u"【Primary】<CurrentWepSlotOffset<RIGHT_BOLT>"},
      {8, u"PrimaryLeftWep: 【001000】?WeaponName? [×]"},
      {12, u"Helmet: 【-00001】?ProtectorName? [×]"},
      {17, u"PrimaryArrow: 【-00001】?WeaponName? [×]"},
      {18, u"SecondaryArrow: 【-00001】?WeaponName? [×]"},
      {21, u"Goods【7】"},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnLine(*Child(e, c.item)), c.line) << c.item;
  // A request that is set marks the weapon as still loading, and the label says so.
  e.weaponRequests[0] = &source;
  EXPECT_EQ(DrawnLine(*Child(e, 8)), u"PrimaryLeftWep: 【001000】?WeaponName? [×]<NOW LOADING>");
  e.selections[ChrAsm::kLeft] = 5;
  EXPECT_EQ(DrawnLine(*Child(e, 2)), u"【unknown】<CurrentWepSlotOffset<LEFT>");
  // The right weapon's bit 2 gives bits 0 and 1; bit 0 gives bit 1.
  e.equipIds[1] = 1000;
  // The left weapon is still 1000, but its selection is 5 by now and its 0x04 is absent from the
  // mask: 0x03 and later 0x02 come from the right weapon.
  EXPECT_EQ(e.WeaponFlagMask(), 0x03);
  e.equipIds[1] = 1200;
  EXPECT_EQ(e.WeaponFlagMask(), 0x02);
  e.RemoveNode();
  EXPECT_EQ(root_.GetChildCount(), 0u);
}

TEST_F(DbgMenuChrAsmTest, EditsStepTheCopyAndDecideWritesTheSource) {
  ChrAsm source;
  source.equipIds[1] = 1000;
  DbgMenuChrAsm e(&source, &root_);
  DbgMenuItem* rightWeapon = Child(e, 9);
  // One step goes to the next row of the table, from 1000 to 1100, and not to the next number.
  rightWeapon->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(e.equipIds[1], 1100);
  EXPECT_EQ(source.equipIds[1], 1000);
  rightWeapon->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(source.equipIds[1], 1100);
  e.equipIds[1] = 1200;
  // Reset returns to 1100, the value last written by decide, and not to the 1000 the editor was
  // built with.
  rightWeapon->Update(Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(e.equipIds[1], 1100);

  // The arm style is edited in the copy only; a selection is written on decide.
  Child(e, 0)->Update(Input(DbgMenuInput::kIncrease), 0);
  Child(e, 0)->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(e.armStyle, 2);
  EXPECT_EQ(source.armStyle, 1);
  Child(e, 3)->Update(Input(DbgMenuInput::kIncrease), 0);
  Child(e, 3)->Update(Input(DbgMenuInput::kIncrease), 0);  // held at 1
  EXPECT_EQ(e.selections[ChrAsm::kRight], 1);
  Child(e, 3)->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(source.selections[ChrAsm::kRight], 1);

  // Protectors walk the rows of their own category (helmets: byte 210 is 0) and stand
  // still while their model request is pending.
  DbgMenuItem* helmet = Child(e, 12);
  e.equipIds[8] = 5000;
  helmet->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(e.equipIds[8], 5200);
  // Without the pending request this decrease would have a helmet to go to, 5000.
  e.protectorRequests[0] = &source;
  helmet->Update(Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(e.equipIds[8], 5200);
}

}  // namespace
