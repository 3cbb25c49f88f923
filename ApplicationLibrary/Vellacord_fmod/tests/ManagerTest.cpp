/*
 * Checks how the sound manager takes its settings, runs its update loop, starts, stops and
 * replaces its RPC curves. Many tests drive UpdateStep or Run on the test's own thread, with hooks
 * and a test clock, so that the number of updates and the sleeps can be compared exactly. The
 * others go through Start, which hands configuration text to the library as a program would and,
 * when it succeeds, leaves a real sound thread running. Posted messages take effect only in a
 * later update, so a test has to step or wait before it looks. While the thread runs, hooks are
 * set beforehand and shared state is read under the manager lock.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "Platform/TestSupport/PlatformTestSupport.h"

using namespace soundtest;

class SoundManager : public ManagerFixture {};

namespace {

// Starts the library from the text; the manager the factory made.
bool Start(const std::string& text) {
  TLIO::TLMemoryInputStream stream(text.data(), static_cast<tl_uint32>(text.size()));
  return StartSoundLibrary(&stream);
}

}  // namespace

TEST_F(SoundManager, ApplySettingsFromTheBuiltInText) {
  const char* text = VCGetSoundConfigurationText();
  // The reported size includes the closing zero, hence the added 1.
  EXPECT_EQ(std::strlen(text) + 1, VCGetSoundConfigurationTextSize());
  LoadSettings(text);
  TestManager& m = Manager();
  EXPECT_EQ(98304u, m.GetMessageBuffer().GetCapacity());
  // The limit is seven tenths of the buffer, cut to a whole number: 98304 * 0.7 = 68812.8 gives
  // 68812.
  EXPECT_EQ(68812u, m.GetMessageLimit());
  EXPECT_EQ(400u, m.GetCueManager().GetCapacity());
  EXPECT_EQ(66u, m.GetBankManager().GetCapacity());
  // "SoundOfSpeed" is carried but not read.
  EXPECT_EQ(340.0f, m.GetSpeedOfSound());
  EXPECT_EQ(340.0f, GetSpeedOfSound());
  EXPECT_FALSE(IsSoundDelayEnabled());
  EXPECT_EQ(4, m.GetPriorityLevel());
}

TEST_F(SoundManager, ApplySettingsDefaultsAndReadKeys) {
  LoadSettings("SonicVelocityOfDelay = 300.5\nIsSoundDelay = TRUE\n");
  TestManager& m = Manager();
  // Neither size is in the text, so the defaults apply, and the limit keeps the same ratio: 655360
  // * 0.7 = 458752.
  EXPECT_EQ(655360u, m.GetMessageBuffer().GetCapacity());
  EXPECT_EQ(458752u, m.GetMessageLimit());
  EXPECT_EQ(10u, m.GetCueManager().GetCapacity());
  EXPECT_EQ(10u, m.GetBankManager().GetCapacity());
  EXPECT_EQ(300.5f, m.GetSpeedOfSound());
  EXPECT_TRUE(m.IsSoundDelayEnabled());
}

TEST_F(SoundManager, ThreadPriorityFromItsName) {
  const struct {
    const char* name;
    tl_int32 level;
  } cases[] = {{"PRIORITY_HIGHEST", 6}, {"PRIORITY_HIGHER", 5}, {"PRIORITY_HIGH", 4}, {"PRIORITY_NORMAL", 3},
               {"PRIORITY_LOW", 2},     {"PRIORITY_LOWER", 1},  {"PRIORITY_LOWEST", 0}, {"foo", 4},
               {"priority_lower", 4}};
  // The comparison is exact, including case: "priority_lower" is as unknown as "foo", and both
  // fall back to 4, the level of PRIORITY_HIGH.
  for (const auto& c : cases) {
    LoadSettings(std::string("MainThreadPriority = ") + c.name + "\n");
    EXPECT_EQ(c.level, Manager().GetPriorityLevel()) << c.name;
  }
}

TEST_F(SoundManager, TheUpdateStepVisitsItsPlacesInOrder) {
  TestManager& m = Manager();
  m.recordSteps = true;
  m.UpdateStep(0.033f);
  const std::vector<std::string> order = {"kit", "mixers", "multichannel", "panner", "global"};
  EXPECT_EQ(order, m.steps);
  EXPECT_EQ(1, m.updates.load());
}

TEST_F(SoundManager, AMessagePostedDuringTheDrainRunsInTheNextUpdate) {
  TestManager& m = Manager();
  std::vector<int> updateOfMessage;
  // The hook posts from inside the drain, and only for command 1; posting for each message would
  // keep the queue filled forever. The update count noted with each message shows which drain
  // handled it.
  m.onMessage = [&](TestManager& self, const VCMessageView& v) {
    updateOfMessage.push_back(self.updates.load());
    if (v.GetCommand() == 1) self.PostSimpleMessage(kVCCategoryManager, 2, 0);
  };
  m.PostSimpleMessage(kVCCategoryManager, 1, 0);
  m.UpdateStep(0.03f);
  EXPECT_EQ(std::vector<int>{1}, updateOfMessage);
  m.UpdateStep(0.03f);
  EXPECT_EQ((std::vector<int>{1, 2}), updateOfMessage);
}

TEST_F(SoundManager, RunSleepsTheRestOfThePeriod) {
  TestManager& m = Manager();
  TestClock clock;
  m.SetClock(&clock);
  m.clock = &clock;
  m.busyMicroseconds = 5000;
  m.SetRunning(true);
  m.onUpdate = [](TestManager& self) {
    // Run has no other way out here, so the hook ends it in the second update. That update is
    // still followed by its sleep, which is why two sleeps are recorded.
    if (self.updates.load() == 2) self.SetRunning(false);
  };
  m.Run(nullptr);
  // The period is 33333 microseconds and each update is made to take 5000, leaving 28333.
  EXPECT_EQ((std::vector<tl_int32>{28333, 28333}), clock.sleeps);
  // The engine sleep rounds up to whole milliseconds.
  EXPECT_EQ(29u, TLKR::TLThreadTraits::SleepMilliseconds(28333));
}

TEST_F(SoundManager, AnUpdateLongerThanThePeriodIsFollowedWithoutSleeping) {
  TestManager& m = Manager();
  TestClock clock;
  m.SetClock(&clock);
  m.clock = &clock;
  // At 40000 the update is 6667 microseconds longer than the period. The negative rest must not be
  // passed to the sleep.
  m.busyMicroseconds = 40000;
  m.SetRunning(true);
  std::vector<tl_float32> dts;
  m.onUpdate = [&](TestManager& self) {
    if (self.updates.load() == 3) self.SetRunning(false);
  };
  m.Run(nullptr);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(3, m.updates.load());
}

TEST_F(SoundManager, AfterTheStopTheLoopRunsUntilBothListsAreEmpty) {
  TestManager& m = Manager();
  TestClock clock;
  m.SetClock(&clock);
  m.clock = &clock;
  m.GetCueManager().Allocate(NewCue(3));
  m.GetBankManager().Add(new (TLGetDefaultHeap()) TestPack("p", 5));
  // Running is cleared before Run is entered, so the loop is in its shutdown phase from the first
  // pass and goes on only because the cue and the pack are still listed.
  m.SetRunning(false);
  m.Run(nullptr);
  EXPECT_TRUE(m.GetCueManager().IsEmpty());
  EXPECT_TRUE(m.GetBankManager().IsEmpty());
  // The pack reports its end in update 5; its destruction runs in update 6.
  EXPECT_EQ(6, m.updates.load());
  EXPECT_EQ(0u, m.GetReleasedAtDeadline());
}

TEST_F(SoundManager, AtTheShutdownDeadlineWhatIsLeftIsReleased) {
  TestManager& m = Manager();
  TestClock clock;
  m.SetClock(&clock);
  m.clock = &clock;
  m.GetCueManager().Allocate(NewCue());  // never ends
  m.SetRunning(false);
  // The cue never ends, so only the deadline can end this call. The first update runs at time zero
  // and one more follows for each whole period, which is where the added 1 in the expected count
  // comes from.
  m.Run(nullptr);
  EXPECT_TRUE(m.GetCueManager().IsEmpty());
  EXPECT_EQ(1u, m.GetReleasedAtDeadline());
  // One update per period until the deadline.
  EXPECT_EQ(IVCSoundManager::kShutdownDeadlineMicroseconds / 33333 + 1, m.updates.load());
}

TEST_F(SoundManager, StartUpRunsTheThreadAndPostsTheRpcImage) {
  gwtest::ScratchFolder scratch("gw-sound-test");
  const std::vector<uint8_t> rpc = RpcImage("variable room 2 1 10\ngroup\ncurve room 0 0:0 10:1\n");
  gwtest::WriteFile(scratch.Path("settings.rpc"), std::string(rpc.begin(), rpc.end()));
  const std::u16string path = scratch.Z("settings.rpc");
  std::string text = "MessageBuffSize = 4096\nCueMaxNum = 8\nFmodRPCSettingPath = ";
  // Each UTF-16 unit is cut to one byte, which keeps the path intact only while the scratch
  // folder's name is plain ASCII.
  for (char16_t c : path) text.push_back(static_cast<char>(c));
  // The mixer file does not exist and the start still has to succeed; a project file that cannot
  // be read makes it fail.
  text += "\nFmodMixerDataPath = Z:\\no\\such.mix\n";
  TestManager& m = *static_cast<TestManager*>(Get());
  // The period is set before Start because the sound thread reads it once it runs.
  m.period = 1000;
  EXPECT_TRUE(Start(text));
  EXPECT_TRUE(m.IsStarted());
  EXPECT_TRUE(m.IsRunning());
  EXPECT_EQ(4096u, m.GetMessageBuffer().GetCapacity());
  // The thread applies the image within a few updates; the manager lock keeps it still.
  auto groups = [&] {
    LockSoundManager();
    const tl_uint32 n = m.GetRPCManager().GetGroupCount();
    UnlockSoundManager();
    return n;
  };
  // The wait ends after about 2000 tries of a millisecond, so a thread that never applies the
  // image fails the check below and does not hang the test.
  for (int i = 0; i < 2000 && groups() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  LockSoundManager();
  EXPECT_EQ(1u, m.GetRPCManager().GetGroupCount());
  EXPECT_EQ(0, m.global.FindVariableId("room"));
  UnlockSoundManager();
  // Shutdown destroys the manager, so the reference taken above must not be used after this line.
  EXPECT_TRUE(ShutdownSoundLibrary());
  EXPECT_EQ(nullptr, Instance());
}

TEST_F(SoundManager, StartUpFailures) {
  // No factory: no manager to start.
  VCSetSoundManagerFactory(nullptr);
  EXPECT_FALSE(Start("CueMaxNum = 4\n"));
  // The fixture's SetUp runs again because the first case took the factory away.
  SetUp();
  // A configuration without one key line.
  EXPECT_FALSE(Start("no keys here\n"));
  // A project file that does not read.
  EXPECT_FALSE(Start("FmodEventFilePath = Z:\\no\\such.fev\n"));
  // Initialize fails: the manager is finalised and destroyed, its thread never started.
  static int finalizedBeforeDestruction = 0;
  TestManager& m = *static_cast<TestManager*>(Get());
  m.initializeResult = false;
  m.onFinalize = [](TestManager&) { ++finalizedBeforeDestruction; };
  // The failed start before this left its project path in the settings. Without the clearing, this
  // start could fail on that file and never reach Initialize.
  VCRuntime::GetInstance()->GetSettings().Clear();
  EXPECT_FALSE(Start("CueMaxNum = 4\n"));
  // The count is a static outside the manager, since the manager is already destroyed when it is
  // read.
  EXPECT_EQ(1, finalizedBeforeDestruction);
  EXPECT_EQ(nullptr, Instance());
  // Shutting down with no manager left counts as success.
  EXPECT_TRUE(ShutdownSoundLibrary());
}

TEST_F(SoundManager, RpcImagesReplaceTheCurvesOnlyWhenSound) {
  TestManager& m = Manager();
  const std::vector<uint8_t> first = RpcImage("variable room 2 1 10\ngroup\ncurve room 0 0:0 10:1\n");
  // A heap copy is posted because the message takes the image over and the sound thread frees it;
  // the vector keeps its own bytes.
  ASSERT_TRUE(PostRpcSettingImage(HeapImage(first), static_cast<tl_uint32>(first.size())));
  m.UpdateStep(0.03f);
  ASSERT_EQ(1u, m.GetRPCManager().GetGroupCount());
  // A damaged image is freed on the sound thread; the variables and curves stay.
  std::vector<uint8_t> bad = first;
  bad[4] = 9;
  // Posting succeeds for the damaged image as well: its content is examined only when the message
  // is handled.
  ASSERT_TRUE(PostRpcSettingImage(HeapImage(bad), static_cast<tl_uint32>(bad.size())));
  m.UpdateStep(0.03f);
  EXPECT_EQ(1u, m.GetRPCManager().GetGroupCount());
  EXPECT_EQ(0, m.global.FindVariableId("room"));
  const std::vector<uint8_t> second = RpcImage("variable a 0 0 1\nvariable b 0 0 1\ngroup\ngroup\ncurve b 0 0:1\n");
  ASSERT_TRUE(PostRpcSettingImage(HeapImage(second), static_cast<tl_uint32>(second.size())));
  m.UpdateStep(0.03f);
  ASSERT_EQ(2u, m.GetRPCManager().GetGroupCount());
  // The second group's curve names variable b, which was declared second and so has id 1.
  EXPECT_EQ(1u, (*m.GetRPCManager().GetCurveGroup(1))[0].GetVariableId());
  // The new image replaces the variable table as a whole, so "room" is gone and the search gives
  // its not-found value, 0xFFFF.
  EXPECT_EQ(0xFFFF, m.global.FindVariableId("room"));
  // The update step clears the changed flags at its end.
  m.global.SetVariable(1, 0.5f);
  EXPECT_TRUE(m.global.GetVariable(1)->IsChanged());
  m.UpdateStep(0.03f);
  EXPECT_FALSE(m.global.GetVariable(1)->IsChanged());
}

TEST_F(SoundManager, APreloadedProjectMakesTheManagerWithItsImage) {
  gwtest::ScratchFolder scratch("gw-sound-test");
  gwtest::WriteFile(scratch.Path("all.fev"), "FEV1 project");
  std::string text = "CueMaxNum = 4\nFmodEventFilePath = ";
  for (char16_t c : scratch.Z("all.fev")) text.push_back(static_cast<char>(c));
  text += "\n";
  // The factory holds plain function pointers, so its lambda cannot capture and the size has to
  // leave through a static.
  static tl_uint32 seen = 0;
  static const VCSoundManagerFactory withProject = {
      &Get,
      [](void* image, tl_uint32 size) -> IVCSoundManager* {
        seen = size;
        return WithProject(image, size);
      },
      &Destroy, &Find};
  VCSetSoundManagerFactory(&withProject);
  EXPECT_TRUE(Start(text));
  // "FEV1 project" is 12 bytes, so the file's contents arrive without an added zero.
  EXPECT_EQ(12u, seen);
  ASSERT_NE(nullptr, Instance());
  EXPECT_TRUE(Instance()->IsStarted());
  EXPECT_TRUE(ShutdownSoundLibrary());
  EXPECT_EQ(nullptr, Instance());
}

// "VCMainThread" with game threads posting and creating sounds while it updates, then
// the stop with cues still alive: every cue is released before the thread ends.
TEST_F(SoundManager, VCMainThreadDrainsWhileGameThreadsPost) {
  TestManager& m = *static_cast<TestManager*>(Get());
  m.period = 500;
  std::atomic<int> stops{0};
  m.onMessage = [&](TestManager& self, const VCMessageView& v) {
    if (v.GetCategory() == kVCCategoryCue && v.GetCommand() == VCMsg::kCueStopAll) {
      ++stops;
      // Every cue ends: release them as the dispatch would after their stop.
      VCCueManager& cues = self.GetCueManager();
      // The releases are only queued here and run in a later update, so the list does not shrink
      // under the loop and the count taken first stays right.
      const tl_uint32 n = cues.GetHandleCount();
      for (tl_uint32 i = 0; i < n; ++i) self.PostSimpleMessage(kVCCategoryCue, VCMsg::kCueRelease, cues.GetHandleAt(i).GetId());
    }
  };
  ASSERT_TRUE(Start("MessageBuffSize = 65536\nCueMaxNum = 64\n"));
  std::vector<std::thread> game;
  std::atomic<int> created{0};
  for (int t = 0; t < 3; ++t) {
    game.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const VCSoundHandle sound = PlaySound(FormatSoundIdName(i, 0), -1, 0, true);
        // With room for 64 cues and 600 attempts some creations may be refused, so only valid
        // handles are counted.
        if (!sound.GetCue().IsInvalid()) ++created;
        sound.GetCue().SetVolume(0.5f);
        sound.GetCue().IsPlaying();
        PostParameterValue(3, static_cast<tl_float32>(i), false);
        if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  // The game threads are joined before the stop, so nothing is posted to a manager that is
  // shutting down.
  for (std::thread& t : game) t.join();
  EXPECT_GT(created.load(), 0);
  m.StopSoundManager();
  EXPECT_FALSE(m.IsRunning());
  EXPECT_TRUE(m.GetCueManager().IsEmpty());
  EXPECT_EQ(1, stops.load());
  EXPECT_EQ(1, m.finalized);
  // Three threads with 200 parameter messages each make 600 by themselves; the messages for the
  // cues and the stop must come on top.
  EXPECT_GT(m.handled.load(), 600);
}
