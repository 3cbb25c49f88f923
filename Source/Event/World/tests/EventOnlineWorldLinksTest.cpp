// The event conditions' own-stain lookups over the program's online links: the stain is
// the one the stain manager marks from the game data, so a dropped mark is not found even
// while the save data still hold the record.
#include <gtest/gtest.h>

#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/World/EventOnlineWorldLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/BloodStainMan.h"

namespace {

using namespace NS_ZARN;

TEST(EventOnlineWorldLinksTest, TheOwnStainIsTheManagersMarkRefreshedThroughTheLinks) {
  GameDataMan::CreateGameDataMan();
  GameDataMan* data = GameDataMan::GetInstance();
  ASSERT_NE(data, nullptr);
  BloodStainRecord* record = data->GetOwnBloodStain();
  ASSERT_NE(record, nullptr);
  record->flag = 1;
  record->position[0] = 4.0f, record->position[1] = 1.0f, record->position[2] = -2.0f;
  data->m_ownBloodStainPresent = 1;
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  const Vec4 near = {4.0f, 1.0f, -1.0f, 1.0f}, far = {4.0f, 1.0f, 0.0f, 1.0f};
  Vec4 at;
  // Without a stain manager nothing is marked, nothing found.
  links.RefreshOwnStain(true);
  EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));
  {
    BloodStainMan man;
    SetEventBloodStainMan(&man);
    EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));  // not marked yet
    links.RefreshOwnStain(true);
    ASSERT_NE(man.GetOwnStain(), nullptr);
    ASSERT_TRUE(links.FindOwnStain(near, 1.2f, &at));
    EXPECT_EQ(at.x, 4.0f);
    EXPECT_EQ(at.z, -2.0f);
    EXPECT_FALSE(links.FindOwnStain(far, 1.2f, &at));  // 2.0 away
    // Dropped: gone, though the save data hold the record.
    links.RefreshOwnStain(false);
    EXPECT_EQ(man.GetOwnStain(), nullptr);
    EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));
    SetEventBloodStainMan(nullptr);
  }
  GameDataMan::DeleteGameDataMan();
}

}  // namespace
