// The small dialogs: the yes/no box on its two bits while focused, the slider's knob,
// the tab's values and swallowed events, the arrow dialogs (cached and animated) and
// the static icon dialog.
#include <string>

#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

// Supplies one layout for the tests here, which open its dialogs under the widget class they
// check. The dialog choice carries the objects of the yes/no box, the slider and the cached arrows
// at once. Names and sizes are part of the expectations: yes starts at 100 and no at 200, and a
// track of 200 less a knob of 20 leaves a travel of 180. The dialogs top, holder and Arrow_01
// serve the nested arrow tests, and the two scenes are the ones the animated arrows play.
const char kSmallLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape yes Null i16:100 i16:0 i16:150 i16:20\n"
    "shape no Null i16:200 i16:0 i16:250 i16:20\n"
    "shape knob Null i16:0 i16:0 i16:20 i16:10\n"
    "shape track Null i16:0 i16:0 i16:200 i16:10\n"
    "shape box Dialog i16:0 i16:0 i16:40 i16:40 u16:2 u8:1 u8:0 i32:0 col:80808080\n"
    "shape arrow Dialog i16:0 i16:0 i16:10 i16:10 u16:3 u8:1 u8:0 i32:0 col:80808080\n"
    "control st Static\n"
    "dialog choice n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject yes yes st\nobject no no st\n"
    "object slider knob st\nobject move track st\n"
    "object arrow_left cur st\nobject arrow_right cur st\n"
    "dialog top n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object box box st\n"
    "dialog holder n st 0 0 40 40 65535 65535 65535 65535 65535\n"
    "object arrow_left arrow st\nobject arrow_right arrow st\n"
    "dialog Arrow_01 cur st 0 0 10 10 65535 65535 65535 65535 65535\n"
    "object arrow_left cur st\nobject arrow_right cur st\n"
    "scene Arrow01_move 10\n"
    "scene arrow_left01_wait 20\n";


class SmallDialogsTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    // The base brings up the menu manager and the system that Load needs, so it must run first.
    MenuWidgetTest::SetUp();
    Load(kSmallLayout);
  }
};

// Bit 3 picks no, choice 0, and bit 2 picks yes, choice 1, where the box starts. Press writes the
// words the pad points at, and they stay set until the next Press, so the repeated Update with bit
// 3 still held shows that no stays no instead of toggling.
TEST_F(SmallDialogsTest, TheYesNoBoxMovesOnItsBitsOnlyWhileFocused) {
  auto* box = Open<ZarnMenuDlgYesNoMsgbox>(u"B", u"choice", u"ZarnMenuDlgYesNoMsgbox");
  ASSERT_NE(box, nullptr);
  EzMenu::EzMenuDlgObj* cursor = box->FindDlgObj(u"cursor");
  EXPECT_EQ(box->m_choice, 1);
  // Not focused: the bits are not read.
  Press({3});
  box->Update(1.0f / 30.0f);
  EXPECT_EQ(box->m_choice, 1);
  system.FocusDialog(u"B", true);
  box->Update(1.0f / 30.0f);
  EXPECT_EQ(box->m_choice, 0);
  EXPECT_EQ(cursor->GetRect().left, 200.0f);
  box->Update(1.0f / 30.0f);
  EXPECT_EQ(box->m_choice, 0);
  // Both bits from no: yes first, then no.
  Press({2, 3});
  box->Update(1.0f / 30.0f);
  EXPECT_EQ(box->m_choice, 0);
  Press({2});
  box->Update(1.0f / 30.0f);
  EXPECT_EQ(box->m_choice, 1);
  EXPECT_EQ(cursor->GetRect().left, 100.0f);
  box->SetProperty(1002, VaRerezValue(3));  // ignored
  EXPECT_EQ(box->m_choice, 1);
}

// The knob's left edge is the travel times the value over the range. The cases fit a starting
// range of 99: 180 * 33 / 99 = 60, and a value of 99 reaches the full 180.
TEST_F(SmallDialogsTest, TheSliderPlacesItsKnobAlongTheTrack) {
  auto* slider = Open<ZarnMenuDlgSlider>(u"S", u"choice", u"ZarnMenuDlgSlider");
  ASSERT_NE(slider, nullptr);
  EzMenu::EzMenuDlgObj* knob = slider->FindDlgObj(u"slider");
  struct Case {
    tl_int32 value;
    float left;
  };
  for (const Case& c : {Case{33, 60.0f}, Case{99, 180.0f}, Case{0, 0.0f}}) {
    slider->SetProperty(8072, VaRerezValue(c.value));
    EXPECT_FLOAT_EQ(knob->GetRect().left, c.left) << c.value;
    EXPECT_FLOAT_EQ(knob->GetRect().right, c.left + 20.0f) << c.value;
  }
  EXPECT_FLOAT_EQ(slider->m_travel, 180.0f);
  slider->SetProperty(8072, VaRerezValue(50));
  // A range of 0 leaves the knob where it is.
  slider->SetProperty(8073, VaRerezValue(0));
  // Read after the range became 0, so the comparison covers the value of 10 sent next.
  const float before = knob->GetRect().left;
  slider->SetProperty(8072, VaRerezValue(10));
  EXPECT_FLOAT_EQ(knob->GetRect().left, before);
  // A float is cut to a whole number, so 7.5 is stored as 7.
  slider->SetProperty(8070, VaRerezValue(7.5f));
  slider->SetProperty(8071, VaRerezValue(2));
  EXPECT_EQ(slider->m_limitHigh, 7);
  EXPECT_EQ(slider->m_limitLow, 2);
}

TEST_F(SmallDialogsTest, TheTabKeepsItsValuesAndSwallowsEvents) {
  ZarnMenuDlgTab tab;
  tab.SetProperty(3017, VaRerezValue(4));
  tab.SetProperty(3018, VaRerezValue(2.5f));
  EXPECT_EQ(tab.m_tabValueA, 4);
  EXPECT_EQ(tab.m_tabValueB, 2);
  // The event carries the same id as the property above, yet the stored 4 stays; event 1002
  // likewise leaves the watched index at -1.
  tab.SendEvent(3017, VaRerezValue(9), VaRerezValue());
  tab.SendEvent(1002, VaRerezValue(5), VaRerezValue());
  EXPECT_EQ(tab.m_tabValueA, 4);
  EXPECT_EQ(tab.GetWatchedIndex(), -1);
}

TEST_F(SmallDialogsTest, TheArrowShowDialogUsesTheArrowsItCachedWhenOpened) {
  auto* show = Open<ZarnMenuDlgArrowShow>(u"A", u"choice", u"ZarnMenuDlgArrowShow");
  ASSERT_NE(show, nullptr);
  ASSERT_NE(show->m_leftArrow, nullptr);
  // Mode 2 shows only the right arrow; 7111 with 1 then brings the left one back on its own.
  show->SetProperty(7110, VaRerezValue(2));
  EXPECT_FALSE(show->m_leftArrow->IsVisible());
  EXPECT_TRUE(show->m_rightArrow->IsVisible());
  show->SetProperty(7111, VaRerezValue(1));
  EXPECT_TRUE(show->m_leftArrow->IsVisible());
  SetDialogArrows(show, false, false);
  EXPECT_FALSE(show->m_leftArrow->IsVisible());
  EXPECT_FALSE(show->m_rightArrow->IsVisible());
  // Not opened through the system: nothing cached, the modes are only stored.
  ZarnMenuDlgArrowShow bare;
  bare.SetProperty(7110, VaRerezValue(3));
  EXPECT_EQ(bare.m_mode, 3);
}

TEST_F(SmallDialogsTest, AnAttachedArrowDialogPlaysTheArrowAnimationsOfItsNumber) {
  EzMenu::EzMenuDialog* top = Open<EzMenu::EzMenuDialog>(u"T", u"top", u"");
  ASSERT_NE(top, nullptr);
  EzMenu::EzMenuDlgObj* box = top->FindDlgObj(u"box");
  ASSERT_NE(box, nullptr);
  // The nested dialog H must exist before the attach calls, which look for the named arrow object
  // in it; with an unknown holder they return false.
  system.RegisterDlgObjNestedDialog(u"T", u"box", u"H");
  ASSERT_NE(system.FindDialog(u"H"), nullptr);
  EXPECT_TRUE(AttachArrowDialog(box, u"arrow_left", u"H", &system));
  EXPECT_TRUE(AttachArrowDialog(box, u"arrow_right", u"H", &system));
  // Both instances come from Arrow_01 and are told apart by the counter at the end of the name, 0
  // for the first attached and 1 for the second. The 01 matches the m_number of 1 and the 01 in
  // the scene names.
  auto* left = dynamic_cast<ZarnMenuDlgArrowAnim*>(system.FindDialog(u"Ins_Arrow_01_0"));
  auto* right = dynamic_cast<ZarnMenuDlgArrowAnim*>(system.FindDialog(u"Ins_Arrow_01_1"));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->m_number, 1);
  left->Update(1.0f / 60.0f);
  EXPECT_EQ(SceneIn(left), "arrow_left01_wait");
  // Property 8060 switches from the waiting scene to the moving one, seen here after the next
  // Update.
  left->SetProperty(8060, VaRerezValue());
  left->Update(1.0f / 60.0f);
  EXPECT_EQ(SceneIn(left), "Arrow01_move");
  left->SetProperty(7110, VaRerezValue(0));
  EXPECT_FALSE(left->FindDlgObj(u"arrow_left")->IsVisible());
  left->SetProperty(7112, VaRerezValue(1));
  EXPECT_TRUE(left->FindDlgObj(u"arrow_right")->IsVisible());
  // Missing pieces: nothing is made.
  EXPECT_FALSE(AttachArrowDialog(box, u"absent", u"H", &system));
  EXPECT_FALSE(AttachArrowDialog(top->FindDlgObj(u"absent"), u"arrow_left", u"H", &system));
  EXPECT_FALSE(AttachArrowDialog(box, u"arrow_left", u"NoSuchHolder", &system));
}

// The arrow pair: its nested dialog shows the arrows under "INS_<object>", with both
// animated arrows attached; nothing without the object.
TEST_F(SmallDialogsTest, AnArrowPairGetsItsShowDialogAndBothArrows) {
  EzMenu::EzMenuDialog* top = Open<EzMenu::EzMenuDialog>(u"T", u"top", u"");
  ASSERT_NE(top, nullptr);
  // One call does what the test above does step by step, the nested dialog included, so nothing is
  // registered for box beforehand.
  EXPECT_TRUE(AttachArrowPairDialogs(top, u"box", &system));
  EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowShow*>(system.FindDialog(u"INS_box")), nullptr);
  EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowAnim*>(system.FindDialog(u"Ins_Arrow_01_0")), nullptr);
  EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowAnim*>(system.FindDialog(u"Ins_Arrow_01_1")), nullptr);
  EXPECT_FALSE(AttachArrowPairDialogs(top, u"absent", &system));
  EXPECT_FALSE(AttachArrowPairDialogs(nullptr, u"box", &system));
  EXPECT_FALSE(AttachArrowPairDialogs(top, u"box", nullptr));
}

TEST_F(SmallDialogsTest, TheIconDialogDoesNothingAFrame) {
  auto* icon = Open<ZarnMenuDlgIcon>(u"I", u"choice", u"ZarnMenuDlgIcon");
  ASSERT_NE(icon, nullptr);
  // A scene has to be in the slot first, or an unchanged time would prove nothing about Update.
  system.PlayDialogAnimation(u"I", u"Arrow01_move", 1.0f, 0);
  ASSERT_NE(icon->GetSlotScene(0), nullptr);
  const double before = icon->GetSceneTime(0);
  icon->Update(0.5f);
  EXPECT_EQ(icon->GetSceneTime(0), before);
  for (const char16_t* name : {u"ZarnMenuDlgYesNoMsgbox", u"ZarnMenuDlgIcon"}) {
    EXPECT_STREQ(TLRF::TLRuntimeClass::FindByName(name)->GetBaseClass()->GetName(), "EzMenuDialog");
  }
  for (const char16_t* name : {u"ZarnMenuDlgTab", u"ZarnMenuDlgSlider", u"ZarnMenuDlgArrowShow", u"ZarnMenuDlgArrowAnim"}) {
    EXPECT_STREQ(TLRF::TLRuntimeClass::FindByName(name)->GetBaseClass()->GetName(), "ZarnMenuDialog");
  }
}

}  // namespace
}  // namespace NS_ZARN::widgettest
