// The whole program started, taken into the sample world, shut down and released, three
// times in one process: whatever a start-up makes is gone with its shutdown, so the next
// start-up finds nothing of the one before (no process-wide manager reported dead, no
// effect definition of freed data kept) and reaches the world again.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Game/Field/WorldRes.h"
#include "Source/Sys/ZarnHeadlessWindow.h"
#include "Source/Sys/ZarnSystem.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {
namespace {

class StartUpAgainTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ZarnSystem::DeleteForTesting();
    SteamLocalReset();
    XLiveLocalResetInitialize();
  }
  static SysStep* Root() {
    TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
    return root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  }
  // One life of the program: start-up, the title, the sample area's start block active,
  // then the release of its managers and the end of the runtime. False (with the reason)
  // when the world was not reached.
  static ::testing::AssertionResult VisitTheWorldOnce() {
    TLSY::TLInstallEngineRuntimeFileSystem();
    TLRuntimeStartupFromProcessCommandLine();
    ZarnHeadlessWindow window(-1);
    ZarnSystem::CreateManagers(&window);
    InGameStep* game = nullptr;
    bool active = false;
    for (int frame = 1; frame <= 900 && !active; ++frame) {
      if (!ZarnSystem::Frame()) return ::testing::AssertionFailure() << "the frames ended at frame " << frame;
      TaskItem* titleItem = Root() ? Root()->GetTitleItem() : nullptr;
      TitleStep_forWin32* title = titleItem ? static_cast<TitleStep_forWin32*>(titleItem->GetTask()) : nullptr;
      const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
      if (!game && state && std::string("STEP_NO_Title") == state) {
        game = title->GetInGameStep();
        StartDebugCharacter();
        InGameStep::SelectMap(game, 0x0A000000);
      }
      const FieldFlowHooks* hooks = GetFieldFlowHooks();
      WorldRes* world = hooks ? hooks->getWorld() : nullptr;
      active = world && world->GetBlockResCount() > 0 && world->GetBlockRes(0)->GetState() == 7;
    }
    if (!game) return ::testing::AssertionFailure() << "the title menu was never reached";
    if (!active) return ::testing::AssertionFailure() << "the start block never became active";
    // The tear-down releases the managers, then the runtime ends (its exit functions run).
    Reset();
    TLSY::TLRuntime::RunRegisteredCallbacks();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(StartUpAgainTest, StartUpVisitAndShutdownThreeTimesInOneProcess) {
  for (int life = 1; life <= 3; ++life) ASSERT_TRUE(VisitTheWorldOnce()) << "start-up " << life;
}

}  // namespace
}  // namespace NS_ZARN
