// The condition ring and the condition notices fed from the player's states and the
// durability warnings.
#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"

namespace NS_ZARN::hudtest {
namespace {

class SaveCountLinks : public MenuManLinks {
 public:
  void SaveRequestProfile() override { ++saves; }
  int saves = 0;
};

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
