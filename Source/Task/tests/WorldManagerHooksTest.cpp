// The base game-flow and in-world links reach the world managers through their hooks:
// the map item manager is made first and deleted last, updated and emptied by the
// in-world step; without hooks nothing happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Task/DamageManHooks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MapItemHooks.h"
#include "Source/Task/MoveMapLinks.h"

namespace {

using namespace NS_ZARN;

std::vector<std::string> g_calls;

const MapItemHooks kItems = {[] { g_calls.push_back("items+"); }, [] { g_calls.push_back("items-"); },
                             [] { g_calls.push_back("items update"); }, [] { g_calls.push_back("items release"); }};
const DamageManHooks kDamage = {[] { g_calls.push_back("damage+"); }, [] { g_calls.push_back("damage-"); },
                                [](tl_float32) { g_calls.push_back("damage update"); }};

TEST(WorldManagerHooks, MapItemsComeFirstAndGoLast) {
  g_calls.clear();
  GameFlowLinks flow;
  MoveMapLinks world;
  flow.CreateWorldManagers();
  world.UpdateMapItems();
  EXPECT_TRUE(g_calls.empty());
  SetMapItemHooks(&kItems);
  SetDamageManHooks(&kDamage);
  flow.CreateWorldManagers();
  world.UpdateMapItems();
  world.ReleaseMapItemLists();
  flow.DestroyWorldManagers();
  SetMapItemHooks(nullptr);
  SetDamageManHooks(nullptr);
  EXPECT_EQ((std::vector<std::string>{"items+", "damage+", "items update", "items release", "damage-", "items-"}),
            g_calls);
}

}  // namespace
