/*
 * Fills the sample rings of the performance manager's timers by hand and compares the text its
 * debug page draws from them. The manager is made anew for each test, so every ring starts at
 * zero. A time is shown as a share of one frame of a thirtieth of a second, and the page hangs
 * under a root node that must be left without children when the page or the manager goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Program/PerfMan.h"

namespace NS_ZARN {
namespace {

std::u16string PerfLine(DbgMenuItem* item) { return dbgmenutest::DrawnLine(*item); }

// The cast is unchecked, so pass only items that are nodes, such as the page and its groups, not
// their lines.
std::u16string PerfTitle(DbgMenuItem* item) { return dbgmenutest::Title(*static_cast<DbgMenuNode*>(item)); }

// A node that keeps no children.
class PerfRefusingRoot : public DbgMenuNode {
 public:
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw&, tl_uint32) override {}
  void GetText(DbgMenuString& text) override { text = u"root"; }
};

class PerfManTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, CreatePerfMan()); }
  // The last test has already destroyed the manager when this runs, so DestroyPerfMan has to
  // accept a call without one.
  void TearDown() override { DestroyPerfMan(); }
  // The timer counts that make 100%. The division drops a remainder, which is too small to show at
  // one decimal.
  static tl_int64 FrameTicks() { return TLSY::TLGetRuntime()->GetTimer()->GetFrequency() / 30; }
  // As a member it outlives TearDown, so the page can still be taken out of it there.
  DbgMenuStaticLabelNode root_{u"root"};
};

TEST_F(PerfManTest, AFreshPageShowsZeroEverywhere) {
  PerfMan* perf = GetPerfMan();
  EXPECT_TRUE(PerfMan::Exists());
  perf->BuildDebugPage(&root_);
  DbgMenuStaticLabelNode* page = perf->GetDebugPage();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(u"PERF MAN", PerfTitle(page));
  ASSERT_EQ(8u, page->GetChildCount());
  const char16_t* titles[] = {u"HG GPU",   u"HG CPU",   u"SYS CPU",   u"GAME CPU",
                              u"TASK CPU", u"MENU CPU", u"EVENT CPU", u"CHR CPU"};
  for (size_t n = 0; n < 8; ++n) {
    DbgMenuItemNode* group = static_cast<DbgMenuItemNode*>(page->GetChild(n));
    EXPECT_EQ(std::u16string(titles[n]), PerfTitle(group));
    // Two summary lines and 32 timers: timer i is child 2 + i, so timer 11 is child 13.
    ASSERT_EQ(34u, group->GetChildCount());
    EXPECT_EQ(u"0.0％ (0.0％)《0.0％》[0]", PerfLine(group->GetChild(0)));
    EXPECT_EQ(u"SUM：0.0％ (0.0％)《0.0％》", PerfLine(group->GetChild(1)));
    for (size_t i = 2; i < 34; ++i) {
      const std::u16string line = PerfLine(group->GetChild(i));
      // The search begins at the colon, which leaves the timer's number and name out of the
      // comparison.
      EXPECT_NE(std::u16string::npos, line.find(u"：0.0％ (0.0％)<0.0％>《0.0％》[0]")) << n << "/" << i;
    }
  }
  DbgMenuItemNode* game = static_cast<DbgMenuItemNode*>(page->GetChild(3));
  EXPECT_EQ(u"11>AI更新：0.0％ (0.0％)<0.0％>《0.0％》[0]", PerfLine(game->GetChild(2 + 11)));
  // The HG GPU group has no names; HG CPU names its first seven timers only.
  EXPECT_EQ(u"00>：0.0％ (0.0％)<0.0％>《0.0％》[0]", PerfLine(static_cast<DbgMenuItemNode*>(page->GetChild(0))->GetChild(2)));
  // Child 9 is timer 7, the first one after the seven named timers 0 to 6.
  EXPECT_EQ(u"07>：0.0％ (0.0％)<0.0％>《0.0％》[0]", PerfLine(static_cast<DbgMenuItemNode*>(page->GetChild(1))->GetChild(9)));
}

TEST_F(PerfManTest, ShareOfOneFrame) {
  PerfMan* perf = GetPerfMan();
  PerfGroup* game = perf->GetGroup(3);
  ASSERT_NE(nullptr, game);
  // GetGroup refuses 0 and 8, though group 0 exists and GroupAt reaches it.
  EXPECT_EQ(nullptr, perf->GetGroup(0));
  EXPECT_EQ(nullptr, perf->GetGroup(8));
  // The writer advanced the ring from 31 to 0 and wrote one frame and half a frame.
  PerfTimer& ai = game->Timer(11);
  // A ring has 32 slots and newest picks the one shown as current. The slot's first value gives
  // the leading percentage, its second the one in round brackets.
  ai.newest = 0;
  ai.samples[0][0] = FrameTicks();
  ai.samples[0][1] = FrameTicks() / 2;
  PerfTimer& other = game->Timer(20);
  other.samples[31][0] = FrameTicks() / 4;  // an older sample of another timer
  dbgmenutest::RecordingDraw draw;
  PerfMan::DrawEntry(game, draw, 11);
  EXPECT_EQ(u"11>AI更新：100.0％ (50.0％)<50.0％>《100.0％》[0]", draw.lines.back());
  // Entry -2 is the SUM line and -1 the group's own record; 0 and up are timers. Here 100 + 25 =
  // 125 and 50 + 0 = 50.
  PerfMan::DrawEntry(game, draw, -2);
  // Newest samples: AI's 100 and the other's 25 (its newest is still 31).
  EXPECT_EQ(u"SUM：125.0％ (50.0％)《125.0％》", draw.lines.back());
  // The record's newest slot is still 31, so two frames' worth of counts there reads as 200%.
  game->records[0].samples[31][0] = FrameTicks() * 2;
  PerfMan::DrawEntry(game, draw, -1);
  EXPECT_EQ(u"200.0％ (0.0％)《200.0％》[0]", draw.lines.back());
  // A negative newest index counts modulo 32 upwards.
  ai.newest = -32;
  // -32 is a multiple of 32, so slot 0 is read again and the line matches the earlier one.
  PerfMan::DrawEntry(game, draw, 11);
  EXPECT_EQ(u"11>AI更新：100.0％ (50.0％)<50.0％>《100.0％》[0]", draw.lines.back());
}

TEST_F(PerfManTest, PagesOnlyUnderARootAndRemovable) {
  PerfMan* perf = GetPerfMan();
  perf->BuildDebugPage(nullptr);
  EXPECT_EQ(nullptr, perf->GetDebugPage());
  PerfRefusingRoot refusing;
  perf->BuildDebugPage(&refusing);
  EXPECT_EQ(nullptr, perf->GetDebugPage());
  // A refused page leaves no group pointing at a node, and the build below starts afresh.
  EXPECT_EQ(nullptr, perf->GroupAt(0).node);
  perf->BuildDebugPage(&root_);
  ASSERT_NE(nullptr, perf->GetDebugPage());
  EXPECT_NE(nullptr, perf->GroupAt(7).node);
  perf->RemoveDebugPage();
  EXPECT_EQ(nullptr, perf->GetDebugPage());
  EXPECT_EQ(nullptr, perf->GroupAt(7).node);
  EXPECT_EQ(0u, root_.GetChildCount());
  perf->BuildDebugPage(&root_);
  // Destroyed with its page still up, the manager must detach it, or the root would keep a dead
  // child.
  DestroyPerfMan();
  EXPECT_EQ(0u, root_.GetChildCount());
}

}  // namespace
}  // namespace NS_ZARN
