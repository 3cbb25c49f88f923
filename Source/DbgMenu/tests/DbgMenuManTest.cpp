/*
 * Tests the window drawing object and the manager that builds the views, using a recording drawer,
 * settable links and a heap that fails on demand. In the drawing tests, settings and pad state go
 * in through TestLinks, DbgMenuHgDraw turns them into drawer calls, and the assertions read what
 * RecordingDrawer kept. The manager tests instead count allocations, so that one chosen object is
 * missing and the rest of the structure can be checked. The manager, its heap and its links are
 * static state, so each manager test destroys the instance and clears the pointers it set before
 * its locals go away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/DbgMenu/DbgMenuMan.h"

namespace NS_ZARN {
namespace {

// One text call together with the scale in force when it was made, since the drawer's own scale
// has usually changed by the time a test looks.
struct DrawnText {
  float x, y, scaleX, scaleY;
  std::u16string text;
};
struct DrawnRect {
  float x, y, w, h;
  float color[4];
  unsigned frame;
};

// Setters overwrite the current state, while FillRect and Text append a copy of part of it. Scale,
// colour and frame setting can therefore be checked per call, but layer, blend mode and text size
// only as last set.
class RecordingDrawer : public DbgMenuDrawer {
 public:
  void ResetState() override { ++resets; }
  void SetTextSize(tl_float32 size) override { textSize = size; }
  void SetTextScale(tl_float32 x, tl_float32 y) override {
    scale[0] = x;
    scale[1] = y;
  }
  void ClearTextMode() override {}
  void SetLayerValue(tl_int32 value) override { layer = value; }
  void SetBlendMode(tl_uint32 mode) override { blend = mode; }
  void SetFrameSetting(tl_uint32 setting) override { frame = setting; }
  void SetColor(const tl_float32 (&rgba)[4]) override {
    for (int i = 0; i < 4; ++i) color[i] = rgba[i];
  }
  void FillRect(tl_float32 x, tl_float32 y, tl_float32 w, tl_float32 h) override {
    rects.push_back({x, y, w, h, {color[0], color[1], color[2], color[3]}, frame});
  }
  void Text(tl_float32 x, tl_float32 y, const tl_wchar* text) override {
    // The text is copied into a string, so the caller's buffer may be reused after the call.
    texts.push_back({x, y, scale[0], scale[1], text});
  }

  int resets = 0;
  float textSize = 0;
  float scale[2] = {1, 1};
  float color[4] = {};
  int layer = 0;
  unsigned blend = 0, frame = 0;
  std::vector<DrawnText> texts;
  std::vector<DrawnRect> rects;
};

// Serves both as the source of settings and pad input and as the owner of the drawer. Tests
// declare it before the drawing object, so it is destroyed after the object that holds pointers to
// it.
class TestLinks : public DbgMenuViewLinks {
 public:
  void ReadWindowSettings(DbgMenuWindowSettings& s) override { s = settings; }
  bool ReadPad(DbgMenuPadState& state) override {
    // The pad is handed out by copy on each read, so a test changes the input by editing pad
    // between two calls.
    state = pad;
    return true;
  }
  DbgMenuDrawer* GetDrawer() override { return &drawer; }

  DbgMenuWindowSettings settings;
  DbgMenuPadState pad;
  RecordingDrawer drawer;
};

// Fails the allocation of the given index (0-based), counting every allocation.
class FailingHeap : public CountingHeap {
 public:
  explicit FailingHeap(int failAt) : failAt_(failAt) {}
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    // The counter advances on the failing call too, so exactly one allocation fails and later ones
    // succeed. That call returns before the base class is reached and so does not enter its
    // allocation count.
    if (calls_++ == failAt_) return nullptr;
    return CountingHeap::AllocateAligned(size, alignment);
  }

 private:
  int failAt_;
  int calls_ = 0;
};

// The window starts at x 96. One step at full stick adds 10, giving 106, and one with the fast bit
// adds 40, giving 146. A hundred more fast steps would add 4000, so 1152 can only be the limit.
TEST(DbgMenuHgDraw, TheFirstStickMovesTheWindowAndStopsAtTheEdge) {
  TestLinks links;
  DbgMenuHgDraw draw(&links.drawer, &links);
  links.pad.held = DbgMenuHgDraw::kMoveBit;
  links.pad.stick[0][0] = 1.0f;
  draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(106.0f, draw.GetWindow().posX);
  links.pad.held |= DbgMenuHgDraw::kFastBit;
  draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(146.0f, draw.GetWindow().posX);
  draw.MoveByPad(0);  // not enabled
  EXPECT_FLOAT_EQ(146.0f, draw.GetWindow().posX);
  for (int i = 0; i < 100; ++i) draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(1152.0f, draw.GetWindow().posX);
  EXPECT_FLOAT_EQ(96.0f, draw.GetWindow().posY);
  // Without the move button the sticks do nothing.
  links.pad.held = DbgMenuHgDraw::kFastBit;
  links.pad.stick[0][0] = -1.0f;
  draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(1152.0f, draw.GetWindow().posX);
}

TEST(DbgMenuHgDraw, ResizingAndScalingStopAtTheirLimits) {
  TestLinks links;
  links.settings.scaleY = 1.5f;
  DbgMenuHgDraw draw(&links.drawer, &links);
  links.pad.held = DbgMenuHgDraw::kMoveBit;
  links.pad.stick[1][1] = 1.0f;  // second stick up: the height shrinks
  for (int i = 0; i < 100; ++i) draw.MoveByPad(1);
  // 210 equals the 30 above the first row plus four rows of 30 * 1.5, the scale set at the start.
  EXPECT_FLOAT_EQ(210.0f, draw.GetWindow().sizeY);
  links.pad.stick[1][0] = 1.0f;
  for (int i = 0; i < 100; ++i) draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(1152.0f, draw.GetWindow().sizeX);
  // With both buttons the second stick scales instead.
  links.pad.held = DbgMenuHgDraw::kMoveBit | DbgMenuHgDraw::kFastBit;
  links.pad.stick[1][0] = -1.0f;
  links.pad.stick[1][1] = -1.0f;
  draw.MoveByPad(1);
  EXPECT_FLOAT_EQ(0.9f, draw.GetWindow().scaleX);
  // The vertical scale starts at 1.5 and the stick pushes it as well, yet it stays there, while
  // the horizontal scale drops by 0.1 to 0.9.
  EXPECT_FLOAT_EQ(1.5f, draw.GetWindow().scaleY);
  EXPECT_FLOAT_EQ(1152.0f, draw.GetWindow().sizeX);
  for (int i = 0; i < 20; ++i) draw.MoveByPad(1);
  // Twenty more steps of 0.1 would take 0.9 below zero, so 0.5 is the lower limit.
  EXPECT_FLOAT_EQ(0.5f, draw.GetWindow().scaleX);
}

TEST(DbgMenuHgDraw, VisibleRowsHaveAMinimumOfFour) {
  TestLinks links;
  struct Case {
    // A height of 100 holds barely three lines of 30, so the minimum of 4 applies. Halving the
    // scale at height 512 doubles the rows from 16 to 32. No drawer is needed for this
    // calculation.
    float height, scaleY;
    int rows;
  } cases[] = {{100, 1.0f, 4}, {512, 1.0f, 16}, {512, 0.5f, 32}, {330, 1.0f, 10}};
  for (const Case& c : cases) {
    links.settings.sizeY = c.height;
    links.settings.scaleY = c.scaleY;
    DbgMenuHgDraw draw(nullptr, &links);
    EXPECT_EQ(c.rows, draw.GetVisibleRows()) << c.height << " " << c.scaleY;
  }
}

TEST(DbgMenuHgDraw, HeaderLinesShrinkAndRiseAboveTheWindow) {
  TestLinks links;
  DbgMenuHgDraw draw(&links.drawer, &links);
  draw.SetActive(true);
  draw.BeginDraw();
  EXPECT_FLOAT_EQ(28.0f, links.drawer.textSize);
  draw.PrintHeaderF(u"page %d", 1);
  draw.PrintHeaderF(u"second");
  draw.PrintHeaderF(u"third");
  ASSERT_EQ(3u, links.drawer.texts.size());
  EXPECT_EQ(u"■page 1", links.drawer.texts[0].text);
  EXPECT_FLOAT_EQ(96.0f, links.drawer.texts[0].y);
  EXPECT_FLOAT_EQ(1.0f, links.drawer.texts[0].scaleX);
  const DrawnText& third = links.drawer.texts[2];
  // Each header line is 0.8 times the size of the one before, so the third has 0.8 * 0.8 = 0.64.
  // It rises by the scaled heights of lines two and three: 30 * 0.8 + 30 * 0.64 = 24 + 19.2 =
  // 43.2.
  EXPECT_NEAR(0.64f, third.scaleX, 1e-6);
  EXPECT_NEAR(0.64f, third.scaleY, 1e-6);
  EXPECT_NEAR(96.0f - 43.2f, third.y, 1e-4);
  EXPECT_FLOAT_EQ(96.0f, third.x);
  EXPECT_FLOAT_EQ(1.0f, links.drawer.scale[0]);  // back to the window scale

  // An inactive view draws only its first header line, but counts them all.
  links.drawer.texts.clear();
  draw.SetActive(false);
  draw.BeginDraw();
  draw.PrintHeaderF(u"a");
  draw.PrintHeaderF(u"b");
  ASSERT_EQ(1u, links.drawer.texts.size());
  EXPECT_EQ(u"□a", links.drawer.texts[0].text);
  // Three lines were counted before, so a result of 2 also shows that BeginDraw restarts the
  // count.
  EXPECT_EQ(2, draw.GetHeaderCount());
}

TEST(DbgMenuHgDraw, LinesAndCursorFollowIndentAndRow) {
  TestLinks links;
  links.settings.scaleX = 0.5f;
  links.settings.scaleY = 1.5f;
  DbgMenuHgDraw draw(&links.drawer, &links);
  draw.SetActive(true);
  draw.BeginDraw();
  draw.SetIndent(2);
  draw.PrintLine(u"one");
  draw.PrintLineF(u"two %d", 2);
  ASSERT_EQ(2u, links.drawer.texts.size());
  // The origin 96 and the margin 30 are not scaled. The indent is: 2 steps of 28 make 56, halved
  // by the horizontal scale to 28, so the line starts at 154.
  EXPECT_FLOAT_EQ(96 + 30 + 0.5f * 56, links.drawer.texts[0].x);
  EXPECT_FLOAT_EQ(96 + 30, links.drawer.texts[0].y);
  EXPECT_FLOAT_EQ(96 + 30 + 1.5f * 30, links.drawer.texts[1].y);
  EXPECT_EQ(u"two 2", links.drawer.texts[1].text);
  draw.SetRow(1);
  draw.DrawCursor();
  // This reference is good only until the next text is recorded, because appending may move the
  // vector's elements.
  const DrawnText& cursor = links.drawer.texts.back();
  EXPECT_EQ(u"◆", cursor.text);
  EXPECT_FLOAT_EQ(96 + 30 + 28, cursor.x);
  EXPECT_FLOAT_EQ(1.0f, cursor.scaleX);
  EXPECT_FLOAT_EQ(1.5f, cursor.scaleY);
  EXPECT_FLOAT_EQ(0.5f, links.drawer.scale[0]);
  draw.Tick(0.6f);  // the cursor blinks to the hollow glyph
  draw.DrawCursor();
  EXPECT_EQ(u"◇", links.drawer.texts.back().text);
  draw.Tick(0.6f);  // past 1.0 the timer restarts
  // 0.6 + 0.6 is 1.2, and the timer goes back to exactly 0 instead of keeping the extra 0.2.
  EXPECT_FLOAT_EQ(0.0f, draw.GetBlinkTimer());
}

TEST(DbgMenuHgDraw, ScrollArrowsMarkTheFirstAndLastVisibleRows) {
  TestLinks links;
  DbgMenuHgDraw draw(&links.drawer, &links);
  draw.SetIndent(1);
  draw.DrawScrollArrows(false, false);
  EXPECT_TRUE(links.drawer.texts.empty());
  draw.DrawScrollArrows(true, true);
  ASSERT_EQ(2u, links.drawer.texts.size());
  EXPECT_EQ(u"△", links.drawer.texts[0].text);
  EXPECT_FLOAT_EQ(126.0f, links.drawer.texts[0].x);
  EXPECT_FLOAT_EQ(126.0f, links.drawer.texts[0].y);
  EXPECT_EQ(u"▽", links.drawer.texts[1].text);
  EXPECT_FLOAT_EQ(96.0f + 30.0f + 15 * 30.0f, links.drawer.texts[1].y);  // 16 visible rows
}

TEST(DbgMenuHgDraw, BackgroundAndScrollBarFollowTheFocus) {
  TestLinks links;
  // The window colour has zero alpha, so the inactive view fills nothing. The active view still
  // gets its rectangle with the same settings.
  links.settings.windowColor[3] = 0.0f;
  DbgMenuHgDraw draw(&links.drawer, &links);
  draw.DrawBackground();
  EXPECT_TRUE(links.drawer.rects.empty());
  draw.DrawScrollBar(10, 0, 5);  // only the active view has one
  EXPECT_TRUE(links.drawer.rects.empty());

  draw.SetActive(true);
  draw.DrawBackground();
  ASSERT_EQ(1u, links.drawer.rects.size());
  EXPECT_FLOAT_EQ(90.0f, links.drawer.rects[0].x);
  EXPECT_FLOAT_EQ(518.0f, links.drawer.rects[0].w);

  links.drawer.rects.clear();
  draw.DrawScrollBar(20, 5, 10);
  ASSERT_EQ(2u, links.drawer.rects.size());
  EXPECT_EQ(1u, links.drawer.rects[0].frame);
  EXPECT_FLOAT_EQ(512.0f, links.drawer.rects[0].h);
  EXPECT_EQ(0u, links.drawer.rects[1].frame);
  // The bar is 512 high. First row 5 of 20 puts the thumb 512 * 5 / 20 = 128 below the top, and 10
  // visible rows of 20 make it 256 high.
  EXPECT_FLOAT_EQ(96.0f + 128.0f, links.drawer.rects[1].y);
  EXPECT_FLOAT_EQ(256.0f, links.drawer.rects[1].h);
  EXPECT_EQ(7u, links.drawer.blend);

  // An empty list draws the track alone.
  links.drawer.rects.clear();
  draw.DrawScrollBar(0, 0, 4);
  EXPECT_EQ(1u, links.drawer.rects.size());
  draw.ResetDrawLayer();
  EXPECT_EQ(-1, links.drawer.layer);
}

TEST(DbgMenuMan, ViewsGoToTheirRingsAndAFailedRecordIsLeftOut) {
  // Allocations: table, entries, then per view record, controller, drawing object. The
  // record of view 2 is allocation 8.
  FailingHeap heap(8);
  TestLinks links;
  DbgMenuMan::SetViewHeap(&heap);
  DbgMenuMan::SetLinks(&links);
  DbgMenuMan::Create();
  DbgMenuMan* man = DbgMenuMan::GetInstance();
  ASSERT_NE(nullptr, man);
  man->CreateViews();
  man->CreateViews();  // built once
  ASSERT_NE(nullptr, man->GetPageTable());
  EXPECT_EQ(64, man->GetPageTable()->count);
  // The 64 entries link to each other in a closed ring, so entry 0 leads back to 63 and entry 63
  // on to 0.
  EXPECT_EQ(63, man->GetPageTable()->entries[0].previous);
  EXPECT_EQ(0, man->GetPageTable()->entries[63].next);

  ASSERT_NE(nullptr, man->GetMainRing());
  EXPECT_EQ(0, man->GetMainRing()->view);
  EXPECT_EQ(man->GetMainRing(), man->GetMainRing()->next);
  // Views 3 then 1 on the other ring, the newest at the head; view 2 is missing.
  DbgMenuView* other = man->GetOtherRing();
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(3, other->view);
  EXPECT_EQ(1, other->next->view);
  EXPECT_EQ(other, other->next->next);
  EXPECT_EQ(nullptr, man->FindView(2));
  DbgMenuView* view3 = man->FindView(3);
  ASSERT_NE(nullptr, view3);
  ASSERT_NE(nullptr, view3->ctrl);
  // The mask is one bit per view: 1 << 3 is 8.
  EXPECT_EQ(8u, view3->ctrl->GetViewMask());
  EXPECT_EQ(man->GetPageTable(), view3->ctrl->GetPageTable());
  ASSERT_NE(nullptr, view3->draw);
  EXPECT_EQ(0, reinterpret_cast<std::uintptr_t>(view3->draw) % 16);

  DbgMenuMan::Destroy();
  EXPECT_EQ(nullptr, DbgMenuMan::GetInstance());
  // Every allocation that succeeded must be released by Destroy, including those of views built
  // after the failed record.
  EXPECT_EQ(heap.allocations, heap.frees);
  DbgMenuMan::SetViewHeap(nullptr);
  DbgMenuMan::SetLinks(nullptr);
}

TEST(DbgMenuMan, AMissingControllerOrTableLeavesItsPointerNull) {
  // Index 0 is the table, 1 its entries and 3 the controller of view 0, whose record is allocation
  // 2. In each case view 3, the last one built, must still exist.
  for (int failAt : {0, 1, 3}) {
    FailingHeap heap(failAt);
    DbgMenuMan::SetViewHeap(&heap);
    DbgMenuMan::Create();
    DbgMenuMan* man = DbgMenuMan::GetInstance();
    ASSERT_NE(nullptr, man);
    man->CreateViews();
    if (failAt == 0) {
      EXPECT_EQ(nullptr, man->GetPageTable());
    }
    if (failAt == 1) {
      ASSERT_NE(nullptr, man->GetPageTable());
      // The table stays with a count of 0, which matches its null entries pointer.
      EXPECT_EQ(0, man->GetPageTable()->count);
      EXPECT_EQ(nullptr, man->GetPageTable()->entries);
    }
    if (failAt == 3) {
      ASSERT_NE(nullptr, man->GetMainRing());
      EXPECT_EQ(nullptr, man->GetMainRing()->ctrl);
      EXPECT_NE(nullptr, man->GetMainRing()->draw);
    }
    EXPECT_NE(nullptr, man->FindView(3));
    DbgMenuMan::Destroy();
    EXPECT_EQ(heap.allocations, heap.frees);
  }
  DbgMenuMan::SetViewHeap(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
