// The view driver over a small tree through the manager: nothing is drawn while the menu
// is closed; the toggle opens it; the cursor moves one entry (wrapping) or a page of rows
// with the fast key; decide enters pages (nodes and replacement pages), cancel leaves
// them; the entry under the cursor gets decrease, increase and decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/DbgMenuViewDriver.h"

namespace NS_ZARN {
namespace {

class DriverTextDrawer : public DbgMenuDrawer {
 public:
  void ResetState() override {}
  void SetTextSize(tl_float32) override {}
  void SetTextScale(tl_float32, tl_float32) override {}
  void ClearTextMode() override {}
  void SetLayerValue(tl_int32) override {}
  void SetBlendMode(tl_uint32) override {}
  void SetFrameSetting(tl_uint32) override {}
  void SetColor(const tl_float32 (&)[4]) override {}
  void FillRect(tl_float32, tl_float32, tl_float32, tl_float32) override { ++rects; }
  void Text(tl_float32 x, tl_float32 y, const tl_wchar* text) override { texts.push_back({x, y, text}); }

  struct Drawn {
    float x, y;
    std::u16string text;
  };
  std::vector<Drawn> texts;
  int rects = 0;
};

class DriverLinks : public DbgMenuViewLinks {
 public:
  void ReadWindowSettings(DbgMenuWindowSettings& s) override {
    s.sizeY = 150.0f;  // (150 - 30) / 30 = 4 visible rows
  }
  bool ReadPad(DbgMenuPadState& state) override {
    state = pad;
    return true;
  }
  DbgMenuDrawer* GetDrawer() override { return &drawer; }
  DbgMenuPadState pad;
  DriverTextDrawer drawer;
};

struct DriverOwner {
  int actions = 0;
  DbgMenuItemNode* built = nullptr;
};

void DriverAct(DriverOwner* owner, tl_int32) { ++owner->actions; }
DbgMenuItem* DriverBuildPage(DriverOwner* owner, const DbgMenuInput& input, tl_int32) {
  if ((input.flags & DbgMenuInput::kDecide) && !owner->built) {
    owner->built = NewDbgMenuStaticLabelNode(u"BUILT");
    AddDbgMenuStaticLabel(owner->built, u"built line");
  }
  return owner->built;
}
void DriverBuildLine(DriverOwner*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"[open built]"); }

class DbgMenuViewDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbgMenuMan::SetLinks(&links_);
    DbgMenuMan::Create();
    man_ = DbgMenuMan::GetInstance();
    ASSERT_NE(nullptr, man_);
    man_->CreateViews();
    root_ = NewDbgMenuStaticLabelNode(u"ROOT");
    page_ = AddDbgMenuStaticLabelNode(root_, u"PAGE");
    AddDbgMenuStaticLabel(page_, u"inside");
    AddDbgMenuTweaker<tl_int32>(page_, &value_, u"value %d", 0, 100, 1, 1, 1.0f);
    for (int i = 0; i < 6; ++i) {
      labels_[i] = u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i));
      AddDbgMenuStaticLabel(root_, labels_[i].c_str());
    }
    DbgMenuAddOwned(root_, new DbgMenuCbLabel<DriverOwner>(u"act", &owner_, &DriverAct, 0));
    DbgMenuAddOwned(root_, new DbgMenuEzReplaceCbItem<DriverOwner>(&owner_, &DriverBuildPage, &DriverBuildLine, 0));
  }
  void TearDown() override {
    DbgMenuDeleteEntry(owner_.built);
    DbgMenuDeleteEntry(root_);
    DbgMenuMan::Destroy();
    DbgMenuMan::SetLinks(nullptr);
  }
  // One frame with the navigation keys (and the held word).
  void Frame(tl_uint32 nav, tl_uint32 held = 0) {
    links_.drawer.texts.clear();
    links_.drawer.rects = 0;
    links_.pad.nav = nav;
    links_.pad.held = held;
    man_->Step(root_, 1.0f / 30.0f);
  }
  bool Drawn(const std::u16string& text) const {
    for (const auto& t : links_.drawer.texts) {
      if (t.text == text) return true;
    }
    return false;
  }
  // How often the text was drawn this frame.
  int DrawnCount(const std::u16string& text) const {
    int n = 0;
    for (const auto& t : links_.drawer.texts) n += t.text == text ? 1 : 0;
    return n;
  }
  // The entry under the view's cursor on the shown page, as its line.
  tl_int32 Cursor(tl_int32 view = 0) const {
    DbgMenuItemNode* page = DbgMenuViewDriver::FindPage(root_, view, nullptr, nullptr);
    DbgMenuItem* entry = DbgMenuViewDriver::CursorEntry(page, view);
    for (tl_size i = 0; i < page->GetChildCount(); ++i) {
      if (page->GetChild(i) == entry) return static_cast<tl_int32>(i);
    }
    return -1;
  }

  DriverLinks links_;
  DbgMenuMan* man_ = nullptr;
  DbgMenuStaticLabelNode* root_ = nullptr;
  DbgMenuStaticLabelNode* page_ = nullptr;
  DriverOwner owner_;
  tl_int32 value_ = 5;
  std::u16string labels_[6];
};

using DriverPad = DbgMenuPadState;

TEST_F(DbgMenuViewDriverTest, NothingIsDrawnWhileClosedAndTheToggleOpensAndCloses) {
  Frame(DriverPad::kNavDown);
  EXPECT_FALSE(man_->IsOpen());
  EXPECT_TRUE(links_.drawer.texts.empty());
  EXPECT_EQ(0, links_.drawer.rects);
  EXPECT_EQ(0, Cursor());  // keys do nothing while closed
  Frame(DriverPad::kNavToggle);
  EXPECT_TRUE(man_->IsOpen());
  // The header (the active view's "■" and the root's title), the visible rows, the cursor.
  EXPECT_TRUE(Drawn(u"■ROOT"));
  EXPECT_TRUE(Drawn(u"PAGE"));
  EXPECT_TRUE(Drawn(u"line 2"));
  EXPECT_FALSE(Drawn(u"line 3"));  // four rows: PAGE and lines 0 to 2
  EXPECT_TRUE(Drawn(u"◆") || Drawn(u"◇"));
  EXPECT_GT(links_.drawer.rects, 0);
  Frame(DriverPad::kNavToggle);
  EXPECT_FALSE(man_->IsOpen());
  EXPECT_TRUE(links_.drawer.texts.empty());
}

TEST_F(DbgMenuViewDriverTest, TheCursorMovesOneEntryOrAPageAndScrollsIntoView) {
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavDown);
  EXPECT_EQ(1, Cursor());
  Frame(DriverPad::kNavUp);
  Frame(DriverPad::kNavUp);  // wraps to the last entry
  EXPECT_EQ(8, Cursor());
  EXPECT_TRUE(Drawn(u"[open built]"));
  EXPECT_FALSE(Drawn(u"PAGE"));  // scrolled to show the last rows
  Frame(DriverPad::kNavDown);  // wraps to the first
  EXPECT_EQ(0, Cursor());
  // With the fast key a page of four rows at a time, stopping at the ends.
  Frame(DriverPad::kNavDown, DbgMenuHgDraw::kFastBit);
  EXPECT_EQ(4, Cursor());
  Frame(DriverPad::kNavDown, DbgMenuHgDraw::kFastBit);
  Frame(DriverPad::kNavDown, DbgMenuHgDraw::kFastBit);
  EXPECT_EQ(8, Cursor());
  Frame(DriverPad::kNavUp, DbgMenuHgDraw::kFastBit);
  Frame(DriverPad::kNavUp, DbgMenuHgDraw::kFastBit);
  Frame(DriverPad::kNavUp, DbgMenuHgDraw::kFastBit);
  EXPECT_EQ(0, Cursor());
  // While the window's move key is held the keys steer the window, not the cursor.
  Frame(DriverPad::kNavDown, DbgMenuHgDraw::kMoveBit);
  EXPECT_EQ(0, Cursor());
}

TEST_F(DbgMenuViewDriverTest, DecideEntersAPageCancelLeavesItAndEntriesTakeTheirInput) {
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavDecide);
  EXPECT_EQ(page_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  Frame(0);
  EXPECT_TRUE(Drawn(u"■PAGE"));
  EXPECT_TRUE(Drawn(u"■ROOT"));  // the page above, as the second header line
  EXPECT_TRUE(Drawn(u"inside"));
  EXPECT_FALSE(Drawn(u"line 0"));
  // The tweaker: right increases, left decreases, x10 with the fast key.
  Frame(DriverPad::kNavDown);
  Frame(DriverPad::kNavRight);
  EXPECT_EQ(6, value_);
  Frame(DriverPad::kNavLeft);
  Frame(DriverPad::kNavLeft);
  EXPECT_EQ(4, value_);
  Frame(DriverPad::kNavRight, DbgMenuHgDraw::kFastBit);
  EXPECT_EQ(14, value_);
  // Cancel goes back to the root with its cursor where it was; on the root it stays.
  Frame(DriverPad::kNavCancel);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  EXPECT_EQ(0, Cursor());
  Frame(DriverPad::kNavCancel);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  EXPECT_TRUE(man_->IsOpen());
  // Decide on a label hands it the decide once.
  Frame(DriverPad::kNavUp);
  Frame(DriverPad::kNavUp);
  EXPECT_EQ(7, Cursor());
  Frame(DriverPad::kNavDecide);
  Frame(0);
  EXPECT_EQ(1, owner_.actions);
}

TEST_F(DbgMenuViewDriverTest, AReplacementEntryIsEnteredThroughThePageItBuilds) {
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavUp);
  EXPECT_EQ(8, Cursor());
  EXPECT_EQ(nullptr, owner_.built);
  Frame(DriverPad::kNavDecide);
  ASSERT_NE(nullptr, owner_.built);
  EXPECT_EQ(owner_.built, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  Frame(0);
  EXPECT_TRUE(Drawn(u"■BUILT"));
  EXPECT_TRUE(Drawn(u"built line"));
  Frame(DriverPad::kNavCancel);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  // The holder drops its page: the view stays on the root and can enter it again.
  DbgMenuRemoveOwned(owner_.built);
  Frame(0);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  Frame(DriverPad::kNavDecide);
  ASSERT_NE(nullptr, owner_.built);
  EXPECT_EQ(owner_.built, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
}

TEST_F(DbgMenuViewDriverTest, RemovingTheEntryUnderTheCursorLeavesTheViewOnAValidEntry) {
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavDecide);  // into PAGE
  Frame(DriverPad::kNavDown);    // on the tweaker
  // The page goes while open: the view is back on the root.
  DbgMenuStaticLabelNode* page = page_;
  page_ = nullptr;
  root_->RemoveChild(page);
  Frame(DriverPad::kNavDown);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  EXPECT_GE(Cursor(), 0);
  Frame(0);
  EXPECT_TRUE(Drawn(u"■ROOT"));
}

TEST_F(DbgMenuViewDriverTest, TheNextViewKeyMovesTheFocusAndEveryShownViewKeepsItsOwnPlace) {
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavDecide);  // view 0 into PAGE
  Frame(DriverPad::kNavDown);
  ASSERT_EQ(1, Cursor(0));
  // View 1 takes the focus and opens where view 0 was, its window set off from view 0's.
  Frame(DriverPad::kNavNextView);
  EXPECT_EQ(1, man_->GetFocusView());
  EXPECT_EQ(0x3u, man_->GetShownViews());
  EXPECT_EQ(page_, DbgMenuViewDriver::FindPage(root_, 1, nullptr, nullptr));
  EXPECT_EQ(1, Cursor(1));
  const auto* d0 = dynamic_cast<DbgMenuHgDraw*>(man_->FindView(0)->draw);
  const auto* d1 = dynamic_cast<DbgMenuHgDraw*>(man_->FindView(1)->draw);
  ASSERT_TRUE(d0 && d1);
  EXPECT_FLOAT_EQ(d0->GetWindow().posX + 32.0f, d1->GetWindow().posX);
  EXPECT_FLOAT_EQ(d0->GetWindow().posY + 32.0f, d1->GetWindow().posY);
  EXPECT_TRUE(d1->IsActive());
  EXPECT_FALSE(d0->IsActive());
  // Both windows draw: the focused one with "■", the other with "□" and only its first header.
  Frame(0);
  EXPECT_EQ(1, DrawnCount(u"■PAGE"));
  EXPECT_EQ(1, DrawnCount(u"□PAGE"));
  EXPECT_EQ(1, DrawnCount(u"■ROOT"));
  EXPECT_EQ(0, DrawnCount(u"□ROOT"));
  EXPECT_EQ(2, DrawnCount(u"inside"));
  // The keys move the focused view only.
  Frame(DriverPad::kNavCancel);
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 1, nullptr, nullptr));
  EXPECT_EQ(page_, DbgMenuViewDriver::FindPage(root_, 0, nullptr, nullptr));
  EXPECT_EQ(1, Cursor(0));
  // Views 2 and 3, then back to view 0, which the keys move again.
  Frame(DriverPad::kNavNextView);
  Frame(DriverPad::kNavNextView);
  EXPECT_EQ(3, man_->GetFocusView());
  EXPECT_EQ(0xFu, man_->GetShownViews());
  Frame(DriverPad::kNavNextView);
  EXPECT_EQ(0, man_->GetFocusView());
  Frame(DriverPad::kNavDown);
  EXPECT_EQ(0, Cursor(0));  // wrapped on PAGE's two entries
  EXPECT_EQ(root_, DbgMenuViewDriver::FindPage(root_, 1, nullptr, nullptr));
  // Closed, the next-view key changes nothing and nothing is drawn.
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavNextView);
  EXPECT_EQ(0, man_->GetFocusView());
  EXPECT_TRUE(links_.drawer.texts.empty());
}

struct HeldOwner {
  std::vector<tl_uint32> inputs;  // the flags of every update the entry got
  int acted = 0;                  // two-button decides
};
void HeldUpdate(HeldOwner* owner, const DbgMenuInput& input, tl_int32) {
  owner->inputs.push_back(input.flags);
  if (input.IsHeldDecide()) ++owner->acted;
}
void HeldDraw(HeldOwner*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"held"); }

TEST_F(DbgMenuViewDriverTest, TheHeldModifierKeyMakesTheDecideTheTwoButtonOne) {
  HeldOwner owner;
  DbgMenuAddOwned(root_, new DbgMenuEzCbItem<HeldOwner>(&owner, &HeldUpdate, &HeldDraw, 0));
  Frame(DriverPad::kNavToggle);
  Frame(DriverPad::kNavUp);  // wraps to the last entry, the new one
  ASSERT_EQ(static_cast<tl_int32>(root_->GetChildCount()) - 1, Cursor());
  struct Case {
    tl_uint32 nav;
    tl_uint32 flags;  // what the entry gets; 0: no update
  };
  const Case cases[] = {
      {DriverPad::kNavDecide, DbgMenuInput::kDecide},
      {DriverPad::kNavModifier, 0},  // held alone: nothing
      {DriverPad::kNavDecide | DriverPad::kNavModifier, DbgMenuInput::kDecide | DbgMenuInput::kTimes100},
      {DriverPad::kNavRight | DriverPad::kNavModifier, DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp},
  };
  for (const Case& c : cases) {
    owner.inputs.clear();
    Frame(c.nav);
    if (c.flags == 0) {
      EXPECT_TRUE(owner.inputs.empty()) << c.nav;
    } else {
      ASSERT_EQ(1u, owner.inputs.size()) << c.nav;
      EXPECT_EQ(c.flags, owner.inputs[0]) << c.nav;
    }
  }
  EXPECT_EQ(1, owner.acted);
  // On a tweaker the modifier key leaves the steps as they are: x10 with the fast key.
  Frame(DriverPad::kNavDown);  // wraps to PAGE
  Frame(DriverPad::kNavDecide);
  Frame(DriverPad::kNavDown);  // on the tweaker
  value_ = 0;
  Frame(DriverPad::kNavRight | DriverPad::kNavModifier, DbgMenuHgDraw::kFastBit);
  EXPECT_EQ(10, value_);
  Frame(DriverPad::kNavLeft | DriverPad::kNavModifier);
  EXPECT_EQ(9, value_);
}

}  // namespace
}  // namespace NS_ZARN
