#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/tests/program/ProgramTestClock.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/MemMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/User/ZarnTrophyMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStayStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

struct Observed {
  std::string step;
  float dt;
};

std::vector<Observed> g_observed;
int g_frame = 0;
// Called at every observed step with the frame number (0 during start-up).
std::function<void(const std::string&, int)> g_action;

void Observe(const char* step, float dt) {
  if (std::string(step) == "CheckRootTask") ++g_frame;
  g_observed.push_back({step, dt});
  if (g_action) g_action(step, g_frame);
}

class ZarnSystemTest : public ::testing::Test {
 protected:
  // Each case starts as a new user would: no settings file and no save (a save left by an
  // earlier case sends the title road through its load steps).
  gwtest::ScratchFolder user_{"gw-sys-user"};
  gwtest::ScopedEnvironment data_{"XDG_DATA_HOME", user_.Path("data")};
  gwtest::ScopedEnvironment documents_{"XDG_DOCUMENTS_DIR", user_.Path("documents")};

  void SetUp() override {
    Reset();
    ZarnSystem::SetObserver(&Observe);
  }
  void TearDown() override {
    ZarnSystem::SetObserver(nullptr);
    Reset();
  }
  static void Reset() {
    ZarnSystem::DeleteForTesting();
    SteamLocalReset();
    XLiveLocalResetInitialize();
    Win32ReleaseAllKeys();
    g_observed.clear();
    g_frame = 0;
    g_action = nullptr;
  }
  static std::vector<std::string> Steps(size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<std::string> steps;
    for (size_t i = from; i < g_observed.size() && i < to; ++i) steps.push_back(g_observed[i].step);
    return steps;
  }
  static size_t IndexOf(const std::string& step) {
    for (size_t i = 0; i < g_observed.size(); ++i) {
      if (g_observed[i].step == step) return i;
    }
    return SIZE_MAX;
  }
  static int Count(const std::string& step) {
    return static_cast<int>(std::count_if(g_observed.begin(), g_observed.end(),
                                          [&](const Observed& o) { return o.step == step; }));
  }
  static SysStep* Root() {
    TaskItem* root = ZarnSystem::GetInstance()->GetRootItem();
    return root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  }
};

// A task that notes the time step of every run.
class DtProbe : public Task {
 public:
  explicit DtProbe(std::vector<float>* dts) : dts_(dts) {}
  void Execute(float dt, TaskItem*) override { dts_->push_back(dt); }

 private:
  std::vector<float>* dts_;
};

TEST_F(ZarnSystemTest, AHeadlessRunOfFiveFramesStartsRunsAndShutsDownOnce) {
  std::vector<float> dts;
  g_action = [&](const std::string& step, int) {
    if (step == "TaskManImp") return;
    if (step == "CheckRootTask" && g_frame == 1) {
      TaskManImp::GetInstance()->CreateLine(5);
      TaskManImp::GetInstance()->AddTask(5, new (TLGetDefaultHeap()) DtProbe(&dts), 0);
    }
  };
  ZarnSystem::StartPlatform();
  EXPECT_TRUE(ZarnSystem::IsSteamAvailable());
  EXPECT_EQ(1, SteamLocalCountRequests());
  EXPECT_TRUE(XLiveLocalIsInitialized());
  ZarnHeadlessWindow window(5);
  EXPECT_EQ(5, ZarnRunGame(window));

  const std::vector<std::string> startUp = {"SteamAPI_Init",
                                            "XLiveInitializeEx",
                                            "InstallZarnAssertHandlers",
                                            "ConfigureGameLogging",
                                            "MemMan",
                                            "ZarnLoggerManImp",
                                            "NetworkPropertiesImp",
                                            "CreateGamePropertyTable",
                                            "DelayDeleteManImp",
                                            "CreatePerfMan",
                                            "HgManImp::Create",
                                            "ZarnSystem",
                                            "ConfigureGameLogging",
                                            "Mount dvdbnd0",
                                            "Mount dvdbnd1",
                                            "Mount dvdbnd2",
                                            "Mount dvdbnd3",
                                            "QFX::FXSystemStartup",
                                            "DbgMenuMan::Create",
                                            "DbgMenuRoot",
                                            "MemMan::BuildDebugPage",
                                            "PerfMan::BuildDebugPage",
                                            "HgManImp::BuildDbgMenu",
                                            "ZarnLoggerManImp::BuildDebugPage",
                                            "NetworkPropertiesImp::BuildDebugPage",
                                            "DbgReportManImp",
                                            "CreateResourceManagers",
                                            "PadMan::Create",
                                            "TaskManImp",
                                            "ZarnSoundSystem::Create",
                                            "MenuMan::Create",
                                            "GameMan::Create",
                                            "ZarnSaveLoadMan::SetUpContentFormat"};
  const std::vector<std::string> frame = {"CheckRootTask",
                                          "UserManImp::UpdatePresence",
                                          "PadMan::Update",
                                          "ZarnSaveLoadMan::Update",
                                          "ZarnSoundSystem::Update",
                                          "MenuMan::Update",
                                          "ZarnMouseManImp::Update",
                                          "GameMan::Update",
                                          "TaskManImp::Update",
                                          "SteamAPI_RunCallbacks",
                                          "FileMan::Update",
                                          "HgManImp::Update",
                                          "FileMan::SetFrameStartStamp",
                                          "DelayDeleteManImp::Run"};
  const std::vector<std::string> shutdown = {"TLMonitorRegistry::Broadcast",
                                             "TLMonitorRegistry::DisableAll",
                                             "HgManImp::Update",
                                             "QFX::FXSystemShutdown",
                                             "DestroyMenuManagers",
                                             "ZarnSoundSystem::Destroy",
                                             "ZarnSaveLoadMan::DrainSessions",
                                             "FileMan::DrainQueues",
                                             "TLRuntime::RunRegisteredCallbacks"};
  std::vector<std::string> expected = startUp;
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
  expected.insert(expected.end(), shutdown.begin(), shutdown.end());
  EXPECT_EQ(expected, Steps());

  for (const Observed& o : g_observed) {
    if (o.step == "TaskManImp::Update" || o.step == "GameMan::Update" || o.step == "PadMan::Update" ||
        o.step == "MenuMan::Update") {
      EXPECT_EQ(0.033333335f, o.dt);
    }
  }
  EXPECT_EQ(std::vector<float>(5, 0.033333335f), dts);  // added before the first update: frames 1 to 5
  EXPECT_EQ(5, SteamLocalCountCallbackRuns());
  EXPECT_EQ(6, window.GetPumpCount());  // the shutdown's graphics frame pumps as well
  EXPECT_TRUE(ZarnSystem::IsQuitFlagSet());
  EXPECT_NE(nullptr, ZarnSystem::GetInstance()->GetRootItem());  // nothing is deleted
  EXPECT_NE(nullptr, GameMan::GetInstance());
  EXPECT_EQ(nullptr, MenuMan::GetInstance());  // the shutdown destroys the menu managers
}

TEST_F(ZarnSystemTest, NoFramesRunWhenTheWindowNeverOpens) {
  ZarnHeadlessWindow window(0);
  EXPECT_EQ(0, ZarnRunGame(window));
  EXPECT_EQ(0, Count("CheckRootTask"));
  EXPECT_EQ(1, Count("TLRuntime::RunRegisteredCallbacks"));
}

TEST_F(ZarnSystemTest, TheLoopEndsTwoFramesAfterTheRootStepSeesTheTitleFinished) {
  // The title is finished in the first frame that has it, once the boot steps are past
  // (the root step in state 8); the boot loads files, so how many frames that takes
  // depends on the machine.
  int rootState8 = 0;
  int finishedAt = 0;
  g_action = [&](const std::string& step, int frame) {
    if (step != "TaskManImp::Update" || !Root()) return;
    if (Root()->GetState() == 8 && !rootState8) rootState8 = frame;
    if (rootState8 && !finishedAt && Root()->GetTitleItem()) {
      Root()->GetTitleItem()->SetState(TaskItem::kStateFinished);
      finishedAt = frame;
    }
  };
  ZarnHeadlessWindow window(3000);  // bounds a run that never gets there
  const tl_int32 frames = ZarnRunGame(window);
  ASSERT_GT(finishedAt, 0) << "the boot steps never finished";
  EXPECT_EQ(finishedAt + 2, frames);
  EXPECT_LE(rootState8, finishedAt);
  // The last frame ran completely (and the shutdown ran its graphics frame).
  EXPECT_EQ(finishedAt + 3, Count("HgManImp::Update"));
  EXPECT_EQ(nullptr, ZarnSystem::GetInstance()->GetRootItem());
  EXPECT_EQ(nullptr, TaskManImp::GetInstance()->GetLine(1));
  EXPECT_NE(nullptr, window.GetWindowHandle());
  EXPECT_FALSE(ZarnSystem::IsQuitFlagSet());
}

struct WindowCase {
  const char* name;
  bool destroy;  // else a quit message
};

TEST_F(ZarnSystemTest, ClosingTheWindowEndsTheLoop) {
  for (const WindowCase c : {WindowCase{"destroyed in frame 3", true}, WindowCase{"quit message in frame 3", false}}) {
    SCOPED_TRACE(c.name);
    Reset();
    ZarnSystem::SetObserver(&Observe);
    ZarnHeadlessWindow window;
    g_action = [&](const std::string& step, int frame) {
      if (step == "TaskManImp::Update" && frame == 3) c.destroy ? window.Destroy() : window.PostQuitMessage();
    };
    EXPECT_EQ(3, ZarnRunGame(window));
    EXPECT_EQ(4, Count("HgManImp::Update"));  // the frame itself ran to its end, then the shutdown's
    EXPECT_EQ(c.destroy, ZarnSystem::IsQuitFlagSet());
    // A destroyed window ends the loop through the frame's result; the quit message
    // through the handle that the pump cleared.
    EXPECT_EQ(c.destroy, window.GetWindowHandle() != nullptr);
    EXPECT_EQ(1, Count("TLRuntime::RunRegisteredCallbacks"));
  }
}

// Ctrl-C (SIGINT) or a service manager's stop (SIGTERM) during a frame: that frame ends,
// the window is closed as its close box would close it, and the shutdown runs in order.
TEST_F(ZarnSystemTest, AQuitSignalClosesTheWindowAndTheShutdownRuns) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    Reset();
    ZarnSystem::SetObserver(&Observe);
    ZarnSystem::InstallQuitSignals();
    EXPECT_EQ(0, ZarnSystem::GetQuitSignal());
    ZarnHeadlessWindow window;  // no frame limit: only the signal ends the loop
    g_action = [&](const std::string& step, int frame) {
      if (step == "TaskManImp::Update" && frame == 3) raise(signalNumber);
    };
    EXPECT_EQ(4, ZarnRunGame(window));
    EXPECT_EQ(signalNumber, ZarnSystem::GetQuitSignal());
    EXPECT_TRUE(ZarnSystem::IsQuitFlagSet());
    EXPECT_EQ(5, Count("HgManImp::Update"));  // every frame ran to its end, then the shutdown's
    const std::vector<std::string> shutdown = {"TLMonitorRegistry::Broadcast",
                                               "TLMonitorRegistry::DisableAll",
                                               "HgManImp::Update",
                                               "QFX::FXSystemShutdown",
                                               "DestroyMenuManagers",
                                               "ZarnSoundSystem::Destroy",
                                               "ZarnSaveLoadMan::DrainSessions",
                                               "FileMan::DrainQueues",
                                               "TLRuntime::RunRegisteredCallbacks"};
    EXPECT_EQ(shutdown, Steps(g_observed.size() - shutdown.size()));
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
}

// A second signal, while the first one's shutdown runs, ends the process at once.
TEST(ZarnQuitSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        ZarnSystem::InstallQuitSignals();
        raise(SIGTERM);
        raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

// With every neighbour of the title flow absent, the flow answers as an offline machine:
// no user signs in, play without saving is chosen, the logo and the press-start screen
// pass, the network check ends offline and the title menu waits.
// The offline answers, noting the two states that run within the frames of their
// neighbours: 42 resets the title data, 43 starts the title movie, 44 reads whether the
// press-start screen was passed.
class NotingFlowLinks : public GameFlowLinks {
 public:
  explicit NotingFlowLinks(std::vector<tl_int32>* states) : states_(states) {}
  void ClearWorldStateRecords() override { states_->push_back(42); }
  void PlayMovie(tl_int32, tl_int32, tl_int32) override { states_->push_back(43); }
  tl_int32 GetMenuState(tl_int32 n) override {
    if (n == 20) states_->push_back(44);
    return GameFlowLinks::GetMenuState(n);
  }

 private:
  std::vector<tl_int32>* states_;
};

TEST_F(ZarnSystemTest, AHeadlessRunWalksTheTitleRoadOfflineToTheTitleMenu) {
  std::vector<tl_int32> states;
  NotingFlowLinks links(&states);
  SetGameFlowLinks(&links);
  TitleStep_forWin32* title = nullptr;
  g_action = [&](const std::string& step, int) {
    if (step != "TaskManImp::Update" || !Root() || !Root()->GetTitleItem()) return;
    title = static_cast<TitleStep_forWin32*>(Root()->GetTitleItem()->GetTask());
    if (states.empty() || states.back() != title->GetState()) states.push_back(title->GetState());
  };
  ZarnHeadlessWindow window(300);
  EXPECT_EQ(300, ZarnRunGame(window));
  const std::vector<tl_int32> expected = {0, 1, 47, 48, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 62};
  EXPECT_EQ(expected, states);
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("STEP_NO_Title", TitleStep_forWin32::GetStateName(title->GetState()));

  // The in-game step hosts the title menus on line 3, its stay step keeps the resident
  // data on line 2; play was never chosen.
  InGameStep* game = title->GetInGameStep();
  ASSERT_NE(nullptr, game);
  EXPECT_EQ(0, game->GetPlayingWord());
  EXPECT_TRUE(game->AreMenusReady());
  EXPECT_EQ(2, game->GetState());
  ASSERT_NE(nullptr, game->GetStayStep());
  EXPECT_TRUE(game->GetStayStep()->IsReady());
  auto lineOf = [](Task* task) {
    for (tl_int32 line = 0; line < TaskManImp::kLineCount; ++line) {
      TaskLine* l = TaskManImp::GetInstance()->GetLine(line);
      for (TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
        if (item->GetTask() == task) return line;
      }
    }
    return -1;
  };
  EXPECT_EQ(3, lineOf(game));
  EXPECT_EQ(2, lineOf(game->GetStayStep()));
  EXPECT_EQ(0, GameMan::GetInstance()->onlineMode);
  EXPECT_EQ(0, GameMan::GetInstance()->saveEnabled);  // play without saving
  SetGameFlowLinks(nullptr);
}

// The boot steps over the sample data: their stages in order, every file they asked for
// complete, and what they left in the managers.
TEST_F(ZarnSystemTest, TheBootStepsLoadTheSampleResourcesInTheirStagesBeforeTheTitle) {
  std::vector<std::string> order;  // step classes in the order they first run on lines 1 and 2
  std::vector<int> frames;
  bool inGameHeap = true;  // the steps' "INGAME" heap is the program's while tasks run
  // The title's screens come by the clock: the run goes on from frame 120 until the title
  // stands (on a loaded machine up to the clock's deadline).
  ZarnHeadlessWindow window(-1);
  const double deadline = ProgramTestDeadline();
  auto titleStands = [] {
    const TaskItem* item = Root() ? Root()->GetTitleItem() : nullptr;
    const char* state =
        item ? TitleStep_forWin32::GetStateName(static_cast<TitleStep_forWin32*>(item->GetTask())->GetState()) : nullptr;
    return state && std::string("STEP_NO_Title") == state;
  };
  g_action = [&](const std::string& step, int frame) {
    if (step != "TaskManImp::Update") return;
    if (frame >= 120 && (titleStands() || ProgramTestSeconds() > deadline)) window.PostQuitMessage();
    inGameHeap = inGameHeap && GetStepInGameHeap() == g_heapInGame;
    for (tl_int32 line : {1, 2}) {
      TaskLine* l = TaskManImp::GetInstance()->GetLine(line);
      for (TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
        const std::string name = item->GetTask()->GetRuntimeClass()->GetName();
        if (std::find(order.begin(), order.end(), name) == order.end()) {
          order.push_back(name);
          frames.push_back(frame);
        }
      }
    }
  };
  EXPECT_GE(ZarnRunGame(window), 120);
  EXPECT_TRUE(inGameHeap);
  auto frameOf = [&](const char* name) {
    const auto it = std::find(order.begin(), order.end(), name);
    return it == order.end() ? -1 : frames[it - order.begin()];
  };
  const int shader = frameOf("ShaderStep");
  const int second = frameOf("FontStep");
  const int third = frameOf("MaterialStep");
  const int effects = frameOf("SfxStep");
  const int title = frameOf("TitleStep_forWin32");
  ASSERT_GT(shader, 0);
  EXPECT_GE(second, shader + 10);  // registration, the loads, then nine frames of building
  EXPECT_EQ(second, frameOf("BootDrawStep"));
  EXPECT_GT(third, second);
  for (const char* name : {"PrefetchFileStep", "DbgDispStep", "MsgStep", "SoundStep", "ParamStep"}) {
    EXPECT_EQ(third, frameOf(name)) << name;
  }
  EXPECT_GT(effects, third);
  EXPECT_GT(title, effects);
  ASSERT_NE(nullptr, Root());
  ASSERT_NE(nullptr, Root()->GetTitleItem());
  EXPECT_STREQ("STEP_NO_Title",
               TitleStep_forWin32::GetStateName(
                   static_cast<TitleStep_forWin32*>(Root()->GetTitleItem()->GetTask())->GetState()));

  tl_int32 capsules = 0, complete = 0, empty = 0;
  ZarnSystem::GetFileReport(&capsules, &complete, &empty);
  // Every capsule the steps asked for completed (this program finds no sample archives
  // beside it, so their files arrive without bytes: the program's headless title run
  // checks the bytes).
  EXPECT_GT(capsules, 15);
  EXPECT_EQ(capsules, complete);
  ShaderMan* shaders = ShaderMan::GetInstance();
  ASSERT_NE(nullptr, shaders);
  EXPECT_NE(0u, shaders->GetShaderSet(1));
  EXPECT_NE(0u, shaders->GetShaderSet(2863));
  EXPECT_NE(0u, shaders->GetVertexDeclaration(48));
  EXPECT_EQ(0u, shaders->GetShaderSet(551));  // an unused material set, released by the material step
  EXPECT_EQ(290u, shaders->FindShaderBase(u"ZARN_Phn_ColDif"));
}

struct ResetCase {
  const char* name;
  bool deleteHeld;
  bool steamUp;
  bool reset;
};

TEST_F(ZarnSystemTest, HoldingDeleteWithSteamUpResetsTheStatisticsBeforeTheMounts) {
  const ResetCase cases[] = {
      {"Delete held, Steam up", true, true, true},
      {"Delete held, Steam down", true, false, false},
      {"Delete not held", false, true, false},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ZarnSystem::SetObserver(&Observe);
    ASSERT_TRUE(SteamLocalSeedStat("importedGfWL", 123456));
    for (const char* name : {"ACH_00", "ACH_17", "ACH_40"}) ASSERT_TRUE(SteamLocalSeedAchievement(name, true));
    SteamLocalSetAvailable(c.steamUp);
    Win32SetKeyHeld(VK_DELETE, c.deleteHeld);
    bool checkedAtMount = false;
    g_action = [&](const std::string& step, int) {
      if (step != "Mount dvdbnd0") return;
      checkedAtMount = true;
      int32 value = -1;
      ASSERT_TRUE(SteamLocalGetStoredStat("importedGfWL", &value));
      EXPECT_EQ(c.reset ? 0 : 123456, value);
      int achieved = 0;
      char name[] = "ACH_00";
      for (int i = 0; i <= 40; ++i) {
        name[4] = static_cast<char>('0' + i / 10);
        name[5] = static_cast<char>('0' + i % 10);
        bool on = false;
        ASSERT_TRUE(SteamLocalGetStoredAchievement(name, &on));
        achieved += on ? 1 : 0;
      }
      EXPECT_EQ(c.reset ? 0 : 3, achieved);
    };
    ZarnSystem::StartPlatform();
    EXPECT_EQ(c.steamUp, ZarnSystem::IsSteamAvailable());
    // The achievement worker's Steam calls follow the platform's start.
    EXPECT_EQ(c.steamUp, g_trophySteamUp.load());
    ZarnHeadlessWindow window(1);
    ZarnSystem::CreateManagers(&window);
    EXPECT_TRUE(checkedAtMount);
    EXPECT_EQ(c.reset ? 1 : 0, Count("ResetPlatformStats"));
    if (c.reset) {
      EXPECT_LT(IndexOf("ZarnSystem"), IndexOf("ResetPlatformStats"));
    }
    // A second call makes nothing again.
    const size_t seen = g_observed.size();
    ZarnSystem::CreateManagers(&window);
    EXPECT_EQ(seen, g_observed.size());
  }
}

}  // namespace
}  // namespace NS_ZARN
