// The in-world step's menu pause comes from the event manager's tutorial pause: none
// without the manager or while the flag is clear.
#include <gtest/gtest.h>

#include "Source/Event/ZarnEventMan.h"
#include "Source/Task/MenuFlowHooks.h"
#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {
namespace {

TEST(MenuPauseLinkTest, TheTutorialPauseOfTheEventManagerIsTheMenuPause) {
  MoveMapLinks links;
  EXPECT_FALSE(links.HasMenuPause()) << "no event manager";
  CreateEventMan();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ASSERT_NE(man, nullptr);
  EXPECT_FALSE(links.HasMenuPause());
  man->tutorialPauseFlag = 1;
  EXPECT_TRUE(links.HasMenuPause());
  man->tutorialPauseFlag = 0;
  EXPECT_FALSE(links.HasMenuPause());
  DestroyEventMan();
  EXPECT_FALSE(links.HasMenuPause());
}

bool g_rankingOpen = false;
bool RankingOpen() { return g_rankingOpen; }

// The status tags read the ranking detail while a ranking screen is up: the in-world
// step asks the menus through their hook (no hook, or one without the query: none).
TEST(MenuPauseLinkTest, TheRankingDialogIsAskedOfTheMenus) {
  MoveMapLinks links;
  const MenuManFlowHooks* before = GetMenuManFlowHooks();
  SetMenuManFlowHooks(nullptr);
  EXPECT_FALSE(links.HasRankingDialog());
  MenuManFlowHooks hooks = {};
  SetMenuManFlowHooks(&hooks);
  EXPECT_FALSE(links.HasRankingDialog());
  hooks.isRankingOpen = &RankingOpen;
  g_rankingOpen = true;
  EXPECT_TRUE(links.HasRankingDialog());
  g_rankingOpen = false;
  EXPECT_FALSE(links.HasRankingDialog());
  SetMenuManFlowHooks(before);
}

}  // namespace
}  // namespace NS_ZARN
