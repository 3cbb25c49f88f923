// The event scripts in the whole program: the sample world's visit makes the event
// manager, loads the common event scripts from the sample archives, calls
// "g_Initialize" at the map start and "InGameStart" at the play start, whose
// LuaCallStart fires the handler g_Initialize registered.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

void ResetEventProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

InGameStep* EventTitleInGameStep() {
  TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
  SysStep* sys = root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  TaskItem* item = sys ? sys->GetTitleItem() : nullptr;
  TitleStep_forWin32* title = item ? static_cast<TitleStep_forWin32*>(item->GetTask()) : nullptr;
  const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
  return state && std::string("STEP_NO_Title") == state ? title->GetInGameStep() : nullptr;
}

std::string LuaNumber(ZarnEventProxy* proxy, const char* name) {
  TLSC::TLScriptObjectHolder value;
  proxy->GetLua()->GetGlobal(value, name);
  return value.Get() ? std::to_string(static_cast<int>(value.Get()->GetNumber())) : "(none)";
}

TEST(EventScriptsTest, TheSampleWorldRunsItsCommonEventScripts) {
  ResetEventProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  InGameStep* game = nullptr;
  int playFrames = 0;
  ZarnEventMan::DebugRecord atFirstFrame;
  const double deadline = ProgramTestDeadline();
  for (int frame = 1; (frame <= 1500 || ProgramTestSeconds() < deadline) && playFrames < 300; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    if (!game && (game = EventTitleInGameStep()) != nullptr) {
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);  // m10_00_00_00
    }
    TaskItem* item = game ? game->GetInWorldItem() : nullptr;
    MoveMapStep* visit = item ? static_cast<MoveMapStep*>(item->GetTask()) : nullptr;
    if (!visit || visit->GetState() != MoveMapStep::kUpdateState) continue;
    ZarnEventMan* man = ZarnEventMan::GetInstance();
    ASSERT_NE(nullptr, man) << "the visit made no event manager";
    if (++playFrames == 1) atFirstFrame = man->debug;
  }
  ASSERT_EQ(300, playFrames) << "the visit never reached play";
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, man);
  ASSERT_NE(nullptr, man->proxy);
  // Both chunks ran, and g_Initialize once.
  EXPECT_EQ(2, man->debug.scriptLoads);
  EXPECT_EQ(1, man->debug.initializeCalls);
  // The sample handler fired once, from InGameStart, in the first frame of play, before
  // the first update had finished; the once handler is remembered and never runs again.
  // The moving platform's trip (10 s, from the platform's making before play) has ended
  // once in the 300 frames, and its handler played it again.
  EXPECT_EQ(1, atFirstFrame.handlerCalls);
  EXPECT_EQ(1, man->debug.firstHandlerFrame);
  EXPECT_EQ(2, man->debug.handlerCalls);
  EXPECT_EQ("1", LuaNumber(man->proxy, "sample_calls"));
  // What stays registered is the sample region's handler, the second region's (its
  // warp to the second block), the second block's item-list and ending regions' and the
  // new game's block's road to the vale (its region is not in this block), all waiting
  // for the player, the breakable object's destroy handler, the enemy's sight call, the
  // player's coming near the enemy (the player stands too far away), the map items'
  // pick-up handler, the bonfire's handler (which its condition never calls), its rest
  // prompt's, the event file's cutscene call (4050), which no blow has made yet, the
  // question's and the sign's action prompts, the moving platform's trip end, and the
  // player's death handler and its own bloodstain's.
  EXPECT_EQ(17u, man->proxy->GetMsgMap().GetHandlerCount());
  EXPECT_EQ(1u, man->proxy->GetMsgMap().GetCompletedCount());
  // The manager ran every frame of play.
  EXPECT_GE(man->debug.updates, 299);
  // The field area let the event-common binder go after the map start.
  ResetEventProgram();
  EXPECT_EQ(nullptr, ZarnEventMan::GetInstance());
}

}  // namespace
}  // namespace NS_ZARN
