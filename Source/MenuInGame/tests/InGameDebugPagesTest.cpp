// The debug pages of the start menu, the system menu, the title tab and the back plate:
// built under the menu manager's debug node while the dialog lives, their switches and
// labels reading and writing the dialog, gone with it; none without a debug node.
#include <gtest/gtest.h>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/Frames/ZarnMenuDlgCommonFrames.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/MenuInGame/ZarnMenuDlgSystem.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// Only direct children are searched, the first match wins, and children that are not item nodes
// are skipped by the cast. A null node or an unknown title gives null, so the same call proves
// that a page is there and, after a close, that it is gone. The title must match whole, both
// halves around the bar included.
DbgMenuItemNode* FindPage(DbgMenuItemNode* node, const std::u16string& title) {
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* page = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i));
    if (page && dbgmenutest::Title(*page) == title) return page;
  }
  return nullptr;
}

class InGameDebugPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kStartMenuLayoutText);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"r00-00", layout.bytes));
    node = d.menu->GetDebugNode();
    ASSERT_NE(node, nullptr);
  }
  // Declared before the driver, which takes its address: members are destroyed in reverse order,
  // so the root outlives the driver.
  DbgMenuStaticLabelNode root{u"root"};
  MenuScriptDriver d{&root};
  DbgMenuItemNode* node = nullptr;
  const DbgMenuInput increase = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
};

TEST_F(InGameDebugPagesTest, TheStartMenusSwitchesFlipItsPadInputAndCursor) {
  // Compared again at the end, so a page left behind under any other title would also show.
  const tl_size before = node->GetChildCount();
  auto* tab = dynamic_cast<ZarnMenuDlgStartTab*>(d.Open(u"StartTab", u"r00", u"ZarnMenuDlgStartTab"));
  ASSERT_NE(tab, nullptr);
  DbgMenuItemNode* page = FindPage(node, u"スタートタブ|ZarnMenuDlgStartTab");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(tab->GetDebugNode(), page);
  ASSERT_EQ(page->GetChildCount(), 2u);
  struct Switch {
    tl_size child;
    bool ZarnMenuDlgStartTab::*field;
    const char16_t* label;
  };
  for (const Switch& s : {Switch{0, &ZarnMenuDlgStartTab::inputEnabled, u"Pad Enable : "},
                          Switch{1, &ZarnMenuDlgStartTab::cursorVisible, u"Cursor Show:"}}) {
    DbgMenuItem* item = page->GetChild(s.child);
    const bool was = tab->*s.field;
    // Taken before the update, because the last check needs the old text: the prefix is fixed and
    // the rest has to change with the flag.
    const std::u16string line = dbgmenutest::DrawnLine(*item);
    EXPECT_EQ(line.substr(0, std::u16string(s.label).size()), s.label);
    item->Update(increase, 0);
    EXPECT_NE(tab->*s.field, was);
    EXPECT_NE(dbgmenutest::DrawnLine(*item), line);
  }
  d.Close(u"StartTab");
  d.Frame();
  EXPECT_EQ(FindPage(node, u"スタートタブ|ZarnMenuDlgStartTab"), nullptr);
  EXPECT_EQ(node->GetChildCount(), before);
}

TEST_F(InGameDebugPagesTest, TheSystemMenusSwitchForcesMultiplayerAndGreysQuitting) {
  auto* menu = dynamic_cast<ZarnMenuDlgSystem*>(d.Open(u"System", u"i06", u"ZarnMenuDlgSystem"));
  ASSERT_NE(menu, nullptr);
  d.SendProperty(u"System", 1004, 0);
  d.Frame();
  // The starting value matters: it is 0 here, so the 1 read further down comes from the switch and
  // not from the opening.
  EXPECT_EQ(menu->quitUnavailable, 0);
  DbgMenuItemNode* page = FindPage(node, u"システムメニュー|System Menu");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 1u);
  const std::u16string label = u"強制 マルチ状態|Force multi mode:";
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)).substr(0, label.size()), label);
  page->GetChild(0)->Update(increase, 0);
  EXPECT_TRUE(menu->forceMultiMode);
  // The flag is checked straight after the switch, but quitUnavailable only after a frame, in
  // which the dialog takes the flag over.
  d.Frame();
  EXPECT_EQ(menu->quitUnavailable, 1);
  // Rows count from 0 and quitting is row 4, so with quitting unavailable the last row moves up to
  // 3.
  EXPECT_EQ(menu->LastRow(), 3);
  d.Close(u"System");
  d.Frame();
  EXPECT_EQ(FindPage(node, u"システムメニュー|System Menu"), nullptr);
}

TEST_F(InGameDebugPagesTest, TheTitleTabsPageShowsItsRequestAndStartsTheTab) {
  auto* tab = dynamic_cast<ZarnMenuDlgCommonTab*>(d.Open(u"commontab", u"r00", u"ZarnMenuDlgCommonTab"));
  ASSERT_NE(tab, nullptr);
  auto* plate = d.Open(u"backplate", u"r00", u"ZarnMenuDlgCommonBackPlate");
  ASSERT_NE(plate, nullptr);
  DbgMenuItemNode* page = FindPage(node, u"ZarnMenuDlgCommonTab");
  ASSERT_NE(page, nullptr);
  DbgMenuItemNode* platePage = FindPage(node, u"ZarnMenuDlgCommonBackPlate");
  ASSERT_NE(platePage, nullptr);
  EXPECT_EQ(platePage->GetChildCount(), 0u);
  ASSERT_EQ(page->GetChildCount(), 4u);
  // Written after the page was built, so the labels pass only if they read the fields when drawn;
  // values copied at building would show the old numbers.
  tab->m_iconId = 5009;
  tab->m_msgId = 14001;
  tab->m_delayCnt = 3;
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"m_iconId : 5009");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(1)), u"m_msgId : 14001");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(2)), u"m_delayCnt : 3");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(3)), u"Start Common Tab[push enter]");
  // The push item shows the tab with key 11's request.
  tl_int32 icon = -1, msg = -1;
  // The lookup fills both numbers, and taking the expected pair from it keeps the test right when
  // the table's values change.
  ASSERT_TRUE(CommonTabLookup(11, icon, msg));
  page->GetChild(3)->Update(decide, 0);
  // Read without a frame in between: the push item must set the state and both request numbers
  // within its own Update.
  EXPECT_EQ(d.State(ZarnMenuDlgCommonTab::kShownState), 1);
  EXPECT_EQ(d.menu->GetCommonTabIcon(), icon);
  EXPECT_EQ(d.menu->GetCommonTabMsg(), msg);
  d.Close(u"commontab");
  d.Close(u"backplate");
  d.Frame();
  EXPECT_EQ(FindPage(node, u"ZarnMenuDlgCommonTab"), nullptr);
  EXPECT_EQ(FindPage(node, u"ZarnMenuDlgCommonBackPlate"), nullptr);
}

// Without a debug node the dialogs build no page and work as before.
TEST(InGameDebugPages, NoPageWithoutADebugNode) {
  // Built without a root, unlike the fixture's driver, which leaves the menu manager with no debug
  // node.
  MenuScriptDriver d;
  EXPECT_EQ(d.menu->GetDebugNode(), nullptr);
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kStartMenuLayoutText);
  ASSERT_TRUE(d.AddLayout(u"r00-00", layout.bytes));
  auto* tab = dynamic_cast<ZarnMenuDlgStartTab*>(d.Open(u"StartTab", u"r00", u"ZarnMenuDlgStartTab"));
  auto* menu = dynamic_cast<ZarnMenuDlgSystem*>(d.Open(u"System", u"i06", u"ZarnMenuDlgSystem"));
  auto* common = dynamic_cast<ZarnMenuDlgCommonTab*>(d.Open(u"commontab", u"r00", u"ZarnMenuDlgCommonTab"));
  // All three must still open as their own classes; a failed open or a wrong class gives null
  // here.
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(tab->GetDebugNode(), nullptr);
  EXPECT_EQ(menu->GetDebugNode(), nullptr);
  EXPECT_EQ(common->debugNode, nullptr);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
