// The contents help: the manager's counted items and groups, the point and neighbour
// look-ups with the direction test, the items a layout registers while it holds them, and
// the pop-up's input, text, cursor and placement beside its item.
#include <string>
#include <vector>

#include "Source/MenuInGame/World/ZarnMenuDlgContentsHelp.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/MenuContentsHelp.h"

namespace NS_ZARN::menudriver {
namespace {

// Items of group 4: 0 at the top left, 1 to its right, 2 below 0; 0's up link wraps to 2,
// which lies far below it.
const char kHelpLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape a Null i16:100 i16:100 i16:200 i16:140\n"
    "shape b Null i16:300 i16:100 i16:400 i16:140\n"
    "shape c Null i16:100 i16:500 i16:200 i16:540\n"
    "shape txt Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "control i0 ZarnMenuDlgObjContentsHelpItem i32:4 i32:0 i32:2 i32:1 i32:2 i32:-1 i32:19000\n"
    "control i1 ZarnMenuDlgObjContentsHelpItem i32:4 i32:1 i32:-1 i32:-1 i32:-1 i32:0 i32:19001\n"
    "control i2 ZarnMenuDlgObjContentsHelpItem i32:4 i32:2 i32:0 i32:-1 i32:0 i32:-1 i32:-1\n"
    "dialog items n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object item0 a i0\nobject item1 b i1\nobject item2 c i2\n"
    "dialog items2 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object item0 a i0\n"
    "dialog r05 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject R05_pop_up r st\n";

class ContentsHelpTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    Load(kHelpLayout);
    help = MenuContentsHelpManImp::GetInstance();
    ASSERT_NE(help, nullptr);
    ContentsHelpRequest::Get() = ContentsHelpRequest();
  }
  void TearDown() override { ContentsHelpRequest::Get() = ContentsHelpRequest(); }
  ZarnMenuDlgContentsHelp* OpenHelp(tl_uint8 group, tl_uint8 first) {
    ContentsHelpRequest::Get().group = group;
    ContentsHelpRequest::Get().layout = first;
    auto* h = Open<ZarnMenuDlgContentsHelp>(u"Help", u"r05", u"ZarnMenuDlgContentsHelp");
    if (h) {
      h->SetVisible(true);
      h->SetActive(true);
    }
    return h;
  }
  MenuContentsHelpManImp* help = nullptr;
};

TEST_F(ContentsHelpTest, ItemsAreCountedAndTheirGroupGoesWithTheLast) {
  const tl_float32 rect[4] = {10.0f, 10.0f, 20.0f, 20.0f};
  ASSERT_TRUE(help->AddItem(rect, 9, 1, -1, -1, -1, -1, 500));
  ASSERT_TRUE(help->AddItem(rect, 9, 1, -1, -1, -1, -1, 501));
  ASSERT_TRUE(help->AddItem(rect, 9, 2, -1, -1, -1, -1, 502));
  EXPECT_EQ(help->GetMessageId(9, 1), 501);
  help->ReleaseItem(9, 1);
  EXPECT_EQ(help->GetMessageId(9, 1), 501);  // registered twice: still there
  help->ReleaseItem(9, 1);
  EXPECT_EQ(help->GetMessageId(9, 1), -1);
  ASSERT_NE(help->FindGroup(9), nullptr);
  help->ReleaseItem(9, 7);  // not an item of the group: nothing
  help->ReleaseItem(9, 2);
  EXPECT_EQ(help->FindGroup(9), nullptr);
  tl_float32 out[4];
  EXPECT_FALSE(help->GetItemRect(9, 2, out));
  EXPECT_EQ(help->ItemAtPoint(9, 15.0f, 15.0f), 255);
}

TEST_F(ContentsHelpTest, ALayoutRegistersItsItemsWhileItHoldsThem) {
  ASSERT_NE(d.Open(u"Items", u"items", u""), nullptr);
  ASSERT_NE(d.Open(u"Items2", u"items2", u""), nullptr);
  EXPECT_EQ(help->GetMessageId(4, 0), 19000);
  EXPECT_EQ(help->FindItem(4, 0)->refCount, 2);
  struct Case {
    float x, y;
    tl_uint8 item;
  };
  for (const Case& c : {Case{150, 120, 0}, Case{300, 140, 1}, Case{150, 520, 2}, Case{250, 120, 255}}) {
    EXPECT_EQ(help->ItemAtPoint(4, c.x, c.y), c.item) << c.x << " " << c.y;
  }
  EXPECT_EQ(help->ItemAtPoint(5, 150, 120), 255);
  d.Close(u"Items2");
  Frame();
  EXPECT_EQ(help->FindItem(4, 0)->refCount, 1);
  d.Close(u"Items");
  Frame();
  EXPECT_EQ(help->FindGroup(4), nullptr);
}

TEST_F(ContentsHelpTest, TheHelpCursorFollowsTheLinksTheDirectionTestAllows) {
  ASSERT_NE(d.Open(u"Items", u"items", u""), nullptr);
  ZarnMenuDlgContentsHelp* h = OpenHelp(4, 0);
  ASSERT_NE(h, nullptr);
  struct Case {
    tl_uint8 from;
    tl_int32 bit;
    tl_uint8 to;
  };
  // Up from 0 leads to 2, far below, and down from 2 back up to 0: the tested steps stay,
  // the free ones follow.
  const Case cases[] = {{0, 134, 0}, {0, 142, 2}, {2, 135, 2}, {2, 143, 0},
                        {0, 136, 1}, {1, 137, 0}, {1, 135, 1}, {0, 137, 0}};
  for (const Case& c : cases) {
    h->currentItem = c.from;
    d.ClearSounds();
    Frame({c.bit});
    EXPECT_EQ(h->currentItem, c.to) << int(c.from) << " " << c.bit;
    EXPECT_EQ(d.Sounds().size(), c.from != c.to ? 1u : 0u) << int(c.from) << " " << c.bit;
  }
  // The cursor covers the item; the message is the item's, kept over an item without one.
  h->currentItem = 1;
  Frame();
  EXPECT_EQ(h->messageId, 19001);
  const EzMenu::EzMenuRect cursor = h->FindDlgObj(u"cursor")->GetRect();
  EXPECT_EQ(cursor.left, 300.0f);
  EXPECT_EQ(cursor.bottom, 140.0f);
  h->currentItem = 2;
  Frame();
  EXPECT_EQ(h->messageId, 19001);
  // A pointer's choice moves the cursor once.
  ContentsHelpRequest::Get().pendingLayout = 0;
  Frame();
  EXPECT_EQ(h->currentItem, 0);
  EXPECT_EQ(ContentsHelpRequest::Get().pendingLayout, 255);
  // Input 154 ends the help at once.
  menu->SetState(67, 1);
  Frame({154});
  EXPECT_EQ(menu->GetState(67), 0);
}

TEST_F(ContentsHelpTest, ThePopUpGoesBesideItsItemByTheScreensMiddle) {
  ZarnMenuDlgContentsHelp* h = OpenHelp(4, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->popupObject, nullptr);
  // The pop-up is 100 x 40.
  struct Case {
    float item[4];
    float left, top;
  };
  const Case cases[] = {
      {{100, 100, 300, 140}, 100, 140},  // left of the middle: below, left edges aligned
      {{600, 100, 700, 140}, 600, 140},  // across the middle: centred below
      {{700, 200, 900, 260}, 800, 260},  // right of the middle: below, right edges aligned
      {{540, 300, 640, 340}, 640, 300},  // an edge on the middle: right of it, tops aligned
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) h->itemRect[k] = c.item[k];
    h->LayoutPopup();
    const EzMenu::EzMenuRect r = h->popupObject->GetRect();
    EXPECT_EQ(r.left, c.left) << c.item[0];
    EXPECT_EQ(r.top, c.top) << c.item[0];
    EXPECT_EQ(r.right - r.left, 100.0f);
    EXPECT_EQ(r.bottom - r.top, 40.0f);
  }
}

TEST_F(ContentsHelpTest, CancelPlaysTheCloseAndItsEndClosesTheHelp) {
  ZarnMenuDlgContentsHelp* h = OpenHelp(4, 0);
  ASSERT_NE(h, nullptr);
  menu->SetState(67, 1);
  h->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  EXPECT_EQ(h->currentAnimation, 1);
  EXPECT_EQ(menu->GetState(67), 1);
  help->closeRequest = 1;
  Frame();
  EXPECT_EQ(help->closeRequest, 0);
  EXPECT_EQ(h->requestedAnimation, 2);
  ASSERT_GE(d.RunUntilState(67, 0, 30), 0);
  EXPECT_EQ(h->currentAnimation, 2);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
