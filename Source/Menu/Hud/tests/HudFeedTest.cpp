// The condition ring and the condition notices fed from the player's states and the
// durability warnings.
#include <cmath>

#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"

namespace NS_ZARN::hudtest {
namespace {

class SaveCountLinks : public MenuManLinks {
 public:
  void SaveRequestProfile() override { ++saves; }
  int saves = 0;
};

TEST(HudFeed, ProjectsOntoTheMenuScreenOnlyInFrontOfTheNearPlane) {
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // A centred projection whose w is the view depth.
  const float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  const float nan = std::nanf("");
  const float singular[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
  const float broken[4][4] = {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  struct Case {
    const float (*view)[4][4];
    const float (*projection)[4][4];
    float point[3];
    bool projected;
    float x, y, depth;
  } cases[] = {
      {&identity, &projection, {0, 0, 5}, true, 640, 360, 5},
      {&identity, &projection, {5, 5, 5}, true, 1280, 0, 5},
      {&identity, &projection, {0, 0, 0.05f}, false, 0, 0, 0},   // inside the near distance
      {&identity, &projection, {0, 0, -5}, false, 0, 0, 0},      // behind the camera
      {&identity, &singular, {0, 0, 5}, false, 0, 0, 0},         // w = 0
      {&broken, &projection, {1, 0, 5}, false, 0, 0, 0},         // a NaN matrix
      {&identity, &projection, {nan, 0, 5}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float out[3] = {-7, -7, -7};
    EXPECT_EQ(ProjectToMenuScreen(*c.view, *c.projection, 0.1f, c.point, out), c.projected) << c.point[2];
    if (c.projected) {
      EXPECT_FLOAT_EQ(out[0], c.x);
      EXPECT_FLOAT_EQ(out[1], c.y);
      EXPECT_FLOAT_EQ(out[2], c.depth);
    } else {
      EXPECT_EQ(out[0], -7.0f);
    }
  }
}

TEST_F(HudTest, TheConditionRingKeepsSixDistinctIdsAndIgnoresAQueuedOne) {
  for (tl_int32 i = 0; i < 6; ++i) menu->PushConditionMsgId(100 + i);
  EXPECT_EQ(menu->GetNextConditionIndex(), 0);
  menu->PushConditionMsgId(103);  // queued: nothing, not even the next index
  EXPECT_EQ(menu->GetNextConditionIndex(), 0);
  menu->PushConditionMsgId(200);  // the seventh overwrites the first
  EXPECT_EQ(menu->GetConditionMsgId(0), 200);
  EXPECT_EQ(menu->GetConditionMsgId(1), 101);
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(menu->GetConditionValue(0), 0);
}

TEST_F(HudTest, AConditionPostsOncePerRiseAndAsksForAProfileSave) {
  SaveCountLinks saves;
  SetMenuManLinks(&saves);
  ResetConditionNoticeEdges();
  // Without a player character nothing is fed.
  world.activeState = 2;
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(0), -1);
  world.hasPlayer = true;
  for (int frame = 0; frame < 3; ++frame) FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(0), 10010771);
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(saves.saves, 1);
  EXPECT_EQ(menu->GetState(138), 1);
  // It ends and comes back while still queued: no second entry, but a second save.
  world.activeState = -1;
  FeedConditionNotices();
  world.activeState = 2;
  FeedConditionNotices();
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(saves.saves, 2);
  // The title's state 20 holds the save back.
  world.activeState = 5;
  menu->SetState(20, 1);
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(1), 10010772);
  EXPECT_EQ(saves.saves, 2);
  // Equipment warnings from the player gauge's flags.
  DurabilityWarningFlags& f = GetDurabilityWarningFlags();
  f = DurabilityWarningFlags();
  f.weaponLow[3] = true;
  f.protectorBroken[1] = true;
  FeedConditionNotices();
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(2), 10010773);
  EXPECT_EQ(menu->GetConditionMsgId(3), 10010778);
  EXPECT_EQ(menu->GetNextConditionIndex(), 4);
  f = DurabilityWarningFlags();
  ResetConditionNoticeEdges();
  SetMenuManLinks(nullptr);
}

}  // namespace
}  // namespace NS_ZARN::hudtest
