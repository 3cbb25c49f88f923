// The shortcut wheels and the arm style, driven by pad bits frame by frame: stepping
// with wrap, the bound of pending animation steps, deciding and cancelling into the
// watched state, the icons round the shown position, the two forms' captions and
// notices, and the arm style's commit after its idle time.
#include <gtest/gtest.h>

#include <vector>

#include "Source/MenuInGame/Equip/ZarnMenuDlgShortcutSelect.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace {

// A wheel of four elements whose ids are ten times their position; its notices kept.
struct FourWheel : ZarnMenuDlgShortcutSelect {
  tl_int32 GetElementCount() const override { return 4; }
  tl_int32 GetElementId(tl_int32 position) const override { return position * 10; }
  const tl_wchar* GetStepAnimationName(bool forward) const override {
    return forward ? u"F02-00_rotation_up" : u"F02-00_rotation_down";
  }
  const tl_wchar* GetIconDialogFormat() const override { return u"Wheel_icon%d"; }
  void Notify(tl_int32 code) override { notices.push_back(code); }
  std::vector<tl_int32> notices;
};
struct IconDialog : ZarnMenuDialog {
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override {
    ZarnMenuDialog::SetProperty(id, value);
    if (id == 5000) shown = value.AsInt();
  }
  tl_int32 shown = -100;
};
constexpr MenuClassRow kWheelTestRows[] = {
    {"FourWheel", "ZarnMenuDlgShortcutSelect", MenuClassKind::kDialog, true, 4},
    {"IconDialog", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
};
ZARN_REGISTER_MENU_CLASS_FROM(kWheelTestRows, FourWheel, ZarnMenuDlgShortcutSelect);
ZARN_REGISTER_MENU_CLASS_FROM(kWheelTestRows, IconDialog, ZarnMenuDialog);

const char kWheelLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:40\n"
    "shape c1 Null i16:100 i16:0 i16:200 i16:40\n"
    "shape c2 Null i16:200 i16:0 i16:300 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "dialog wheel n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object icon0 c0 st\nobject icon1 c0 st\nobject icon2 c0 st\nobject icon3 c0 st\nobject icon4 c0 st\n"
    "object icon5 c0 st\nobject icon6 c0 st\nobject text_icon_name txt st\n"
    "object cursor c0 st\nobject cursor0_0 c0 st\nobject cursor0_1 c1 st\nobject cursor0_2 c2 st\n"
    "scene F02-00_rotation_up 6\nscene F02-00_rotation_down 6\n";

class WheelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kWheelLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"wheel", layout.bytes));
  }
  template <class T>
  T* OpenShown(const std::u16string& name, const std::u16string& className) {
    T* dialog = dynamic_cast<T*>(d.Open(name, u"wheel", className));
    d.system.ShowDialog(name.c_str(), true);
    d.system.ActivateDialog(name.c_str(), true);
    return dialog;
  }
  menudriver::MenuScriptDriver d;
};

TEST_F(WheelsTest, StepsWrapRoundTheElementsAndTheIconsFollowTheShownPosition) {
  std::vector<IconDialog*> icons;
  for (int i = 0; i < 7; ++i) {
    const std::u16string name = u"Wheel_icon" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    icons.push_back(dynamic_cast<IconDialog*>(d.Open(name, u"wheel", u"IconDialog")));
    ASSERT_NE(icons.back(), nullptr);
  }
  FourWheel* wheel = OpenShown<FourWheel>(u"Wheel", u"FourWheel");
  ASSERT_NE(wheel, nullptr);
  d.Frame();
  EXPECT_EQ(wheel->m_numElem, 4);
  EXPECT_TRUE(wheel->m_isVisibleUpdate);
  // The shown position is icon 3; the ring round it wraps.
  const tl_int32 around0[7] = {10, 20, 30, 0, 10, 20, 30};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(icons[i]->shown, around0[i]) << i;
  d.Frame({142});
  EXPECT_EQ(wheel->m_curSlotPos, 3);
  EXPECT_TRUE(wheel->m_isLoop);
  EXPECT_TRUE(wheel->m_isAnim);
  // The step animates; once it has played the shown position follows.
  for (int i = 0; i < 30 && wheel->m_moveAnimPos != 3; ++i) d.Frame();
  EXPECT_EQ(wheel->m_moveAnimPos, 3);
  EXPECT_FALSE(wheel->m_isLoop);
  EXPECT_EQ(icons[3]->shown, 30);
  d.Frame({143});
  EXPECT_EQ(wheel->m_curSlotPos, 0);
}

TEST_F(WheelsTest, QuickStepsLeaveAtMostSevenPendingAndDecideWritesTheWatchedState) {
  FourWheel* wheel = OpenShown<FourWheel>(u"Wheel", u"FourWheel");
  ASSERT_NE(wheel, nullptr);
  d.Frame();
  for (int i = 0; i < 10; ++i) {
    d.Frame({143});
    EXPECT_LE(wheel->m_moveAnimDir, 7) << i;
  }
  EXPECT_EQ(wheel->m_curSlotPos, 10 % 4);
  // Decide into the watched state.
  wheel->SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerez::VaRerezValue(40));
  d.Frame({42});
  EXPECT_TRUE(wheel->m_isNext);
  EXPECT_EQ(d.State(40), 2);
  EXPECT_EQ(wheel->notices, (std::vector<tl_int32>{3}));
  // Input stops after a decision.
  d.Frame({143});
  EXPECT_EQ(wheel->m_curSlotPos, 2);
}

TEST_F(WheelsTest, ADecisionWithAWatchedIndexOutsideTheStatesWritesNothingButNotifies) {
  FourWheel* wheel = OpenShown<FourWheel>(u"Wheel", u"FourWheel");
  ASSERT_NE(wheel, nullptr);
  d.Frame();
  d.Frame({143});
  std::vector<tl_int32> writes;
  static std::vector<tl_int32>* seen;
  seen = &writes;
  MenuMan::SetStateWriteObserver([](tl_int32 index, tl_int32) { seen->push_back(index); });
  wheel->SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerez::VaRerezValue(500));
  d.Frame({42});
  MenuMan::SetStateWriteObserver(nullptr);
  for (tl_int32 index : writes) EXPECT_NE(index, 500);
  EXPECT_TRUE(wheel->m_isNext);
  EXPECT_EQ(wheel->notices, (std::vector<tl_int32>{3}));
  // Cancel restores the position before the selection.
  FourWheel* other = OpenShown<FourWheel>(u"Other", u"FourWheel");
  d.Frame();
  d.Frame({143});
  d.Frame({43});
  EXPECT_EQ(other->m_curSlotPos, 0);
  EXPECT_EQ(other->notices, (std::vector<tl_int32>{2}));
}

TEST_F(WheelsTest, TheFormsCaptionsAndTheSpellWheelsNotices) {
  ASSERT_TRUE(MsgMan::Create());
  auto* magic = OpenShown<ZarnMenuDlgShortcutMagic>(u"Magic", u"ZarnMenuDlgShortcutMagic");
  auto* item = OpenShown<ZarnMenuDlgShortcutItem>(u"Item", u"ZarnMenuDlgShortcutItem");
  ASSERT_NE(magic, nullptr);
  ASSERT_NE(item, nullptr);
  d.Frame();
  // The spell wheel has no elements; its caption is spell -1's name, its fallback.
  EXPECT_EQ(magic->m_numElem, 0);
  EXPECT_EQ(d.Text(u"Magic", u"text_icon_name"), u"?MagicName?");
  EXPECT_EQ(item->m_numElem, 552);
  // No inventory entry 552: no caption.
  EXPECT_EQ(d.Text(u"Item", u"text_icon_name"), u"");
  d.Frame({3});  // the spell wheel's cancel
  EXPECT_TRUE(magic->m_isNext);
  EXPECT_EQ(d.State(7), 2);
  MsgMan::Shutdown();
}

TEST_F(WheelsTest, TheArmStyleCommitsItsGripOnceTheInputHasBeenIdle) {
  auto* arm = OpenShown<ZarnMenuDlgArmStyle>(u"Arm", u"ZarnMenuDlgArmStyle");
  ASSERT_NE(arm, nullptr);
  arm->OnOpen();
  EXPECT_EQ(d.State(150), 1);
  struct Case {
    tl_int32 idle;
    tl_int32 bit;
    tl_int32 grip;
    int framesToCommit;
  };
  // Cursor 1 to 2 (grip 3), 1 to 0 (grip 2); an idle time of one second waits 30 frames.
  for (const Case& c : {Case{0, 3, 3, 1}, Case{0, 2, 2, 1}, Case{1, 80, 3, 30}}) {
    arm->cursor = 1;
    d.SetState(150, 1);
    d.SetState(5, 0);
    arm->SetProperty(3015, VaRerez::VaRerezValue(c.idle));
    arm->SetProperty(3016, VaRerez::VaRerezValue(0));
    d.Frame({c.bit});
    int frames = 1;
    while (arm->active && frames < 60) {
      d.Frame();
      ++frames;
    }
    EXPECT_EQ(d.State(150), c.grip) << c.bit;
    EXPECT_EQ(d.State(5), 2);
    EXPECT_NEAR(frames, c.framesToCommit, 1) << c.bit;
    EXPECT_FLOAT_EQ(arm->FindDlgObj(u"cursor")->GetRect().left, arm->cursor * 100.0f);
  }
  arm->SetProperty(3006, VaRerez::VaRerezValue(7.9f));
  EXPECT_EQ(arm->value3006, 7);
}

}  // namespace
}  // namespace NS_ZARN
