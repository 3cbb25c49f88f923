// The in-world step's menu pause comes from the event manager's tutorial pause: none
// without the manager or while the flag is clear.
#include <gtest/gtest.h>

#include "Source/Event/ZarnEventMan.h"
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

}  // namespace
}  // namespace NS_ZARN
