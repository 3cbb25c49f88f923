// The title flow's option-screen words go through the option dialogs' hooks: without them
// nothing is up and every screen reads as closed kept; with them each call reaches its hook.
#include <gtest/gtest.h>

#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {
namespace {

// pcContext starts at -1, so a hook that did not run cannot be mistaken for one that received the
// 1 passed below.
struct Seen {
  tl_int32 pcContext = -1;
  int keyTitle = 0, brightness = 0, option = 0;
};
// Global because the hooks are lambdas without captures and can reach no test object.
Seen g_seen;

// Filled by position, so the entries must keep the order in which the hook struct declares its
// members. Reordering two entries of the same signature would still compile.
const MenuOptionFlowHooks kHooks = {
    [](tl_int32 c) { g_seen.pcContext = c; },
    [] { return true; },
    [] { ++g_seen.keyTitle; },
    [] { return true; },
    [] { ++g_seen.brightness; },
    [] { return static_cast<tl_int32>(1); },
    [] { ++g_seen.option; },
    [] { return static_cast<tl_int32>(1); },
    [] { return static_cast<tl_int32>(1); },
    [] { return static_cast<tl_uint8>(1); },
};

TEST(OptionFlowHooksTest, TheWordsComeFromTheHooks) {
  GameFlowLinks links;
  SetMenuOptionFlowHooks(nullptr);
  links.SetPcSettingRequest(1);
  links.ClearKeyConfigByte();
  links.ClearBrightnessReturn();
  links.ClearOptionReturn();
  EXPECT_FALSE(links.IsPcSettingShown());
  EXPECT_FALSE(links.IsKeyConfigShown());
  EXPECT_EQ(links.GetBrightnessReturn(), 0);
  EXPECT_EQ(links.GetOptionReturn(), 0);
  EXPECT_EQ(links.GetPcSettingResult(), 0);
  EXPECT_EQ(links.GetKeyConfigReturn(), 0);
  // Reset after the pass without hooks, so the counts below belong to the second pass: three
  // clears, one call each, sum to 3.
  g_seen = Seen();
  SetMenuOptionFlowHooks(&kHooks);
  links.SetPcSettingRequest(1);
  links.ClearKeyConfigByte();
  links.ClearBrightnessReturn();
  links.ClearOptionReturn();
  EXPECT_EQ(g_seen.pcContext, 1);
  EXPECT_EQ(g_seen.keyTitle + g_seen.brightness + g_seen.option, 3);
  EXPECT_TRUE(links.IsPcSettingShown());
  EXPECT_TRUE(links.IsKeyConfigShown());
  EXPECT_EQ(links.GetBrightnessReturn(), 1);
  EXPECT_EQ(links.GetOptionReturn(), 1);
  EXPECT_EQ(links.GetPcSettingResult(), 1);
  EXPECT_EQ(links.GetKeyConfigReturn(), 1);
  // The hook table is shared by the whole process, so it is removed here for the tests that
  // follow.
  SetMenuOptionFlowHooks(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
