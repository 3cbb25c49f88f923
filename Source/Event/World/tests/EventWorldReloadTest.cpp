// The event files' reload in the world: the world character manager's reload state 3 (a
// reload of the world) makes the next update of the instance list run the event reload
// and turn the state into 4, the update after that into 5.
#include <gtest/gtest.h>

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/World/EventEntityLookups.h"
#include "Source/Event/World/EventWorldHooks.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/WorldHooks.h"
#include "Source/Game/Field/WorldRes.h"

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
    chrs.reloadState = 3;
    list.Update(1.0f / 30);
    EXPECT_EQ(4, chrs.reloadState);
    EXPECT_EQ(1, list.debug.reloads);
    list.Update(1.0f / 30);
    EXPECT_EQ(5, chrs.reloadState);
    list.Update(1.0f / 30);
    EXPECT_EQ(5, chrs.reloadState);
    EXPECT_EQ(1, list.debug.reloads);
  }
  EventFileLinks::Set(nullptr);
  EventFlagLinks::Set(nullptr);
  EventConditionLinks::Set(nullptr);
  SetEventWorld(nullptr);
}

}  // namespace
