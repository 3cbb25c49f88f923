// The own-message list: rows of records (a template 0 counted but hidden), the debug
// overrides, deleting after the question's yes only, and the cursor and scroll after a
// deletion.
#include <vector>

#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgManage.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

// Stands in for the online layer: the list reads copies of `own`, and `erased` logs each deletion
// request, so a test can tell what was asked from what is left.
class OwnOnline : public OnlineMenuLink {
 public:
  void GetOwnMessages(std::vector<OwnMessageRecord>& out) override { out = own; }
  void EraseOwnMessage(tl_uint32 high, tl_uint32 low) override {
    // Logged before the search, so a request that matches no record still shows up in `erased`.
    erased.push_back(low);
    for (auto it = own.begin(); it != own.end(); ++it) {
      if (it->serialHigh == high && it->serialLow == low) {
        own.erase(it);
        // `erase` invalidates the iterator, so the loop must end here.
        break;
      }
    }
  }
  std::vector<OwnMessageRecord> own;
  std::vector<tl_uint32> erased;
};

// The high serial is fixed at 1, so the low serial alone tells a test's records apart.
OwnMessageRecord Own(tl_uint32 serial, tl_uint16 templateId) {
  OwnMessageRecord r;
  r.serialHigh = 1;
  r.serialLow = serial;
  r.templateId = templateId;
  r.wordId = 31005;
  r.plus = 2;
  r.minus = 3;
  return r;
}

const char kOwnLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog t10 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject list0 r st\nobject list1 r st\nobject list2 r st\nobject list3 r st\nobject list4 r st\n"
    "object list_cursor0_0 r st\nobject list_cursor1_0 r st\nobject list_cursor2_0 r st\nobject list_cursor3_0 r st\n"
    "object list_cursor4_0 r st\n"
    "scene T10_open 3\nscene T10_close 3\n";

class OwnMessagesTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    SetOnlineMenuLink(&online);
    Load(kOwnLayout);
  }
  // The dialog closes while the link is still set; the link is then cleared because `online` dies
  // with the fixture.
  void TearDown() override {
    if (d.IsOpen(u"Manage")) d.Close(u"Manage");
    SetOnlineMenuLink(nullptr);
  }
  // Returns null if the dialog did not open, so callers assert on it. State 65 at 2 is where the
  // list takes keys, and where it returns after a question.
  ZarnMenuDlgBloodMsgManage* OpenList() {
    auto* m = Open<ZarnMenuDlgBloodMsgManage>(u"Manage", u"t10", u"ZarnMenuDlgBloodMsgManage");
    if (!m) return nullptr;
    m->SetVisible(true);
    m->SetActive(true);
    m->SetProperty(3000, VaRerez::VaRerezValue(5));
    m->SetProperty(3001, VaRerez::VaRerezValue(1));
    m->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(65, 2);
    return m;
  }
  // The deletion asked for (decide, state 3), the question raised and answered.
  void Delete(ZarnMenuDlgBloodMsgManage* m, tl_int32 answer) {
    // Decide must reach state 3 before property 1017 raises the question, and the answer takes one
    // more frame to act on. State 65 ends at 2 for a yes or a no; the caller checks `erased`.
    Frame({150});
    ASSERT_EQ(menu->GetState(65), 3);
    m->SetProperty(1017, VaRerez::VaRerezValue(0));
    EXPECT_EQ(menu->GetState(17), 2);
    d.AnswerGeneralDialog(answer);
    Frame();
    EXPECT_EQ(menu->GetState(65), 2);
  }
  OwnOnline online;
};

TEST_F(OwnMessagesTest, ATemplateZeroIsCountedButItsRowHidden) {
  online.own = {Own(1, 10050), Own(2, 0), Own(3, 10050)};
  ZarnMenuDlgBloodMsgManage* m = OpenList();
  ASSERT_NE(m, nullptr);
  Frame();
  EXPECT_EQ(m->m_rowCount, 3);
  EXPECT_TRUE(d.Visible(u"Manage", u"list0"));
  // Row 1 is hidden but keeps its place: the third record stays at `list2` and does not move up.
  EXPECT_FALSE(d.Visible(u"Manage", u"list1"));
  EXPECT_TRUE(d.Visible(u"Manage", u"list2"));
  EXPECT_FALSE(d.Visible(u"Manage", u"list3"));
}

TEST_F(OwnMessagesTest, OnlyAYesDeletesTheMessageUnderTheCursor) {
  // Neither 2 nor 0 is a yes. The records and the log are rebuilt for each answer.
  for (tl_int32 answer : {2, 0}) {
    online.own = {Own(1, 10050), Own(2, 10050)};
    online.erased.clear();
    ZarnMenuDlgBloodMsgManage* m = OpenList();
    ASSERT_NE(m, nullptr);
    Frame();
    Delete(m, answer);
    EXPECT_TRUE(online.erased.empty()) << answer;
    d.Close(u"Manage");
    Frame();
  }
  online.own = {Own(1, 10050), Own(2, 10050)};
  ZarnMenuDlgBloodMsgManage* m = OpenList();
  ASSERT_NE(m, nullptr);
  Frame();
  // Moves the cursor to row 1, so the yes must erase serial 2.
  Frame({143});
  Delete(m, 1);
  EXPECT_EQ(online.erased, (std::vector<tl_uint32>{2}));
  // The last row's message went: the cursor moves up one row.
  EXPECT_EQ(m->m_cursorRow, 0);
  // Deciding on an empty list only refuses.
  online.own.clear();
  // Drops earlier sounds so that the refusal's 2200 is compared alone.
  d.ClearSounds();
  Frame({150});
  EXPECT_EQ(menu->GetState(65), 2);
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2200}));
}

TEST_F(OwnMessagesTest, DeletingTheLastMessageWhileScrolledResetsTheScroll) {
  for (tl_uint32 i = 1; i <= 6; ++i) online.own.push_back(Own(i, 10050));
  ZarnMenuDlgBloodMsgManage* m = OpenList();
  ASSERT_NE(m, nullptr);
  Frame();
  // Six messages in a five-row window: five steps down select index 5, serial 6, with the scroll
  // at 1. Five messages remain after the deletion and fit without scrolling.
  for (int i = 0; i < 5; ++i) Frame({135});
  ASSERT_EQ(m->m_scrollTop, 1);
  ASSERT_EQ(m->GetSelectedRow(), 5);
  Delete(m, 1);
  EXPECT_EQ(online.erased, (std::vector<tl_uint32>{6}));
  EXPECT_EQ(m->m_scrollTop, 0);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
