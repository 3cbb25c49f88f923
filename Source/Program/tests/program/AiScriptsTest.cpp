// The AI scripts in the whole program: the sample world's visit makes the world AI
// manager, which loads the common AI binder of the sample archives into the AI Lua state
// and, when block m10_00_00_00 activates, that block's own binder; over 300 frames of play
// the state is collected on the move-map step's timer.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"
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

void ResetAiProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

InGameStep* AiTitleInGameStep() {
  TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
  SysStep* sys = root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  TaskItem* item = sys ? sys->GetTitleItem() : nullptr;
  TitleStep_forWin32* title = item ? static_cast<TitleStep_forWin32*>(item->GetTask()) : nullptr;
  const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
  return state && std::string("STEP_NO_Title") == state ? title->GetInGameStep() : nullptr;
}

TEST(AiScriptsTest, TheSampleWorldLoadsItsAiBindersAndCollectsTheAiState) {
  ResetAiProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  InGameStep* game = nullptr;
  int playFrames = 0;
  tl_uint32 collectionsAtStart = 0;
  const double deadline = ProgramTestDeadline();
  for (int frame = 1; (frame <= 1500 || ProgramTestSeconds() < deadline) && playFrames < 300; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    if (!game && (game = AiTitleInGameStep()) != nullptr) {
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);  // m10_00_00_00
    }
    TaskItem* item = game ? game->GetInWorldItem() : nullptr;
    MoveMapStep* visit = item ? static_cast<MoveMapStep*>(item->GetTask()) : nullptr;
    if (!visit || visit->GetState() != MoveMapStep::kUpdateState) continue;
    WorldAiManImpl* man = WorldAiManImpl::GetInstance();
    ASSERT_NE(nullptr, man) << "the visit made no world AI manager";
    ASSERT_NE(nullptr, man->GetAiLuaMan());
    if (++playFrames == 1) collectionsAtStart = man->GetAiLuaMan()->GetCollectionCount();
  }
  ASSERT_EQ(300, playFrames) << "the visit never reached play";
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  ASSERT_NE(nullptr, man);
  // The common binder loaded without a failure: its logic and its goal are common.
  EXPECT_EQ(1, man->debug.commonLoads);
  EXPECT_EQ(0, man->debug.failedLoads);
  ASSERT_NE(nullptr, man->FindCommonGoal(9100));
  EXPECT_STREQ("SampleWatch", man->FindCommonGoal(9100)->GetName());
  EXPECT_FLOAT_EQ(1.5f, man->FindCommonGoal(9100)->updateMax);
  EXPECT_NE(nullptr, man->FindCommonLogicFunc(100));
  // Block m10_00_00_00 is active with its own goal; the other block does not see it.
  const tl_int32 block = man->FindBlockIndex(0x0A000000);
  ASSERT_GE(block, 0);
  EXPECT_EQ(kAiActive, man->GetBlockAi(block)->GetState());
  EXPECT_TRUE(man->GetBlockAi(block)->HasBlockGoal(9200));
  EXPECT_EQ(nullptr, man->FindCommonGoal(9200));
  EXPECT_GE(man->debug.blockLoads, 1);
  // Every frame of play updated the manager and ticked the AI state's collector (0.5 s
  // of 1/30 s frames: about 20 collections in 300 frames); the scripts hold memory.
  EXPECT_GE(man->debug.updates, 300);
  const tl_uint32 collections = man->GetAiLuaMan()->GetCollectionCount() - collectionsAtStart;
  EXPECT_GE(collections, 15u);
  EXPECT_LE(collections, 25u);
  EXPECT_GT(man->GetAiLuaMan()->GetMemoryUsageKB(), man->debug.createdMemoryKB);
  ResetAiProgram();
  EXPECT_EQ(nullptr, WorldAiManImpl::GetInstance());
}

}  // namespace
}  // namespace NS_ZARN
