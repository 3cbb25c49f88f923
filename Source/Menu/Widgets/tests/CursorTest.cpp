// The animated cursors attached to their owners, their animation protocol, the cursor
// number read from the instance name, and the cursor group's ids.
#include <string>

#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

const char kCursorLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape nest Dialog i16:0 i16:0 i16:40 i16:40 u16:1 u8:1 u8:0 i32:0 col:80808080\n"
    "shape m Null i16:0 i16:0 i16:40 i16:40\n"
    "shape far Dialog i16:0 i16:0 i16:40 i16:40 u16:4 u8:1 u8:0 i32:0 col:80808080\n"
    "control st Static\n"
    "control pos ZarnMenuDlgObjCursorPos\n"
    "dialog owner n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor nest st\n"
    "dialog Cursor07 m st 0 0 40 40 65535 65535 65535 65535 65535\n"
    "object mark m st\n"
    "dialog long n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor far st\n"
    "dialog group n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object p1 m pos 5\n"
    "object plain m st 3\n"
    "object p2 m pos 9\n"
    "dialog Cursor07_with_a_data_name_far_longer_than_any_instance_name_buffer_holds_0123456789 m st 0 0 40 40 "
    "65535 65535 65535 65535 65535\n"
    "scene Cursor07_move 10\n"
    "scene Cursor07_ok 10\n"
    "scene Cursor07_ng 10\n"
    "scene Cursor07_wait 30\n";


class CursorTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kCursorLayout);
  }
  EzMenu::EzMenuDialog* Owner(const tl_wchar* name) { return Open<EzMenu::EzMenuDialog>(name, u"owner", u""); }
};

TEST_F(CursorTest, OwnersOfOneLayoutGetNumberedInstancesThatReadTheirCursorNumber) {
  EzMenu::EzMenuDialog* a = Owner(u"A");
  EzMenu::EzMenuDialog* b = Owner(u"B");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(AttachCursorDialog(u"cursor", &system, a));
  EXPECT_TRUE(AttachCursorDialog(u"cursor", &system, b));
  auto* first = dynamic_cast<ZarnMenuDlgCursor*>(system.FindDialog(u"Ins_Cursor07_0"));
  auto* second = dynamic_cast<ZarnMenuDlgCursor*>(system.FindDialog(u"Ins_Cursor07_1"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(a->FindDlgObj(u"cursor")->GetNestedDialog(), first);
  EXPECT_EQ(b->FindDlgObj(u"cursor")->GetNestedDialog(), second);
  EXPECT_EQ(first->m_number, 7);
  // A third owner's cursor is "_2": the trailing number does not change the animations.
  EzMenu::EzMenuDialog* c = Owner(u"C");
  ASSERT_TRUE(AttachCursorDialog(u"cursor", &system, c));
  auto* third = dynamic_cast<ZarnMenuDlgCursor*>(system.FindDialog(u"Ins_Cursor07_2"));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->m_number, 7);
  SendEventToNestedDialog(c->FindDlgObj(u"cursor"), &system, ZarnMenuDlgCursor::kMoveEvent);
  EXPECT_EQ(third->m_moveRequest, 1);
  third->Update(1.0f / 60.0f);
  EXPECT_EQ(SceneIn(third), "Cursor07_move");
  // A data name too long for the instance name's buffer makes no cursor.
  system.OpenDialog(u"far", u"long", -1, u"");
  EzMenu::EzMenuDialog* longOwner = system.FindDialog(u"far");
  ASSERT_NE(longOwner, nullptr);
  ASSERT_NE(longOwner->FindDlgObj(u"cursor")->GetNestedDialog(), nullptr);
  const tl_uint32 entries = system.GetEntryCount();
  EXPECT_TRUE(AttachCursorDialog(u"cursor", &system, longOwner));
  EXPECT_EQ(system.GetEntryCount(), entries);
  // No such object, or an object without a nested dialog: nothing is made.
  EXPECT_FALSE(AttachCursorDialog(u"absent", &system, a));
  EzMenu::EzMenuDialog* group = Open<EzMenu::EzMenuDialog>(u"G", u"group", u"");
  EXPECT_FALSE(AttachCursorDialog(u"p1", &system, group));
  EXPECT_FALSE(AttachCursorDialog(u"cursor", &system, nullptr));
  SendEventToNestedDialog(nullptr, &system, ZarnMenuDlgCursor::kOkEvent);
  SendEventToNestedDialog(group->FindDlgObj(u"p1"), &system, ZarnMenuDlgCursor::kOkEvent);
}

TEST_F(CursorTest, OneRequestStartsAFrameAndTheWaitAnimationFillsTheIdleFrames) {
  EzMenu::EzMenuDialog* a = Owner(u"A");
  ASSERT_TRUE(AttachCursorDialog(u"cursor", &system, a));
  auto* cursor = dynamic_cast<ZarnMenuDlgCursor*>(system.FindDialog(u"Ins_Cursor07_0"));
  ASSERT_NE(cursor, nullptr);
  const float frame = 1.0f / 60.0f;
  auto playing = [&] { return system.QueryDialogAnimationPlaying(u"Ins_Cursor07_0", -1).AsInt() != 0; };
  // Updates until the condition holds (at most 200 frames); whether it came to hold.
  auto until = [&](auto condition) {
    for (int i = 0; i < 200; ++i) {
      cursor->Update(frame);
      if (condition()) return true;
    }
    return false;
  };
  // Idle: the wait animation starts, and its state retires in the same frame.
  cursor->Update(frame);
  EXPECT_EQ(SceneIn(cursor), "Cursor07_wait");
  EXPECT_TRUE(playing());
  EXPECT_EQ(cursor->m_waitState, 0);
  // Move and ok in one frame: the move now, the ok on the next frame, replacing it.
  cursor->SetProperty(ZarnMenuDlgCursor::kMoveEvent, VaRerezValue());
  cursor->SetProperty(ZarnMenuDlgCursor::kOkEvent, VaRerezValue());
  cursor->Update(frame);
  EXPECT_EQ(SceneIn(cursor), "Cursor07_move");
  EXPECT_EQ(cursor->m_moveRequest, 2);
  EXPECT_EQ(cursor->m_okRequest, 1);
  cursor->Update(frame);
  EXPECT_EQ(SceneIn(cursor), "Cursor07_ok");
  EXPECT_EQ(cursor->m_okRequest, 2);
  // The frame the ok ends starts the wait animation and retires the move.
  ASSERT_TRUE(until([&] { return SceneIn(cursor) == "Cursor07_wait"; }));
  EXPECT_EQ(cursor->m_moveRequest, 0);
  EXPECT_EQ(cursor->m_okRequest, 2);
  EXPECT_EQ(cursor->m_waitState, 2);
  // The frame the wait ends retires the ok; the next idle frame the wait state; the one
  // after starts the wait animation again.
  ASSERT_TRUE(until([&] { return !playing(); }));
  EXPECT_EQ(cursor->m_okRequest, 0);
  EXPECT_EQ(cursor->m_waitState, 2);
  cursor->Update(frame);
  EXPECT_FALSE(playing());
  EXPECT_EQ(cursor->m_waitState, 0);
  cursor->Update(frame);
  EXPECT_TRUE(playing());
  EXPECT_EQ(SceneIn(cursor), "Cursor07_wait");
  // The refusal.
  cursor->SetProperty(ZarnMenuDlgCursor::kNgEvent, VaRerezValue());
  cursor->Update(frame);
  EXPECT_EQ(SceneIn(cursor), "Cursor07_ng");
  // Hidden: nothing moves.
  cursor->SetProperty(ZarnMenuDlgCursor::kMoveEvent, VaRerezValue());
  cursor->SetVisible(false);
  cursor->Update(frame);
  EXPECT_EQ(cursor->m_moveRequest, 1);
}

TEST(ReadNameNumber, ReadsTheDigitsAtTenAndEleven) {
  struct Case {
    const char16_t* name;
    tl_int32 number;
  };
  const Case cases[] = {{u"Ins_Cursor01_0", 1},  {u"Ins_Cursor07_2", 7}, {u"Ins_Cursor42_13", 42},
                        {u"Ins_Cursor", 0},      {u"abcdefghij5", 5},    {u"Ins_CursorAB_0", 0},
                        {u"Ins_Cursor3x_0", 3},  {u"", 0},               {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(ReadNameNumber(c.name), c.number);
}

TEST_F(CursorTest, TheGroupCollectsItsCursorPositionIdsOnEverySetUpEvent) {
  auto* group = Open<ZarnMenuDlgCursorGroup>(u"G", u"group", u"ZarnMenuDlgCursorGroup");
  ASSERT_NE(group, nullptr);
  auto* p1 = dynamic_cast<ZarnMenuDlgObjCursorPos*>(group->FindDlgObj(u"p1"));
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->m_id, 5);
  group->SetProperty(1004, VaRerezValue());
  group->SetProperty(1004, VaRerezValue());
  ASSERT_EQ(group->GetCursorIds().size(), 4u);
  EXPECT_EQ(group->GetCursorIds()[0], 5);
  EXPECT_EQ(group->GetCursorIds()[1], 9);
  EXPECT_EQ(group->GetCursorIds()[2], 5);
  EXPECT_EQ(group->GetCursorIds()[3], 9);
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  group->AddDebugPage(root, u"Cursor Group");
  ASSERT_NE(group->GetDebugNode(), nullptr);
  EXPECT_EQ(group->GetDebugNode()->GetChildCount(), 1u);
  group->RemoveDebugPage();
  EXPECT_EQ(group->GetDebugNode(), nullptr);
  DbgMenuDeleteEntry(root);
}

}  // namespace
}  // namespace NS_ZARN::widgettest
