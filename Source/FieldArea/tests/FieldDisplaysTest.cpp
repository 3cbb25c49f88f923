/*
 * Drives the field area's debug displays and debug menu pages through fakes and checks the shapes,
 * strings and menu nodes that come out. For the displays, a fixture installs links that supply a
 * fixed player pose and camera and a drawing target that stores each call; tests set the shared
 * debug switches, run the draw and inspect the stored lines. The page tests instead give the game
 * manager a root menu node, then look pages up beneath it by title while their owner lives and
 * after it is gone. Links go in before the object that uses them is created and come out after it
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/tests/FakeNavi.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Field/WorldRes.h"

namespace fielddisplaystest {

using namespace NS_ZARN;

struct Line {
  float x0, y0, x1, y1;
};

class RecordingDraw : public FieldDebugDraw {
 public:
  void ResetState() override { ++resets; }
  void SetColor(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a) override { colour = {r, g, b, a}; }
  void Line2D(tl_float32 x0, tl_float32 y0, tl_float32 x1, tl_float32 y1) override { lines.push_back({x0, y0, x1, y1}); }
  // Narrows each character to a plain char, which keeps only ASCII intact; that is enough for
  // strings such as "N" and " 232.3m".
  void Text2D(tl_float32, tl_float32, const tl_wchar* text) override {
    std::string t;
    for (const tl_wchar* c = text; *c; ++c) t.push_back(static_cast<char>(*c));
    texts.push_back(t);
  }
  // Only the first end point is kept, so a test can tell that 3D lines were drawn but not where
  // they end.
  void Line3D(const Vec4& a, const Vec4&) override { lines3d.push_back(a); }
  bool Empty() const { return lines.empty() && texts.empty() && lines3d.empty(); }

  int resets = 0;
  // Holds the last colour set, not one per line, so a check on it speaks for the final SetColor
  // call.
  Vec4 colour = {0, 0, 0, 0};
  std::vector<Line> lines;
  std::vector<std::string> texts;
  std::vector<Vec4> lines3d;
};

class DisplayLinks : public FieldAreaLinks {
 public:
  ChrIns* GetPlayer() override { return player; }
  ChrIns* GetFocusCharacter() override { return player; }
  bool GetPlayerPose(ChrIns*, Vec4* p, tl_float32* yaw) override {
    *p = position;
    *yaw = 0.0f;
    return true;
  }
  bool GetCameraMatrix(GameRend*, Mtx44* out) override {
    // Looking along -z: yaw 0.
    *out = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    return true;
  }
  bool GetReplayPoints(ChrIns*, Vec4* a, Vec4* b) override {
    *a = Vec4{1, 2, 3, 1};
    *b = Vec4{0, 0, 0, 1};
    return true;
  }
  FieldDebugDraw* GetDebugDraw() override { return draw; }

  ChrIns* player = nullptr;
  Vec4 position = {0, 12.34f, 0, 1};
  FieldDebugDraw* draw = nullptr;
};

class FieldDisplaysTest : public ::testing::Test {
 protected:
  // The links must be in place before the field area is built. If the map build fails, the
  // assertion leaves area null, and TearDown can still delete it.
  void SetUp() override {
    const tl_uint32 ids[1] = {0x0A000000u};
    ASSERT_TRUE(world.BuildFromMapIds(ids, 1));
    links.draw = &draw;
    // The address of an int stands in for a character: it is only a non-null identity and must not
    // be dereferenced as a ChrIns.
    links.player = reinterpret_cast<ChrIns*>(&playerObject);
    SetFieldAreaLinks(&links);
    area = new FieldArea(&world, nullptr, nullptr, 0, nullptr);
  }
  void TearDown() override {
    delete area;
    SetFieldAreaLinks(nullptr);
    // The switches outlive the fixture, so they return to their defaults here; otherwise a display
    // turned on by one test would still draw in the next.
    GetFieldAreaDebugSwitches() = FieldAreaDebugSwitches();
  }

  int playerObject = 0;
  WorldInfoOwner world;
  DisplayLinks links;
  RecordingDraw draw;
  FieldArea* area = nullptr;
};

TEST_F(FieldDisplaysTest, NothingIsDrawnWithTheSwitchesOffOrWithoutAPlayer) {
  area->UpdateBlockManagers(1.0f / 30.0f, false);
  EXPECT_TRUE(draw.Empty());
  EXPECT_EQ(0, draw.resets);
  FieldAreaDebugSwitches& sw = GetFieldAreaDebugSwitches();
  sw.compass = sw.altimeter = sw.subjectiveCompass = sw.bloodstain = true;
  // All four displays are now on, so the missing player alone has to keep the target empty.
  links.player = nullptr;
  area->UpdateBlockManagers(1.0f / 30.0f, false);
  EXPECT_TRUE(draw.Empty());
}

TEST_F(FieldDisplaysTest, TheAltimeterShowsTheHeightAboveItsBase) {
  GetFieldAreaDebugSwitches().altimeter = true;
  area->DrawTestDisplays();
  ASSERT_EQ(1u, draw.texts.size());
  // The player stands at 12.34 and the base lies 220 below zero: 12.34 + 220 = 232.34, shown to
  // one decimal.
  EXPECT_EQ(" 232.3m", draw.texts[0]);
  EXPECT_EQ(1, draw.resets);
  // Two bounds and one tick per whole metre within 5 m: 228 to 237.
  EXPECT_EQ(2u + 10u, draw.lines.size());
  // The two bounds are told apart by their start heights, 128 and 228, and left out so that only
  // tick lengths compete.
  float longest = 0.0f;
  for (const Line& l : draw.lines)
    if (l.y0 != 128.0f && l.y0 != 228.0f) longest = std::max(longest, l.x1 - l.x0);
  EXPECT_EQ(12.0f, longest);  // the tick at 230 m
}

TEST_F(FieldDisplaysTest, SubjectiveCompassTicksLieAtTheirAngleOverTheRange) {
  FieldAreaDebugSwitches& sw = GetFieldAreaDebugSwitches();
  sw.subjectiveCompass = true;
  sw.subjectiveRange = 121.0f;
  area->DrawTestDisplays();
  // Ticks within 60.5 degrees either side: 17 of them, then the three lines of the marker.
  ASSERT_EQ(17u + 3u, draw.lines.size());
  std::vector<float> xs;
  for (size_t i = 0; i < 17; ++i) xs.push_back(draw.lines[i].x0);
  // Sorting frees the check from the order in which ticks are drawn, but the ticks must still come
  // before the marker. Index 0 is -60 degrees, at 640 - 60 * 256 / 121 = 513.06; index 8 is 0
  // degrees, at 640.
  std::sort(xs.begin(), xs.end());
  for (size_t i = 0; i < xs.size(); ++i) {
    const float angle = -60.0f + 7.5f * static_cast<float>(i);
    EXPECT_NEAR(640.0f + angle * 256.0f / 121.0f, xs[i], 1e-3) << angle;
  }
  // The north tick at the view direction is the long one, with its letter.
  bool north = false;
  // Neighbouring ticks are 7.5 * 256 / 121 = 15.87 apart, so the tolerance can match just the
  // centre one. If none matches, north stays false and the test fails.
  for (size_t i = 0; i < 17; ++i)
    if (std::fabs(draw.lines[i].x0 - 640.0f) < 1e-3) north = draw.lines[i].y1 - draw.lines[i].y0 == 32.0f;
  EXPECT_TRUE(north);
  EXPECT_NE(std::find(draw.texts.begin(), draw.texts.end(), "N"), draw.texts.end());
}

TEST_F(FieldDisplaysTest, CompassDialsAndTheBloodstainMarker) {
  FieldAreaDebugSwitches& sw = GetFieldAreaDebugSwitches();
  sw.compass = true;
  area->DrawTestDisplays();
  EXPECT_EQ(8u, draw.texts.size());  // N, E, S, W on each dial
  EXPECT_EQ(2u * (4u + 24u), draw.lines.size());
  // Drops the 56 dial lines so that the last check proves the bloodstain marker adds no 2D lines.
  draw.lines.clear();
  sw.compass = false;
  sw.bloodstain = true;
  area->UpdateBlockManagers(1.0f / 30.0f, false);
  ASSERT_FALSE(draw.lines3d.empty());
  EXPECT_EQ(0.0f, draw.colour.x);
  EXPECT_EQ(1.0f, draw.colour.z);
  EXPECT_TRUE(draw.lines.empty());
}

// Gives the game manager a debug root.
class RootLinks : public GameManLinks {
 public:
  void CreateCompanions(GameMan& man) override { man.debugParents[0] = new DbgMenuStaticLabelNode(u"root"); }
};

// Searches direct children only and returns the first match. A null node gives null, so lookups
// can be nested without checking the inner result.
DbgMenuItemNode* Child(DbgMenuItemNode* node, const std::u16string& title) {
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i)
    if (auto* n = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i)); n && dbgmenutest::Title(*n) == title) return n;
  return nullptr;
}

TEST(FieldDebugPages, TheFieldAndBackReadingPagesLiveWithTheFieldArea) {
  RootLinks links;
  // The links supply the root node, so they are set before Create for GetDebugParent(0) to find
  // it.
  GameMan::SetLinks(&links);
  GameMan::Create();
  DbgMenuItemNode* root = GameMan::GetInstance()->GetDebugParent(0);
  ASSERT_NE(nullptr, root);
  {
    WorldInfoOwner world;
    const tl_uint32 ids[1] = {0x0A000000u};
    ASSERT_TRUE(world.BuildFromMapIds(ids, 1));
    FieldArea* area = new FieldArea(&world, nullptr, nullptr, 0, nullptr);
    DbgMenuItemNode* page = Child(root, u"FIELD AREA");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(6u, page->GetChildCount());
    DbgMenuItemNode* reading = Child(root, u"WorldBackRead");
    ASSERT_NE(nullptr, reading);
    for (const char16_t* settings : {u"Dafault用", u"Hit用"}) {
      DbgMenuItemNode* child = Child(reading, settings);
      ASSERT_NE(nullptr, child);
      EXPECT_EQ(4u, child->GetChildCount());
    }
    // The world is still alive here, so the pages' disappearance is tied to the field area's
    // deletion.
    delete area;
    EXPECT_EQ(nullptr, Child(root, u"FIELD AREA"));
    EXPECT_EQ(nullptr, Child(root, u"WorldBackRead"));
  }
  GameMan::Destroy();
  GameMan::SetLinks(nullptr);
}

TEST(FieldDebugPages, EveryBackReadingNodeHasALineWhileItLives) {
  RootLinks links;
  GameMan::SetLinks(&links);
  GameMan::Create();
  DbgMenuItemNode* root = GameMan::GetInstance()->GetDebugParent(0);
  {
    WorldInfoOwner world;
    const tl_uint32 ids[2] = {0x0A000000u, 0x0A010000u};
    ASSERT_TRUE(world.BuildFromMapIds(ids, 2));
    fieldtest::FakeNavi navi;
    NaviPart* here = navi.AddPart(1, 0, 3);
    navi.at = here;
    navi.SetDistances({{here, 2.5f}});
    // Declared after the world and the navi it points to, so it is destroyed before them.
    WorldBackRead reading(&world, &navi);
    DbgMenuItemNode* page = Child(Child(root, u"WorldBackRead"), u"Dafault用");
    ASSERT_NE(nullptr, page);
    reading.Update(Vec4{0, 0, 0, 1}, false);
    reading.Step(0.1f);
    // Four fixed entries plus one line for the node, which therefore sits at index 4.
    ASSERT_EQ(5u, page->GetChildCount());
    EXPECT_EQ(u"●●m10: 2.5m", dbgmenutest::DrawnLine(*page->GetChild(4)));
    // With no distances left, the next update changes both marks, while the line keeps the last
    // known 2.5m.
    navi.SetDistances({});
    reading.Update(Vec4{0, 0, 0, 1}, true);
    reading.Step(0.1f);
    EXPECT_EQ(u"×○m10: 2.5m", dbgmenutest::DrawnLine(*page->GetChild(4)));
    // Twenty steps of 0.1 add 2 seconds, enough for the node to go and take its line along.
    for (int i = 0; i < 20; ++i) reading.Step(0.1f);
    EXPECT_EQ(4u, page->GetChildCount());  // dropped with its node
  }
  // Leaving the block destroyed the reader; the root is checked before the game manager goes.
  EXPECT_EQ(nullptr, Child(root, u"WorldBackRead"));
  GameMan::Destroy();
  GameMan::SetLinks(nullptr);
}

}  // namespace fielddisplaystest
