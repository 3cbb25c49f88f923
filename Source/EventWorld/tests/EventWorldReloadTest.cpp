// The event files' reload in the world: the world character manager's reset, once it has
// re-created the characters (state 3), makes the next update of the instance list run the
// event reload and turn the state into 4, the update after that into 5; the reset's next
// step then ends it (0). A reset still holding out (1) or done runs no reload.
#include <gtest/gtest.h>

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/EventWorld/EventWorldHooks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"

namespace {

using namespace NS_ZARN;

TEST(EventWorldReloadTest, TheWorldsReloadStateRunsTheEventReloadOnce) {
  {
    WorldChrManImp chrs(nullptr);
    WorldInfoOwner world;
    WorldHooks hooks;
    InstallWorldEventHooks(hooks, world);
    EmkEventInsList list;
    list.Update(1.0f / 30);
    EXPECT_EQ(0, list.debug.reloads);
    chrs.RequestChrReset();
    list.Update(1.0f / 30);
    EXPECT_EQ(1, chrs.resetState);
    EXPECT_EQ(0, list.debug.reloads);
    // No block holds a character out: the reset re-creates at once and waits in 3.
    chrs.StepChrReset();
    EXPECT_EQ(3, chrs.resetState);
    chrs.StepChrReset();
    EXPECT_EQ(3, chrs.resetState);
    list.Update(1.0f / 30);
    EXPECT_EQ(4, chrs.resetState);
    EXPECT_EQ(1, list.debug.reloads);
    chrs.StepChrReset();
    EXPECT_EQ(4, chrs.resetState);
    list.Update(1.0f / 30);
    EXPECT_EQ(5, chrs.resetState);
    chrs.StepChrReset();
    EXPECT_EQ(0, chrs.resetState);
    list.Update(1.0f / 30);
    EXPECT_EQ(0, chrs.resetState);
    EXPECT_EQ(1, list.debug.reloads);
  }
  EventFileLinks::Set(nullptr);
  EventFlagLinks::Set(nullptr);
  EventConditionLinks::Set(nullptr);
  SetEventWorld(nullptr);
}

}  // namespace
