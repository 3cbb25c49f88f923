// The debug pages of the world menus: the tendency screen's "QWC Menu" with a page per
// pair whose tweakers edit the pair's values within -200..200, the warp list's and the
// gesture palette's pages over their fields; built under the menu manager's debug node
// while the dialog lives, gone with it, none without a node.
#include <gtest/gtest.h>

#include <string>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/MenuInGame/World/ZarnMenuDlgGestureExe.h"
#include "Source/MenuInGame/World/ZarnMenuDlgQWC.h"
#include "Source/MenuInGame/World/ZarnMenuDlgWarp.h"
#include "Source/Menu/MenuWarp.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// Opens the dialogs by class name on one bare layout and looks for their pages by title among the
// children of the menu manager's debug node. The link is checked both ways: stepping a tweaker
// must change the dialog's field, and a field written by the test must appear in the drawn line.
// The driver decides whether pages exist at all, by being built with a root node or without one.
// After a close, a frame has to run before the page is looked for again.
const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "control st Static\n"
    "dialog page n st 0 0 1280 720 65535 65535 65535 65535 65535\n";

// Searches direct children and returns the first match. Children that are not item nodes are
// skipped, and a null node gives null, the same answer as a title that is not there.
DbgMenuItemNode* FindPage(DbgMenuItemNode* node, const std::u16string& title) {
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* page = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i));
    if (page && dbgmenutest::Title(*page) == title) return page;
  }
  return nullptr;
}

class WorldDebugPagesTest : public ::testing::Test {
 protected:
  // The layout text has to be turned into bytes and added before a dialog can be opened on it. The
  // node found here belongs to the menu manager; the test just borrows it.
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    node = d.menu->GetDebugNode();
    ASSERT_NE(node, nullptr);
  }
  // Must stay declared before the driver, which takes its address: members are built in this order
  // and destroyed in reverse, so the root outlives the driver.
  DbgMenuStaticLabelNode root{u"root"};
  MenuScriptDriver d{&root};
  DbgMenuItemNode* node = nullptr;
  const DbgMenuInput increase = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput decrease = dbgmenutest::Input(DbgMenuInput::kDecrease);
};

TEST_F(WorldDebugPagesTest, TheTendencyPagesEditTheirPairsWithinTheirRange) {
  auto* qwc = dynamic_cast<ZarnMenuDlgQWC*>(d.Open(u"QWC", u"page", u"ZarnMenuDlgQWC"));
  ASSERT_NE(qwc, nullptr);
  DbgMenuItemNode* page = FindPage(node, u"QWC Menu");
  ASSERT_NE(page, nullptr);
  // The dialog must hold the very page that hangs under the node, not a second one with the same
  // title.
  EXPECT_EQ(qwc->GetDebugNode(), page);
  struct Pair {
    const char16_t* title;
    tl_int32 pair;
  };
  // The pages follow a display order of their own, so the first one edits pair 4 and the third
  // pair 0. The second column ties each title to its index in the dialog's pairs; a page bound to
  // the wrong pair leaves the expected one unchanged.
  const Pair pairs[7] = {{u"QWC - 【王城】", 4}, {u"QWC - 【古砦】", 3}, {u"QWC - 【牢城】", 0},
                         {u"QWC - 【不浄】", 5}, {u"QWC - 【坑道】", 2}, {u"QWC - 【北限】", 1},
                         {u"QWC - StonePillar【石柱】", 6}};
  ASSERT_EQ(page->GetChildCount(), 7u);
  for (tl_size i = 0; i < 7; ++i) {
    auto* sub = dynamic_cast<DbgMenuItemNode*>(page->GetChild(i));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(dbgmenutest::Title(*sub), pairs[i].title) << i;
    ASSERT_EQ(sub->GetChildCount(), 2u);
    // A reference, not a copy: the test sets the start values through it and sees the tweakers'
    // edits in it.
    TendencyPair& values = qwc->pairs[pairs[i].pair];
    // Both values lie 0.05 inside the limits, less than one step, so a full step would reach
    // 200.05 or -200.05 and has to be cut.
    values = TendencyPair{199.95f, -199.95f};
    // Just the label is compared, 16 characters here and 15 below; the number is checked once it
    // stands at the limit.
    EXPECT_EQ(dbgmenutest::DrawnLine(*sub->GetChild(0)).substr(0, 16), u"White - Black : ");
    EXPECT_EQ(dbgmenutest::DrawnLine(*sub->GetChild(1)).substr(0, 15), u"Left - Right : ");
    // A step of 0.1 stops at the range's ends.
    sub->GetChild(0)->Update(increase, 0);
    sub->GetChild(1)->Update(decrease, 0);
    EXPECT_FLOAT_EQ(values.whiteBlack, 200.0f) << i;
    EXPECT_FLOAT_EQ(values.leftRight, -200.0f) << i;
    EXPECT_EQ(dbgmenutest::DrawnLine(*sub->GetChild(0)), u"White - Black : 200.00 ") << i;
    // The step down starts from the limited value: 200 - 0.1 = 199.9. Had 200.05 been kept behind
    // the limit, the result would be 199.95, outside the tolerance.
    sub->GetChild(0)->Update(decrease, 0);
    EXPECT_NEAR(values.whiteBlack, 199.9f, 1e-3f) << i;
  }
  d.Close(u"QWC");
  d.Frame();
  EXPECT_EQ(FindPage(node, u"QWC Menu"), nullptr);
}

TEST_F(WorldDebugPagesTest, TheWarpListAndThePaletteShowTheirFields) {
  auto* warp = dynamic_cast<ZarnMenuDlgWarp*>(d.Open(u"Warp", u"page", u"ZarnMenuDlgWarp"));
  ASSERT_NE(warp, nullptr);
  auto* palette = dynamic_cast<ZarnMenuDlgGestureExe*>(d.Open(u"Gesture", u"page", u"ZarnMenuDlgGestureExe"));
  ASSERT_NE(palette, nullptr);
  DbgMenuItemNode* warpPage = FindPage(node, u"ZarnMenuDlgWarp");
  DbgMenuItemNode* palettePage = FindPage(node, u"ZarnMenuDlgGestureExe");
  ASSERT_NE(warpPage, nullptr);
  ASSERT_NE(palettePage, nullptr);
  // The origin lives in the shared warp record and not in the dialog, so the page has to read both
  // places. The record outlasts the dialog and is reset at the end of the test.
  WarpMenuRecord::Get().origin = 1021960;
  warp->confirmPending = 1;
  warp->finishingWait = 1;
  // Two of the five wait lines are expected at 1 and the others at 0, so a line bound to a
  // neighbouring field shows the wrong digit.
  const char16_t* const warpLines[7] = {u"WarpOrigin : 1021960", u"WarpRequested : 0", u"Notice Wait : 0",
                                        u"Confirm Wait : 1",     u"Close Wait : 0",    u"Open Anim Wait : 0",
                                        u"Finish Anim Wait : 1"};
  // The count is asserted first because the loop fetches children by index without checking them.
  ASSERT_EQ(warpPage->GetChildCount(), 7u);
  for (tl_size i = 0; i < 7; ++i) EXPECT_EQ(dbgmenutest::DrawnLine(*warpPage->GetChild(i)), warpLines[i]) << i;
  palette->selected = 5;
  palette->cursorMoved = 1;
  ASSERT_EQ(palettePage->GetChildCount(), 2u);
  EXPECT_EQ(dbgmenutest::DrawnLine(*palettePage->GetChild(0)), u"Select Index : 5");
  EXPECT_EQ(dbgmenutest::DrawnLine(*palettePage->GetChild(1)), u"Cursor Moved : 1");
  d.Close(u"Warp");
  d.Close(u"Gesture");
  // One frame is enough to remove both pages after the two closes.
  d.Frame();
  EXPECT_EQ(FindPage(node, u"ZarnMenuDlgWarp"), nullptr);
  EXPECT_EQ(FindPage(node, u"ZarnMenuDlgGestureExe"), nullptr);
  // Puts the shared record back to its defaults, so the origin set above does not reach later
  // tests in the same process.
  WarpMenuRecord::Get() = WarpMenuRecord();
}

// Without a debug node the dialogs build no page.
TEST(WorldDebugPages, NoPageWithoutADebugNode) {
  // Built without a root, unlike the fixture's driver, which is why this test stands outside the
  // fixture.
  MenuScriptDriver d;
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
  auto* qwc = dynamic_cast<ZarnMenuDlgQWC*>(d.Open(u"QWC", u"page", u"ZarnMenuDlgQWC"));
  auto* warp = dynamic_cast<ZarnMenuDlgWarp*>(d.Open(u"Warp", u"page", u"ZarnMenuDlgWarp"));
  auto* palette = dynamic_cast<ZarnMenuDlgGestureExe*>(d.Open(u"Gesture", u"page", u"ZarnMenuDlgGestureExe"));
  // The dialogs must still open normally; only then does a null debug node mean that no page was
  // built.
  ASSERT_TRUE(qwc && warp && palette);
  EXPECT_EQ(qwc->GetDebugNode(), nullptr);
  EXPECT_EQ(warp->GetDebugNode(), nullptr);
  EXPECT_EQ(palette->GetDebugNode(), nullptr);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
