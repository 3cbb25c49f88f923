// The base game-flow and in-world links reach the world managers through their hooks:
// the map item manager is made first and deleted last, updated and emptied by the
// in-world step; the renderer is made once, fed and updated by the in-world step and
// deleted; without hooks nothing happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Task/DamageManHooks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/GameRendHooks.h"
#include "Source/Task/MapItemHooks.h"
#include "Source/Task/MoveMapLinks.h"

namespace {

using namespace NS_ZARN;

// Both hook tables write to this one log, so the order of calls across different managers can be
// checked. Each test clears it before its first call.
std::vector<std::string> g_calls;

const MapItemHooks kItems = {[] { g_calls.push_back("items+"); }, [] { g_calls.push_back("items-"); },
                             [] { g_calls.push_back("items update"); }, [] { g_calls.push_back("items release"); },
                             nullptr};
// The update hook ignores its time argument. No test here asks for a damage update, so "damage
// update" is not in the expected list.
const DamageManHooks kDamage = {[] { g_calls.push_back("damage+"); }, [] { g_calls.push_back("damage-"); },
                                [](tl_float32) { g_calls.push_back("damage update"); }};

// Runs the same calls first without hooks, then with them, and compares the whole log. An extra,
// lost or reordered call fails the test.
TEST(WorldManagerHooks, MapItemsComeFirstAndGoLast) {
  g_calls.clear();
  GameFlowLinks flow;
  MoveMapLinks world;
  // This part needs no hooks to be installed yet, which is why each test puts the null hooks back
  // when it ends.
  flow.CreateWorldManagers();
  world.UpdateMapItems();
  EXPECT_TRUE(g_calls.empty());
  SetMapItemHooks(&kItems);
  SetDamageManHooks(&kDamage);
  flow.CreateWorldManagers();
  world.UpdateMapItems();
  world.ReleaseMapItemLists();
  // Teardown mirrors creation: "items+", "damage+" on the way up, "damage-", "items-" on the way
  // down.
  flow.DestroyWorldManagers();
  SetMapItemHooks(nullptr);
  SetDamageManHooks(nullptr);
  EXPECT_EQ((std::vector<std::string>{"items+", "damage+", "items update", "items release", "damage-", "items-"}),
            g_calls);
}

// Only a distinct non-null address to compare with; the hooks never read through it as a renderer.
GameRend* const kRenderer = reinterpret_cast<GameRend*>(&g_calls);
// The comma expressions log first and then yield the hook's result. The delete hook logs "?" for
// any pointer other than the one the create hook returned, so a wrong pointer shows up in the
// comparison.
const GameRendHooks kRend = {
    [] { return g_calls.push_back("rend+"), kRenderer; },
    [](GameRend* r) { g_calls.push_back(r == kRenderer ? "rend-" : "?"); },
    [](GameRend*) { g_calls.push_back("cameras"); },
    [](GameRend*, tl_float32 h) { g_calls.push_back("height " + std::to_string(static_cast<int>(h))); },
    [](GameRend*, bool on) { g_calls.push_back(on ? "focus on" : "focus off"); },
    [](GameRend*, tl_float32) { g_calls.push_back("update"); },
    [](FieldArea* a) { g_calls.push_back(a ? "gimap area" : "gimap none"); },
    [] { g_calls.push_back("gimap release"); },
    [] { g_calls.push_back("gimap update"); },
    [](GameRend*, tl_int32 mask) { g_calls.push_back("lights " + std::to_string(mask)); },
    [](GameRend*, ChrIns*) { g_calls.push_back("targets"); },
    [](GameRend*, tl_float32*) { return g_calls.push_back("camera matrix"), false; }};

TEST(WorldManagerHooks, TheRendererIsMadeOnceFedAndDeleted) {
  g_calls.clear();
  GameFlowLinks flow;
  MoveMapLinks world;
  flow.CreateGameRend();
  EXPECT_EQ(nullptr, flow.GetGameRend());
  SetGameRendHooks(&kRend);
  flow.CreateGameRend();
  // The second call must keep the renderer already made: the expected log has a single "rend+".
  flow.CreateGameRend();
  EXPECT_EQ(kRenderer, flow.GetGameRend());
  world.CopyCamerasToRenderer(flow.GetGameRend(), nullptr);
  world.SetRendererHeight(flow.GetGameRend(), 3.0f);
  world.SetRendererWorldDrawn(flow.GetGameRend(), false);
  world.UpdateRenderer(flow.GetGameRend(), 1.0f / 30.0f);
  // A null renderer must not reach the hook, so "update" appears only once in the log.
  world.UpdateRenderer(nullptr, 1.0f / 30.0f);
  world.PushPointLightCommand(flow.GetGameRend(), -2);
  world.SetMapPartLighting(flow.GetGameRend(), nullptr);
  world.GiMapMakerSetArea(reinterpret_cast<FieldArea*>(&g_calls));
  world.UpdateGiMapMaker();
  world.GiMapMakerReleaseArea();
  flow.DestroyGameRend();
  // The first call has already given up the renderer, so this one must add no second "rend-".
  flow.DestroyGameRend();
  SetGameRendHooks(nullptr);
  EXPECT_EQ(nullptr, flow.GetGameRend());
  EXPECT_EQ((std::vector<std::string>{"rend+", "cameras", "height 3", "focus off", "update", "lights -2", "targets", "gimap area",
                                      "gimap update", "gimap release", "rend-"}),
            g_calls);
  // Without hooks the maker's calls do nothing.
  world.GiMapMakerSetArea(nullptr);
  world.UpdateGiMapMaker();
  world.GiMapMakerReleaseArea();
  // The expected list above has 11 entries; the same size here shows that the three calls without
  // hooks logged nothing.
  EXPECT_EQ(11u, g_calls.size());
}

}  // namespace
