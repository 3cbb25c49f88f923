// The whole program started, taken into the sample world, shut down and released, three
// times in one process: whatever a start-up makes is gone with its shutdown, so the next
// start-up finds nothing of the one before (no process-wide manager reported dead, no
// effect definition of freed data kept, no effects manager or physics object of the one before)
// and reaches the world again, its effects library and effects manager started anew.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Sfx/SfxMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Fx/ZarnFxLibrary.h"
#include "Source/Program/GloamwardEffectsLinks.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

class StartUpAgainTest : public ::testing::Test {
 protected:
  // The game's appearance kinds and its effects manager come with the effects library, as
  // in the program.
  void SetUp() override {
    Reset();
    GloamwardInstallEffects(&effectsHooks_);
    ZarnSystem::SetEffectsHooks(&effectsHooks_);
  }
  void TearDown() override {
    Reset();
    ZarnSystem::SetEffectsHooks(nullptr);
  }
  ZarnSystem::EffectsHooks effectsHooks_ = {&ZarnFxAfterLibraryStartup, &ZarnFxBeforeLibraryShutdown};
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
  static ::testing::AssertionResult VisitTheWorldOnce(bool programShutdown) {
    TLSY::TLInstallEngineRuntimeFileSystem();
    TLRuntimeStartupFromProcessCommandLine();
    ZarnHeadlessWindow window(-1);
    ZarnSystem::CreateManagers(&window);
    InGameStep* game = nullptr;
    bool active = false;
    const double deadline = ProgramTestDeadline();
    for (int frame = 1; (frame <= 900 || ProgramTestSeconds() < deadline) && !active; ++frame) {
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
    // Every life starts the effects library and the game's effects manager afresh.
    if (!QFX::FXIsSystemStarted()) return ::testing::AssertionFailure() << "the effects library did not start";
    if (!SfxMan::GetManager()) return ::testing::AssertionFailure() << "the effects manager was not made";
    // The program's own shutdown (its exit functions run in it), then the release of what
    // it leaves to the process's end; or that release alone, then the runtime's end.
    if (programShutdown) {
      while (ZarnSystem::Shutdown()) {
      }
      Reset();
    } else {
      Reset();
      TLSY::TLRuntime::RunRegisteredCallbacks();
    }
    if (QFX::FXIsSystemStarted()) return ::testing::AssertionFailure() << "the effects library outlived its release";
    if (SfxMan::GetManager()) return ::testing::AssertionFailure() << "the effects manager outlived its release";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(StartUpAgainTest, StartUpVisitAndShutdownThreeTimesInOneProcess) {
  // The second life ends without the program's shutdown.
  for (int life = 1; life <= 3; ++life) ASSERT_TRUE(VisitTheWorldOnce(life != 2)) << "start-up " << life;
}

}  // namespace
}  // namespace NS_ZARN
