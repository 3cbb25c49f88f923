// The sound manager over the sound kit: start-up from the sound configuration, the
// category table, the speaker layout, cue creation, event projects and their name lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/FmodTestSupport.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Sound/SoundKit.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Window/Win32Window.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "tools/soundwrite/ItlWriter.h"
#include "tools/soundwrite/SoundKitWriter.h"
#include "tools/soundwrite/SoundWriter.h"

namespace {

using namespace TLVC;

using fmodtest::FmodCueTest;
using fmodtest::FmodManagerTest;
using fmodtest::Project;

// ---- start-up ----

TEST_F(FmodManagerTest, InitializeWithoutConfigurationUsesTheDefaults) {
  // No settings are passed, so the values checked below are the ones the manager falls back to
  // when a key is absent.
  VCFmodSoundManager& m = Start();
  EXPECT_EQ(16666u, m.GetUpdatePeriod());
  EXPECT_EQ(0u, m.GetProjectNodeCount());
  unsigned int bytes = 0;
  FMOD_TIMEUNIT unit = FMOD_TIMEUNIT_MS;
  ASSERT_EQ(FMOD_OK, m.GetKitSystem()->getStreamBufferSize(&bytes, &unit));
  EXPECT_EQ(51200u, bytes);
  EXPECT_EQ(FMOD_TIMEUNIT_RAWBYTES, unit);
  EXPECT_EQ(10u, m.GetEmitterCapacity());
  EXPECT_EQ(10u, m.GetEmitterTable().GetCapacity());
  EXPECT_EQ(10u, m.GetOctreeDepth());
  EXPECT_FALSE(m.IsFmodLoaderDisabled());
  EXPECT_EQ(-60.0f, m.GetDynamicRangeMinTop());
  FMOD_ADVANCEDSETTINGS advanced = {};
  ASSERT_EQ(FMOD_OK, m.GetKitSystem()->getAdvancedSettings(&advanced));
  EXPECT_EQ(72, advanced.cbsize);
  EXPECT_EQ(16, advanced.maxMPEGcodecs);
  EXPECT_EQ(400u, advanced.defaultDecodeBufferSize);
  // The master dummy group and one dummy group per category (only "master" here).
  EXPECT_NE(nullptr, m.GetMasterDummyGroup());
  EXPECT_EQ(1u, m.GetCategoryDummyGroupCount());
  EXPECT_EQ(&m, VCGetFmodCallbackHost());
  EXPECT_TRUE(m.Finalize());
  // Finalize also takes the manager out of the callback host slot that start-up filled, so kit
  // callbacks no longer find it.
  EXPECT_EQ(nullptr, VCGetFmodCallbackHost());
  EXPECT_EQ(0u, m.GetCategoryDummyGroupCount());
  EXPECT_EQ(nullptr, m.GetEventSystem());
  EXPECT_TRUE(m.Finalize()) << "a second Finalize releases nothing again";
}

TEST_F(FmodManagerTest, DebugLevelAndDynamicRangeKeysAreConverted) {
  struct Case {
    const char* settings;
    unsigned int level;
    float minTop;
  } cases[] = {
      {"FmodDebugLogLevel = 3\nHDRMinTop = 0.46\n", 4, 20.0f * std::log10(0.46f)},
      {"FmodDebugLogLevel = 7\nHDRMinTop = 0\n", 0xFF, -60.0f},
      {"FmodDebugLogLevel = 4\nHDRMinTop = 1\n", 8, 0.0f},
  };
  for (const Case& c : cases) {
    VCFmodSoundManager& m = Start(c.settings);
    unsigned int level = 0;
    FMOD_Debug_GetLevel(&level);
    EXPECT_EQ(c.level, level) << c.settings;
    EXPECT_NEAR(c.minTop, m.GetDynamicRangeMinTop(), 1e-3f) << c.settings;
    // The fixture is torn down and set up by hand so that each row starts a new manager from its
    // own settings instead of meeting the one before.
    TearDown();
    SetUp();
  }
  EXPECT_NEAR(-6.745f, VCLinearToDecibels(0.46f), 1e-3f);
  EXPECT_NEAR(-40.0f, VCLinearToDecibels(0.01f), 1e-4f);
}

TEST_F(FmodManagerTest, AnEmptySecondProjectPathFailsAfterTheFirstIsRegistered) {
  gwtest::ScratchFolder scratch("gw-sound-manager");
  const std::vector<uint8_t> image = Project("project first\ngroup g\nevent g/e\n");
  gwtest::WriteFile(scratch.Path("first.fev"), std::string(image.begin(), image.end()));
  const std::string path = gwtest::Narrow(scratch.Z("first.fev").c_str());
  const std::string settings = "FmodEventFilePathNum = 3\nFmodEventFilePath_0 = " + path +
                               "\nFmodEventFilePath_1 =\nFmodEventFilePath_2 = " + path + "\n";
  // Three paths are announced but the second is empty. Start-up stops there: one pack and one kit
  // project exist afterwards, and the third path is not reached.
  VCFmodSoundManager& m = Start(settings, false);
  EXPECT_EQ(1u, m.GetBankManager().GetHandleCount());
  int projects = 0;
  m.GetEventSystem()->getNumProjects(&projects);
  EXPECT_EQ(1, projects);
  // The registration message of the first project's pack is queued.
  EXPECT_GT(m.GetMessageBuffer().GetUsedBytes(), 0u);
}

TEST_F(FmodManagerTest, PreloadedProjectDataIsLoadedAndFreed) {
  const std::vector<uint8_t> image = Project("project pre\ncategory a\ngroup g\nevent g/e category=a\n");
  // The image is copied into a block of the default heap because the block is handed to the
  // manager. The test does not free it afterwards.
  void* block = TLAllocate(image.size(), 16, TLGetDefaultHeap());
  std::memcpy(block, image.data(), image.size());
  VCFmodSoundManager::CreateInstanceWithProjectData(block, static_cast<tl_uint32>(image.size()));
  // Two paths are announced and none is given, yet the start goes through, since the project comes
  // from the preloaded block. Without such a block a missing path makes the start fail, as the
  // next test shows.
  VCFmodSoundManager& m = Start("FmodEventFilePathNum = 2\n");
  EXPECT_EQ(1u, m.GetBankManager().GetHandleCount());
  // The project names one category, and "master" is counted as well, which makes two. There is one
  // dummy group for each of them.
  EXPECT_EQ(2u, m.GetCategoryCount());
  EXPECT_EQ(1u, m.GetProjectNodeCount());
  EXPECT_EQ(2u, m.GetCategoryDummyGroupCount());
}

TEST_F(FmodManagerTest, AFailedStartLeavesNoManager) {
  VCFmodSoundManager::InstallFactory();
  // One path is announced and no path key follows, so start-up fails. The length of 24 ends the
  // text at the digit, without the newline.
  TLIO::TLMemoryInputStream stream("FmodEventFilePathNum = 1\n", 24);
  EXPECT_FALSE(StartSoundLibrary(&stream));
  // A failed start must not leave a half-started instance for later callers of FindInstance to
  // pick up.
  EXPECT_EQ(nullptr, VCFmodSoundManager::FindInstance());
}

TEST_F(FmodManagerTest, TheLibraryRunsAndStopsOverTheKit) {
  // The table holds 8 cues while the two threads ask for 40 in all, so a request may find it full.
  // The result of CreateSound is therefore not checked.
  const std::string text = "MainThreadUpdateTime = 2000\nCueMaxNum = 8\n";
  TLIO::TLMemoryInputStream stream(text.data(), static_cast<tl_uint32>(text.size()));
  ASSERT_TRUE(StartSoundLibrary(&stream));
  VCFmodSoundManager* m = VCFmodSoundManager::FindInstance();
  ASSERT_NE(nullptr, m);
  EXPECT_TRUE(m->IsStarted());
  // Game threads create cues while the sound thread completes (and here ends) them.
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) CreateSound(VCSoundID("s000000001"), i, 0, true);
    });
  for (std::thread& thread : threads) thread.join();
  // Waits until the sound thread has ended the cues, whose id no project has. The limit of 2000
  // sleeps of 1000 microseconds, about two seconds, turns a hang into a failure of the next check.
  for (int i = 0; i < 2000 && m->GetCueManager().GetHandleCount() != 0; ++i) TLSleepMicroseconds(1000);
  EXPECT_EQ(0u, m->GetCueManager().GetHandleCount());
  EXPECT_TRUE(ShutdownSoundLibrary());
  EXPECT_EQ(nullptr, VCFmodSoundManager::FindInstance());
}

// ---- categories ----

TEST_F(FmodManagerTest, CategoryPathsNamesAndVolumes) {
  VCFmodSoundManager& m = Start();
  ASSERT_TRUE(Load(m, "project proj\ncategory a/x\ncategory b/x\n"));
  ASSERT_EQ(5u, m.GetCategoryCount());
  // The index of a category is its place in this order: "master" at 0, then each parent directly
  // before its own children.
  const char* paths[] = {"master", "a", "a/x", "b", "b/x"};
  for (tl_uint16 i = 0; i < 5; ++i) {
    TLTX::TLBasicStringA path;
    ASSERT_TRUE(m.GetCategoryPath(i, path));
    EXPECT_STREQ(paths[i], path.c_str());
  }
  TLTX::TLBasicStringA none;
  EXPECT_FALSE(m.GetCategoryPath(5, none));
  // A bare name finds the first category that has it, so "x" is "a/x" at 2 and not "b/x" at 4.
  // Case does not matter, and a path must not begin with "master" although that category exists.
  EXPECT_EQ(2, m.GetCategoryIndex("x"));
  EXPECT_EQ(2, m.GetCategoryIndex("A/X"));
  EXPECT_EQ(4, m.GetCategoryIndex("b/x"));
  EXPECT_EQ(0xFFFF, m.GetCategoryIndex("c"));
  EXPECT_EQ(0xFFFF, m.GetCategoryIndex("master/a"));

  EXPECT_TRUE(m.SetCategoryVolumeByName("a", 0.5f));
  EXPECT_TRUE(m.SetCategoryVolumeByName("a/x", 0.5f));
  // The effective volume is the product along the path: 0.5 for "a" times 0.5 for "a/x" is 0.25.
  // "b/x" has no changed category above it and stays at 1.
  EXPECT_FLOAT_EQ(0.25f, m.GetCategoryPathVolume("a/x"));
  EXPECT_FLOAT_EQ(0.25f, m.GetCategoryVolume(2));
  EXPECT_FLOAT_EQ(1.0f, m.GetCategoryVolumeByName("b/x"));
  // False therefore does not always mean an unknown category: it is also the answer when the
  // stored volume is already the given one.
  EXPECT_FALSE(m.SetCategoryVolumeByName("a", 0.5f)) << "an equal volume changes nothing";
  // An unknown path counts as volume 0, but IsCategoryPathActive below answers true for one.
  // Callers can't use either answer to tell whether a category exists.
  EXPECT_EQ(0.0f, m.GetCategoryPathVolume("c"));

  EXPECT_TRUE(m.SetCategoryActive(1, false));
  EXPECT_FALSE(m.IsCategoryActive(2)) << "a parent switched off silences its children";
  EXPECT_TRUE(m.IsCategoryActiveByName("b/x"));
  EXPECT_TRUE(m.IsCategoryPathActive("no/such"));
  EXPECT_FALSE(m.SetCategoryActiveByName("c", true));

  // A rebuild keeps the settings of equal paths.
  ASSERT_TRUE(m.BuildCategoryTable());
  EXPECT_FLOAT_EQ(0.25f, m.GetCategoryPathVolume("a/x"));
  EXPECT_FALSE(m.IsCategoryActive(1));
}

TEST_F(FmodManagerTest, SpeakerLayouts) {
  VCFmodSoundManager& m = Start();
  FMOD_SPEAKERMODE before = FMOD_SPEAKERMODE_RAW;
  m.GetKitSystem()->getSpeakerMode(&before);
  // Three channels have no layout. The call must fail before it touches anything, so both the
  // channel count and the kit's speaker mode are compared with their earlier values.
  EXPECT_NE(FMOD_OK, m.SetSpeakerLayout(true, 3));
  EXPECT_EQ(2u, m.GetOutputChannelCount());
  FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
  m.GetKitSystem()->getSpeakerMode(&mode);
  EXPECT_EQ(before, mode);
  struct Case {
    bool surround;
    tl_uint32 channels;
    FMOD_SPEAKERMODE mode;
  } cases[] = {{false, 6, FMOD_SPEAKERMODE_PROLOGIC}, {true, 6, FMOD_SPEAKERMODE_5POINT1},
               {false, 8, FMOD_SPEAKERMODE_7POINT1},  {true, 1, FMOD_SPEAKERMODE_MONO},
               {true, 4, FMOD_SPEAKERMODE_QUAD},      {false, 2, FMOD_SPEAKERMODE_STEREO}};
  for (const Case& c : cases) {
    EXPECT_EQ(FMOD_OK, m.SetSpeakerLayout(c.surround, c.channels));
    m.GetKitSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(c.mode, mode) << c.channels;
    // The manager reports the channels asked for, not those of the kit's mode: the Prologic row
    // still answers 6.
    EXPECT_EQ(c.channels, m.GetOutputChannelCount());
  }
}

TEST_F(FmodManagerTest, UserParametersAndLimiter) {
  VCFmodSoundManager& m = Start();
  EXPECT_TRUE(m.AddUserParameter("wind", 1001));
  EXPECT_EQ(1001, m.GetParameterId("wind"));
  // Names are compared whole, so the beginning "win" does not find "wind". 0xFFFF is the answer
  // for no such parameter.
  EXPECT_EQ(0xFFFF, m.GetParameterId("win"));
  EXPECT_TRUE(m.SetUserParameterValue(1001, 0.75f));
  // Setting a value does not create a parameter: 1002 was never added, so the call is refused.
  EXPECT_FALSE(m.SetUserParameterValue(1002, 1.0f));
  EXPECT_EQ(0.75f, m.GetUserParameterValue(1001));
  EXPECT_FALSE(m.RemoveUserParameter("win"));
  EXPECT_TRUE(m.RemoveUserParameter("wind"));
  EXPECT_EQ(0u, m.GetUserParameterCount());
  // Names the user list does not hold are the global setting's RPC variables.
  std::vector<uint8_t> rpc;
  std::string error;
  ASSERT_TRUE(soundwrite::WriteRpcImageFromText("variable room 2 1 10\ngroup\ncurve room 0 0:0 10:1\n", &rpc, &error))
      << error;
  // The image is copied into a block of the default heap before it is posted, and the test does
  // not free that block. The names can be looked up only after Pump has handled the message.
  void* image = TLAllocate(rpc.size(), 16, TLGetDefaultHeap());
  std::memcpy(image, rpc.data(), rpc.size());
  ASSERT_TRUE(PostRpcSettingImage(image, static_cast<tl_uint32>(rpc.size())));
  Pump(m);
  // An RPC variable's id is its index in the image, so the only variable here has id 0.
  EXPECT_EQ(0, m.GetParameterId("room"));
  EXPECT_EQ(0xFFFF, m.GetParameterId("roof"));
  m.SetDynamicRangeMinTopLinear(0.0f);
  EXPECT_EQ(-60.0f, m.GetDynamicRangeMinTop());
  // Setting a linear 0 does not read back as 0. It is held as the floor of -60 dB, and 10^(-60/20)
  // is 0.001.
  EXPECT_NEAR(0.001f, m.GetDynamicRangeMinTopLinear(), 1e-7f);
  // Starts at a value the limiter would not give, so that the 0 below must have been written by
  // the call.
  tl_float32 level = 5.0f;
  m.GetLimiterLevel(0, &level);
  EXPECT_EQ(0.0f, level) << "the limiter is off";
}

TEST_F(FmodManagerTest, LimiterLevelsComeFromTheCuesAutoParameters) {
  VCFmodSoundManager& m = Start("UseITLimiter = TRUE\n");
  ASSERT_TRUE(m.IsLimiterEnabled());
  soundtest::TestCue* first = soundtest::NewCue();
  soundtest::TestCue* second = soundtest::NewCue();
  soundtest::TestCue* none = soundtest::NewCue();
  first->autoKind = 1;
  first->autoValue = 0.3f;
  second->autoKind = 2;
  second->autoValue = 0.5f;
  // This cue keeps the value it was made with, to show that a cue without a valid level does not
  // disturb the result of the other two.
  none->autoKind = 2;  // a value of -1 counts for nothing
  for (IVCCue* cue : {static_cast<IVCCue*>(first), static_cast<IVCCue*>(second), static_cast<IVCCue*>(none)})
    ASSERT_FALSE(m.GetCueManager().Allocate(cue).IsInvalid());
  struct Case {
    float a, b;
    int mode;
    float expected;
  } cases[] = {{0.3f, 0.5f, 0, 0.5f}, {0.3f, 0.5f, 1, 0.5f}, {0.7f, 0.5f, 0, 0.7f}, {0.7f, 0.5f, 1, 0.0f}};
  for (const Case& c : cases) {
    first->autoValue = c.a;
    second->autoValue = c.b;
    // The levels are worked out here and only read by GetLimiterLevel, so a changed cue value does
    // not show until this has run.
    m.UpdateLimiterLevels();
    tl_float32 level = -5.0f;
    m.GetLimiterLevel(c.mode, &level);
    EXPECT_EQ(c.expected, level) << c.a << " " << c.b << " mode " << c.mode;
  }
  tl_float32 untouched = -5.0f;
  // A mode other than 0 and 1 leaves the caller's variable as it was, so callers must set it
  // first.
  m.GetLimiterLevel(2, &untouched);
  EXPECT_EQ(-5.0f, untouched);
  // No cue louder than the minimum top: the top stays at the minimum.
  m.SetDynamicRangeMinTop(-20.0f);
  m.UpdateDynamicRangeTop();
  EXPECT_EQ(-20.0f, m.GetDynamicRangeTop());
}

TEST_F(FmodManagerTest, RegisteredNamesFormatTheirTextAndValue) {
  VCFmodSoundManager& m = Start();
  m.AddRegisteredName("area");
  m.AddRegisteredName("room");
  TLTX::TLBasicStringA out;
  EXPECT_STREQ("room12", m.FormatRegisteredName(out, 12, 1).c_str());
  // Two names are registered, so index 2 is past the end. The output still held "room12" and must
  // be emptied, not left with the old text.
  EXPECT_STREQ("", m.FormatRegisteredName(out, 12, 2).c_str());
  m.RemoveRegisteredName("area");
  EXPECT_EQ(1u, m.GetRegisteredNameCount());
}

// ---- cues ----

TEST_F(FmodManagerTest, AsynchronousCueOfAnUnknownIdIsDestroyedOnTheSoundThread) {
  VCFmodSoundManager& m = Start();
  // The handle is given out before the id is looked up. It resolves to a cue until the sound
  // thread handles the creation message, finds no event and removes the cue.
  const VCSoundHandle handle = m.CreateCue(VCSoundID("s000000001"), 0, 0);
  ASSERT_FALSE(handle.GetCue().IsInvalid());
  EXPECT_TRUE(handle.GetEmitter().IsInvalid());
  ASSERT_NE(nullptr, m.GetCueManager().Resolve(handle.GetCue()));
  Pump(m);
  EXPECT_EQ(nullptr, m.GetCueManager().Resolve(handle.GetCue()));
  EXPECT_EQ(0u, m.GetCueManager().GetHandleCount());
}

TEST_F(FmodManagerTest, SynchronousCueOfAnUnknownIdFailsAtOnce) {
  VCFmodSoundManager& m = Start();
  m.SetAsyncCueResolve(false);
  // With asynchronous resolving off, the id is looked up inside this call. An unknown one gives an
  // invalid handle, and neither a table slot nor a message is left behind.
  const VCSoundHandle handle = m.CreateCue(VCSoundID("s000000001"), 0, 0);
  EXPECT_TRUE(handle.GetCue().IsInvalid());
  EXPECT_TRUE(handle.GetEmitter().IsInvalid());
  EXPECT_EQ(0u, m.GetCueManager().GetHandleCount());
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
}

TEST_F(FmodManagerTest, AFullRingPostsTheReleaseAndAnswersInvalid) {
  VCFmodSoundManager& m = Start("MessageBuffSize = 64\n");
  // Fill the ring until a creation message no longer fits.
  std::string longName(200, 'n');
  VCSoundHandle handle;
  int made = 0;
  // Creates cues until one is refused. The limit of 10 tries keeps a ring that accepts everything
  // from looping for ever and lets the check below fail instead.
  do {
    handle = m.CreateCue(VCSoundID(longName.c_str()), 0, 0);
    ++made;
  } while (!handle.GetCue().IsInvalid() && made < 10);
  EXPECT_TRUE(handle.GetCue().IsInvalid());
  // The cue's slot is taken until the release message is handled.
  EXPECT_EQ(1u, m.GetCueManager().GetHandleCount());
  Pump(m);
  EXPECT_EQ(0u, m.GetCueManager().GetHandleCount());
}

TEST_F(FmodManagerTest, ACueOfALoadedEventIsBound) {
  VCFmodSoundManager& m = Start();
  ASSERT_TRUE(Load(m, "project proj\ngroup g\nevent g/e\n"));
  Pump(m);  // the pack's registration builds its event table
  // The table returns the interface, so the cast both reaches the kit's own class and proves that
  // the pack is of that class.
  auto* pack = dynamic_cast<VCFmodBankPack*>(m.GetBankManager().Resolve(VCBankPackHandle(m.GetBankManager().GetHandleAt(0).GetId())));
  ASSERT_NE(nullptr, pack);
  EXPECT_EQ(kVCBankLoaded, pack->GetState());
  EXPECT_EQ(1u, pack->GetSoundBank()->GetEventCount());
  EXPECT_NE(0xFFFF, pack->GetEventId("e"));
  // The id is the full path of project, group and event, while the pack's own GetEventId above
  // takes the bare event name.
  const VCSoundHandle handle = m.CreateCue(VCSoundID("proj/g/e"), 0, 0);
  ASSERT_FALSE(handle.GetCue().IsInvalid());
  Pump(m);
  auto* cue = dynamic_cast<VCFmodCue*>(m.GetCueManager().Resolve(handle.GetCue()));
  ASSERT_NE(nullptr, cue);
  ASSERT_NE(nullptr, cue->GetSoundBank());
  // A bound cue counts as one reference on the sound bank. That count is what keeps a pack alive
  // while it is being unloaded.
  EXPECT_EQ(1u, cue->GetSoundBank()->GetCueReferences());
  // The event sets no PlayDistance, so its record carries the default of 200.
  EXPECT_EQ(200.0f, cue->GetRecord()->playDistance);
}

// ---- projects and name lists ----

TEST_F(FmodManagerTest, GroupPathQueries) {
  VCFmodSoundManager& m = Start();
  ASSERT_TRUE(Load(m, "project proj\ngroup g1/sub\ngroup g2\nevent g1/sub/e1\nevent g1/sub/e2\nevent g2/f\n"));
  // Only the groups directly below the path are counted: "proj" has g1 and g2, and "sub" belongs
  // to g1. The project name is matched without regard to case.
  EXPECT_EQ(2u, m.GetEventGroupCount("proj"));
  EXPECT_EQ(2u, m.GetEventGroupCount("PROJ"));
  EXPECT_EQ(1u, m.GetEventGroupCount("proj/g1"));
  EXPECT_STREQ("sub", m.GetEventGroupName("proj/g1", 0));
  EXPECT_EQ(2u, m.GetEventCount("proj/g1/sub"));
  EXPECT_STREQ("e2", m.GetEventName("proj/g1/sub", 1));
  // Failed queries each have their own answer: 0 for a count, null for a name and -1 for a project
  // index. A count of 0 can thus mean an empty group or an unknown one.
  EXPECT_EQ(0u, m.GetEventGroupCount("proj/none"));
  EXPECT_EQ(0u, m.GetEventCount("other"));
  EXPECT_EQ(nullptr, m.GetEventName("proj/none", 0));
  EXPECT_EQ(0, m.GetEventProjectIndex("proj"));
  EXPECT_EQ(-1, m.GetEventProjectIndex("other"));
}

TEST_F(FmodManagerTest, WaveBankFilesAndReferences) {
  VCFmodSoundManager& m = Start();
  // The file is stored as the last part of its path with ".fsb" added, and both kinds of slash
  // divide the path. The ending is added blindly, so "x.fsb" becomes "x.fsb.fsb".
  ASSERT_TRUE(m.AddWaveBankFile("a\\b\\c"));
  ASSERT_TRUE(m.AddWaveBankFile("x.fsb"));
  ASSERT_TRUE(m.AddWaveBankFile("dir/y"));
  EXPECT_TRUE(m.HasWaveBankFile("c.fsb"));
  EXPECT_TRUE(m.HasWaveBankFile("x.fsb.fsb"));
  EXPECT_TRUE(m.HasWaveBankFile("y.fsb"));
  // Looking up takes the stored name with its ending, but removing takes the name without it, as
  // AddWaveBankFile does.
  EXPECT_FALSE(m.HasWaveBankFile("c"));
  EXPECT_TRUE(m.RemoveWaveBankFile("c"));
  EXPECT_FALSE(m.RemoveWaveBankFile("c"));

  // Adding and releasing take the bare name and work on the entry "c.fsb". The unreferenced query
  // and the removal take that full name, so "c" matches nothing there.
  EXPECT_TRUE(m.AddWaveBankReference("c"));
  EXPECT_TRUE(m.ReleaseWaveBankReference("c"));
  EXPECT_FALSE(m.ReleaseWaveBankReference("c")) << "the count is 0";
  EXPECT_FALSE(m.IsWaveBankUnreferenced("c"));
  // An entry whose count has dropped to 0 stays in the list. It goes only with
  // RemoveWaveBankReference, after which a release finds nothing to count down.
  EXPECT_TRUE(m.IsWaveBankUnreferenced("c.fsb"));
  EXPECT_FALSE(m.RemoveWaveBankReference("c"));
  EXPECT_TRUE(m.RemoveWaveBankReference("c.fsb"));
  EXPECT_FALSE(m.ReleaseWaveBankReference("c"));

  EXPECT_TRUE(m.AddBankName("voice"));
  EXPECT_TRUE(m.HasBankName("voice"));
  EXPECT_TRUE(m.RemoveBankName("voice"));
  EXPECT_FALSE(m.RemoveBankName("voice"));
}

TEST_F(FmodManagerTest, BankPackRequestsCarrySixteenNameBytes) {
  VCFmodSoundManager& m = Start();
  // The name has 20 characters and the message carries 16 bytes of it, so "qrst" is lost and no
  // terminator follows. That is why the check below compares bytes and not strings.
  ASSERT_TRUE(m.RequestBankPackLoad("abcdefghijklmnopqrst"));
  ASSERT_TRUE(m.RequestBankPackUnload("short"));
  std::vector<std::vector<uint8_t>> seen;
  // Drains the ring directly instead of pumping, so the requests are recorded and not carried out.
  // The lambda captures nothing and reaches the vector through the context pointer.
  VCDrainMessages(
      m.GetMessageBuffer(),
      [](void* context, const VCMessageView& message) {
        static_cast<std::vector<std::vector<uint8_t>>*>(context)->emplace_back(
            message.Data(), message.Data() + message.GetSize());
      },
      &seen);
  ASSERT_EQ(2u, seen.size());
  // The size is made up of 8 bytes of header, 16 of name and 4 after the name: 28. The command is
  // byte 7 of the header, and the last field starts at byte 24.
  EXPECT_EQ(28u, seen[0].size());
  EXPECT_EQ(VCMsg::kBankRequestLoad, seen[0][7]);
  EXPECT_EQ(0, std::memcmp(seen[0].data() + 8, "abcdefghijklmnop", 16));
  EXPECT_EQ(60u, seen[0][24]);
  EXPECT_EQ(VCMsg::kBankRequestUnload, seen[1][7]);
  EXPECT_STREQ("short", reinterpret_cast<const char*>(seen[1].data() + 8));
}

TEST_F(FmodManagerTest, QueuedProjectLoadIsPendingUntilTheSoundThreadLoadsIt) {
  VCFmodSoundManager& m = Start();
  const std::vector<uint8_t> image = Project("project queued\ngroup g\nevent g/e\n");
  // The first argument queues the load instead of doing it in the call, so true only means that
  // the message was posted. The tests that pass false find their project right after the call.
  ASSERT_TRUE(m.LoadEventProject(true, "queued", const_cast<uint8_t*>(image.data()),
                                 static_cast<tl_uint32>(image.size()), nullptr, 0));
  EXPECT_TRUE(m.IsProjectLoadPending("queued"));
  Pump(m);
  EXPECT_FALSE(m.IsProjectLoadPending("queued"));
  EXPECT_EQ(1u, m.GetProjectNodeCount());
  // The project is now reachable by the name in its image, so its groups can be queried like those
  // of a project loaded at once.
  EXPECT_EQ(1u, m.GetEventCount("queued/g"));
}

TEST_F(FmodManagerTest, PerBankGroupLookupOnlyInQuillmarchMode) {
  for (bool quillmarch : {false, true}) {
    VCFmodSoundManager& m = Start(quillmarch ? "Quillmarch = TRUE\n" : "Quillmarch = FALSE\n");
    ASSERT_TRUE(Load(m, "project p\ngroup tones\nevent tones/e\ngroup other\nevent other/f\n"));
    ASSERT_TRUE(m.AddBankName("none.fsb"));
    // "tones" is also the name of a group, which is what the per-bank lookup goes by. "e" lies in
    // that group and is found in Quillmarch mode. "f" lies in "other", which no bank file names,
    // so it is found in neither mode.
    ASSERT_TRUE(m.AddWaveBankFile("tones"));
    FMOD::Event* event = nullptr;
    m.FindBankEvent("e", &event);
    EXPECT_EQ(quillmarch, event != nullptr);
    // Cleared again because the result is read from the pointer alone: a lookup that finds nothing
    // must not appear to return the event found before.
    event = nullptr;
    m.FindBankEvent("f", &event);
    EXPECT_EQ(nullptr, event);
    TearDown();
    SetUp();
  }
}

TEST_F(FmodManagerTest, ProjectFilesLoadThroughTheFileSystem) {
  VCFmodSoundManager& m = Start();
  gwtest::ScratchFolder scratch("gw-sound-project-file");
  const std::vector<uint8_t> image = Project("project onfile\ngroup g\nevent g/e\n");
  gwtest::WriteFile(scratch.Path("p.fev"), std::string(image.begin(), image.end()));
  EXPECT_TRUE(m.LoadEventProjectFile(gwtest::Narrow(scratch.Z("p.fev").c_str()).c_str()));
  // The kit's file callbacks keep the manager's open-file list.
  unsigned int size = static_cast<unsigned int>(image.size());
  void* handle = nullptr;
  // The first argument is the address of the image in memory, passed as a string pointer, and not
  // a path. The open adds an entry to the manager's list, which the close with the same handle
  // takes out again.
  ASSERT_EQ(FMOD_OK, VCFmodOpen(reinterpret_cast<const char*>(image.data()), 0, &size, &handle, nullptr));
  EXPECT_EQ(1u, m.GetOpenFileCount());
  ASSERT_EQ(FMOD_OK, VCFmodClose(handle, nullptr));
  EXPECT_EQ(0u, m.GetOpenFileCount());
  EXPECT_EQ(1u, m.GetEventCount("onfile/g"));
  EXPECT_FALSE(m.LoadEventProjectFile(gwtest::Narrow(scratch.Z("missing.fev").c_str()).c_str()));
  // The missing file was refused before anything was registered, so the pack of the first project
  // is still the only one.
  EXPECT_EQ(1u, m.GetBankManager().GetHandleCount());
}

TEST_F(FmodManagerTest, AProjectWhosePackCannotBeRegisteredIsUndone) {
  // A ring too small for the registration message.
  VCFmodSoundManager& m = Start("MessageBuffSize = 8\n");
  // By the time the registration message fails to fit the ring of 8 bytes, the project has been
  // loaded. The pack, the project node and the kit's project must all be taken back, which the
  // next checks confirm one by one.
  EXPECT_FALSE(Load(m, "project proj\ncategory a\ngroup g\nevent g/e\n"));
  EXPECT_EQ(0u, m.GetBankManager().GetHandleCount());
  EXPECT_EQ(0u, m.GetProjectNodeCount());
  // Starts at -1 so that the expected 0 has to come from the kit.
  int projects = -1;
  m.GetEventSystem()->getNumProjects(&projects);
  EXPECT_EQ(0, projects);
  TearDown();
  SetUp();
  const std::vector<uint8_t> image = Project("project pre\ngroup g\nevent g/e\n");
  void* block = TLAllocate(image.size(), 16, TLGetDefaultHeap());
  std::memcpy(block, image.data(), image.size());
  VCFmodSoundManager::CreateInstanceWithProjectData(block, static_cast<tl_uint32>(image.size()));
  // The same failure on the way through preloaded data: here it is start-up itself that loads the
  // project, and again no pack may stay registered.
  VCFmodSoundManager& again = Start("MessageBuffSize = 8\n", false);
  EXPECT_EQ(0u, again.GetBankManager().GetHandleCount());
}

// Collects the load callback's calls. The list is shared by all tests of the program, so each test
// that uses it clears it first. Record is static because it is given to the manager as a plain
// function.
struct CallbackLog {
  static std::vector<std::pair<std::string, int>>& Calls() {
    static std::vector<std::pair<std::string, int>> calls;
    return calls;
  }
  static tl_int32 Record(const char* tag, tl_uint32, tl_int32 status, tl_int32 flag) {
    // Tag and flag are joined into one string, for example "proj/1" for a call with a flag other
    // than 0, so that one comparison covers both.
    Calls().emplace_back(std::string(tag) + (flag ? "/1" : "/0"), status);
    return 0;
  }
};

TEST_F(FmodManagerTest, UnloadingABusyPackReportsStatusFour) {
  VCFmodSoundManager& m = Start();
  CallbackLog::Calls().clear();
  m.SetLoadCallback(&CallbackLog::Record, 7);
  ASSERT_TRUE(Load(m, "project proj\ngroup g\nevent g/e\n"));
  ASSERT_EQ(1u, CallbackLog::Calls().size());
  EXPECT_EQ(0, CallbackLog::Calls()[0].second);
  Pump(m);
  // The bound cue holds a reference on the pack's sound bank, which is what makes the pack busy
  // for the unload below.
  const VCSoundHandle handle = m.CreateCue(VCSoundID("proj/g/e"), 0, 0);
  Pump(m);
  ASSERT_NE(nullptr, m.GetCueManager().Resolve(handle.GetCue()));
  // The unload answers false and reports status 4, but the project node is gone all the same.
  // Calling again is therefore no way to wait for the cue: it finds no project, and still makes a
  // callback of its own.
  EXPECT_FALSE(m.UnloadEventProject("proj", true));
  ASSERT_EQ(2u, CallbackLog::Calls().size());
  EXPECT_EQ("proj/1", CallbackLog::Calls()[1].first);
  EXPECT_EQ(4, CallbackLog::Calls()[1].second);
  EXPECT_EQ(0u, m.GetProjectNodeCount());
  EXPECT_FALSE(m.UnloadEventProject("proj", true)) << "no such project any more";
  EXPECT_EQ(3u, CallbackLog::Calls().size());
}

TEST_F(FmodManagerTest, AFullBankTableRefusesTheLoadAndLeavesNothingLoaded) {
  VCFmodSoundManager& m = Start("BankSetMaxNum = 1\n");
  CallbackLog::Calls().clear();
  m.SetLoadCallback(&CallbackLog::Record, 0);
  ASSERT_TRUE(Load(m, "project one\ngroup g\nevent g/e\n"));
  // The bank table has room for one pack, so the second project can't be registered and status 3
  // is reported. The kit still counts one project, so nothing of the second is left in it.
  EXPECT_FALSE(Load(m, "project two\ngroup g\nevent g/e\n"));
  ASSERT_EQ(2u, CallbackLog::Calls().size());
  EXPECT_EQ(3, CallbackLog::Calls()[1].second);
  int projects = 0;
  m.GetEventSystem()->getNumProjects(&projects);
  EXPECT_EQ(1, projects);
  EXPECT_EQ(1u, m.GetProjectNodeCount());
  // A damaged image is refused by the kit: nothing is registered either.
  const std::vector<uint8_t> junk(64, 0x5A);
  EXPECT_FALSE(m.LoadEventProject(false, "junk", const_cast<uint8_t*>(junk.data()), 64, nullptr, 0));
  EXPECT_EQ(1u, m.GetBankManager().GetHandleCount());
}

// ---- bank packs ----

class FmodBankPackTest : public FmodManagerTest {
 protected:
  // Gives null when the handle does not resolve or the pack is of another class, so the callers
  // assert on the result before they use it.
  VCFmodBankPack* Pack(VCFmodSoundManager& m, tl_uint32 i = 0) {
    return dynamic_cast<VCFmodBankPack*>(m.GetBankManager().Resolve(m.GetBankManager().GetHandleAt(i)));
  }
  // Loads the project with the ITL table and lets the sound thread build its table.
  VCFmodBankPack* LoadPack(VCFmodSoundManager& m, const std::string& text, const std::vector<uint8_t>& itl = {}) {
    // The image is kept in a container of the fixture, not in a local variable, so its bytes stay
    // in place after this method has returned.
    images.push_back(Project(text));
    std::vector<uint8_t>& image = images.back();
    if (!m.LoadEventProject(false, "tag", image.data(), static_cast<tl_uint32>(image.size()),
                            itl.empty() ? nullptr : itl.data(), static_cast<tl_uint32>(itl.size())))
      return nullptr;
    Pump(m);
    // Takes the last handle in the table as the pack just loaded. The load has succeeded by now,
    // so the count is at least 1 and the subtraction can't wrap.
    return Pack(m, m.GetBankManager().GetHandleCount() - 1);
  }
};

TEST_F(FmodBankPackTest, AProjectWithoutEventsBuildsAnEmptyTable) {
  VCFmodSoundManager& m = Start();
  VCFmodBankPack* pack = LoadPack(m, "project empty\ncategory a\n");
  ASSERT_NE(nullptr, pack);
  EXPECT_EQ(kVCBankLoaded, pack->GetState());
  EXPECT_EQ(0xFFFF, pack->GetEventId("e"));
  VCFmodCue cue;
  // The cue asks for an event that the empty table does not have. The setup reports this with the
  // code 2 instead of binding the cue.
  EXPECT_EQ(2, pack->SetupCue("empty/g/e", &cue));
  VCEventNameCursor cursor;
  pack->GetEventNames(&cursor);
  // Without names the cursor has a count of 0 and a null start, so readers must look at the count
  // before they follow the pointer.
  EXPECT_EQ(0u, cursor.count);
  EXPECT_EQ(nullptr, cursor.first);
}

TEST_F(FmodBankPackTest, EventRecordsTakeUserPropertiesFromTheEventOrItsGroups) {
  VCFmodSoundManager& m = Start();
  VCFmodBankPack* pack = LoadPack(m,
                                  "project proj\n"
                                  "group g\nproperty PlayDistance float 50\n"
                                  "group g/sub\nproperty returnType int 3\n"
                                  "group h\n"
                                  "event g/sub/e oneshot=1 p14=5\nparameter speed 0 1\nparameter load 0 2\n"
                                  "event g/sub/f\nproperty NoHDR int 1\nproperty StopDistance float 80\n"
                                  "event h/plain\n");
  ASSERT_NE(nullptr, pack);
  VCFmodSoundBank* bank = pack->GetSoundBank();
  ASSERT_EQ(3u, bank->GetEventCount());
  const VCEventIndexEntry* e = bank->FindEntry("e");
  ASSERT_NE(nullptr, e);
  // Properties are searched from the event upwards: "e" has no PlayDistance and neither has
  // "g/sub", so the 50 of "g" counts. The returnType of 3 is found one level earlier, in "g/sub".
  EXPECT_EQ(50.0f, e->record->playDistance) << "from the grandparent group";
  EXPECT_EQ(200.0f, e->record->stopDistance);
  EXPECT_EQ(3, e->record->returnType);
  EXPECT_EQ(1, e->record->property35);
  EXPECT_EQ(5, e->record->property14);
  ASSERT_EQ(2, e->record->parameterCount);
  EXPECT_STREQ("speed", e->record->parameterNames[0]);
  EXPECT_STREQ("load", e->record->parameterNames[1]);
  const VCEventIndexEntry* f = bank->FindEntry("f");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->record->noHdr);
  // A property on the event itself is taken from there. "f" sets its own StopDistance of 80, while
  // "e", with none on its path, keeps the default of 200.
  EXPECT_EQ(80.0f, f->record->stopDistance);
  const VCEventIndexEntry* plain = bank->FindEntry("plain");
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(200.0f, plain->record->playDistance);
  EXPECT_EQ(200.0f, plain->record->stopDistance);
  EXPECT_EQ(0, plain->record->returnType);
  EXPECT_EQ(0, plain->record->noHdr);
  EXPECT_EQ(0, plain->record->parameterCount);
  EXPECT_NE(0xFFFF, pack->GetEventId("plain"));
  // A rebuild must replace the table, not add to it: the cursor still counts three names
  // afterwards.
  EXPECT_TRUE(pack->RebuildEventTable());
  VCEventNameCursor cursor;
  pack->GetEventNames(&cursor);
  EXPECT_EQ(3u, cursor.count);
  EXPECT_STREQ("e", cursor.first);
  // The names lie one after another, each with its terminating zero: 1 + 1 + 5 characters and 3
  // zeros make 10 bytes from first to end.
  EXPECT_EQ(cursor.first + std::strlen("e") + std::strlen("f") + std::strlen("plain") + 3, cursor.end);
}

TEST_F(FmodBankPackTest, ItlEntriesMatchEventsByName) {
  VCFmodSoundManager& m = Start();
  // The entries are written as f, e while the project lists e, f. Matching by position would give
  // "e" the id 7 instead of 9.
  std::vector<uint8_t> itl = soundwrite::WriteItlTable({{"f", 0.5f, 7}, {"e", 1.5f, 9}});
  VCFmodBankPack* pack = LoadPack(m, "project proj\ngroup g\nevent g/e\nevent g/f\nevent g/E2\n", itl);
  ASSERT_NE(nullptr, pack);
  EXPECT_EQ(2u, pack->GetSoundBank()->GetItlCount());
  const VCEventIndexEntry* e = pack->GetSoundBank()->FindEntry("e");
  ASSERT_NE(nullptr, e->itl);
  EXPECT_EQ(9u, e->itl->id);
  EXPECT_EQ(1.5f, e->itl->value);
  // "E2" has no entry of its own, and sharing its first letter with "e" is not enough. Events
  // without an entry have a null pointer, which readers must check.
  EXPECT_EQ(nullptr, pack->GetSoundBank()->FindEntry("E2")->itl);
}

TEST_F(FmodBankPackTest, DamagedItlTablesGiveNoEntries) {
  std::vector<uint8_t> good = soundwrite::WriteItlTable({{"a", 1.0f, 1}, {"b", 2.0f, 2}});
  // The extra argument writes the table in another form, which the reader has to accept as well.
  std::vector<uint8_t> old = soundwrite::WriteItlTable({{"a", 1.0f, 1}}, 1);
  VCItlEntry entries[4];
  EXPECT_EQ(2u, VCReadItlTable(good.data(), static_cast<tl_uint32>(good.size()), entries, 4));
  EXPECT_STREQ("b", entries[1].name);
  EXPECT_EQ(1u, VCReadItlTable(old.data(), static_cast<tl_uint32>(old.size()), entries, 4));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    tl_uint32 size;
  };
  std::vector<Case> cases;
  // The caller passes one byte less than the size stored in the image. The two must agree, or the
  // whole table is refused.
  cases.push_back({"size field differs", good, static_cast<tl_uint32>(good.size()) - 1});
  std::vector<uint8_t> many = good;
  many[10] = 3;  // three entries in room for two
  cases.push_back({"count past the image", many, static_cast<tl_uint32>(many.size())});
  std::vector<uint8_t> far = good;
  far[48] = 0xF0;  // the array starts past the image
  cases.push_back({"offset past the image", far, static_cast<tl_uint32>(far.size())});
  std::vector<uint8_t> tiny(good.begin(), good.begin() + 40);
  // The size field is rewritten to 40, lowest byte first, so that it agrees with the size passed
  // in. The refusal then has to come from the check for a complete header and not from the size
  // comparison.
  tiny[0] = 40;
  tiny[1] = tiny[2] = tiny[3] = 0;
  cases.push_back({"header cut short", tiny, 40});
  for (Case& c : cases) {
    // Sized exactly, so that a read past the image is caught.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.size, c.bytes.size()));
    EXPECT_EQ(0u, VCReadItlTable(exact.data(), c.size, entries, 4)) << c.what;
  }
  // A name of 24 bytes without a terminator is cut there.
  std::vector<uint8_t> unterminated = good;
  // The first entry starts at byte 64 and its name 8 bytes later. Filling all 24 bytes of the name
  // leaves no zero in it, so the reader has to add one after them in its own entry.
  std::memset(unterminated.data() + 64 + 8, 'n', 24);
  ASSERT_EQ(2u, VCReadItlTable(unterminated.data(), static_cast<tl_uint32>(unterminated.size()), entries, 4));
  EXPECT_EQ(24u, std::strlen(entries[0].name));

  // A bank handed a table whose size field differs keeps no entries.
  VCFmodSoundBank bank(TLGetDefaultHeap(), "b", nullptr);
  bank.SetItlTable(good.data(), static_cast<tl_uint32>(good.size()) + 4);
  EXPECT_EQ(0u, bank.GetItlCount());
}

TEST_F(FmodBankPackTest, AnUnloadingPackLivesWhileACueHoldsItsSoundBank) {
  VCFmodSoundManager& m = Start();
  // This pack is made directly and never added to the manager's table, so nothing else updates or
  // deletes it. The test calls Update itself and deletes the pack at the end.
  VCFmodBankPack* pack = VCFmodBankPack::Create(TLGetDefaultHeap(), -1, "held", nullptr);
  ASSERT_NE(nullptr, pack);
  // Stands for a cue bound to the sound bank. While this reference is held, Update must go on
  // answering true, which means that the pack is still needed.
  pack->GetSoundBank()->AddRef();
  pack->SetState(kVCBankUnloading);
  EXPECT_TRUE(pack->Update(0.0f));
  EXPECT_TRUE(pack->Update(0.0f));
  EXPECT_EQ(2u, pack->GetWaveBank()->GetReleaseCount()) << "the wave bank is released again at every update";
  EXPECT_TRUE(pack->IsBusy());
  // Release returns the number of references left. At 0 the next Update answers false, the sign
  // that the pack may now be deleted.
  EXPECT_EQ(0u, pack->GetSoundBank()->Release());
  EXPECT_FALSE(pack->Update(0.0f));
  EXPECT_FALSE(pack->IsBusy());
  TLDelete(pack);
  (void)m;
}

TEST_F(FmodBankPackTest, StreamedWaveBanksAreCountedAndReleased) {
  VCFmodSoundManager& m = Start();
  VCFmodBankPack* pack = LoadPack(m, "project proj\nbank music streamed\nbank fx\ngroup g\n"
                                     "event g/song bank=music\nevent g/hit bank=fx\nevent g/again bank=music\n");
  ASSERT_NE(nullptr, pack);
  // Only "music" is streamed, and two events use it, so the list has an entry for each use and not
  // for each bank. "fx" adds none.
  EXPECT_EQ(2u, pack->GetSoundBank()->GetStreamNameCount());
  EXPECT_FALSE(m.IsWaveBankUnreferenced("music.fsb"));
  // Both uses must be given back in this one call: with a reference left over, "music.fsb" would
  // not count as unreferenced.
  EXPECT_TRUE(pack->ReleaseStreamReferences());
  EXPECT_TRUE(m.IsWaveBankUnreferenced("music.fsb"));
}

// ---- emitters ----

TEST_F(FmodManagerTest, DroppingTheLastEmitterReferenceOnlyPostsItsDeletion) {
  VCFmodSoundManager& m = Start();
  VCFmodPointEmitter* emitter = new (4, TLGetDefaultHeap()) VCFmodPointEmitter();
  emitter->AddReference();
  emitter->AddReference();
  // One of two references goes, so no message may be posted yet. The second release below reaches
  // 0 and posts the deletion instead of doing it in the caller's thread.
  emitter->ReleaseReference();
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
  emitter->ReleaseReference();
  std::vector<std::vector<uint8_t>> seen;
  // The ring is drained here rather than pumped, so the posted deletion is seen but never carried
  // out. The emitter is still alive afterwards, and the test has to delete it itself.
  VCDrainMessages(
      m.GetMessageBuffer(),
      [](void* context, const VCMessageView& message) {
        static_cast<std::vector<std::vector<uint8_t>>*>(context)->emplace_back(
            message.Data(), message.Data() + message.GetSize());
      },
      &seen);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(kVCCategoryEmitter, seen[0][6]);
  EXPECT_EQ(VCMsg::kEmitterRelease, seen[0][7]);
  // The message carries the address of the interface, so the pointer is converted to that type
  // before the comparison.
  EXPECT_EQ(static_cast<IVCEmitter*>(emitter), VCMessageView(seen[0].data()).Ptr(VCMsg::kEmitterAddressAt));
  TLDelete(emitter);
}

TEST_F(FmodManagerTest, ACueAtAnEmitterHoldsAReferenceAndAnEmitterHandle) {
  VCFmodSoundManager& m = Start();
  VCFmodSphereEmitter* emitter = new (16, TLGetDefaultHeap()) VCFmodSphereEmitter(Point3{0, 0, 0}, 1.0f);
  const VCSoundHandle handle = m.CreateCueAtEmitter(VCSoundID("s000000001"), emitter, 0, 0);
  ASSERT_FALSE(handle.GetCue().IsInvalid());
  EXPECT_EQ(static_cast<IVCEmitter*>(emitter), m.GetEmitterTable().Resolve(handle.GetEmitter()));
  EXPECT_EQ(1, emitter->GetReferenceCount());
  // A null emitter is refused with an invalid cue handle. It does not fall back to a cue without
  // an emitter.
  EXPECT_TRUE(m.CreateCueAtEmitter(VCSoundID("x"), nullptr, 0, 0).GetCue().IsInvalid());
  Pump(m);  // the unknown id ends the cue, which drops the last reference
  // Reading the count is still possible here because reaching 0 has only posted the deletion.
  // After the second Pump the pointer must not be used any more.
  EXPECT_EQ(0, emitter->GetReferenceCount());
  EXPECT_EQ(static_cast<IVCEmitter*>(emitter), m.GetEmitterTable().Resolve(handle.GetEmitter()));
  Pump(m);  // the deletion runs on the sound thread
  EXPECT_EQ(nullptr, m.GetEmitterTable().Resolve(handle.GetEmitter()));
}

TEST_F(FmodManagerTest, ACueWithAPositionGetsAPointEmitter) {
  VCFmodSoundManager& m = Start();
  const VCSoundHandle handle = m.CreateCueWithEmitter(VCSoundID("s000000001"), Point3{1, 2, 3}, 0, 0);
  ASSERT_FALSE(handle.GetCue().IsInvalid());
  auto* emitter = dynamic_cast<VCFmodPointEmitter*>(m.GetEmitterTable().Resolve(handle.GetEmitter()));
  ASSERT_NE(nullptr, emitter);
  EXPECT_EQ(3.0f, emitter->Position()->z);
  // The manager made this emitter itself, so the cue's reference is the only one and the emitter
  // goes when the cue ends.
  EXPECT_EQ(1, emitter->GetReferenceCount());
  // Two rounds are needed: the first ends the cue, which posts the emitter's deletion, and the
  // second carries that deletion out.
  Pump(m);
  Pump(m);
  EXPECT_EQ(nullptr, m.GetEmitterTable().Resolve(handle.GetEmitter()));
  EXPECT_EQ(0u, m.GetEmitterTable().GetHandleCount());
  // A full emitter table refuses the cue.
  for (tl_uint32 i = 0; i < m.GetEmitterCapacity(); ++i)
    ASSERT_FALSE(m.CreateCueWithEmitter(VCSoundID("s000000001"), Point3{0, 0, 0}, 0, 0).GetCue().IsInvalid());
  // The default capacity is 10, so the loop has taken every slot and this eleventh request is
  // refused, although the cue table could take more.
  EXPECT_TRUE(m.CreateCueWithEmitter(VCSoundID("s000000001"), Point3{0, 0, 0}, 0, 0).GetCue().IsInvalid());
  Pump(m);
  Pump(m);
  EXPECT_EQ(0u, m.GetEmitterTable().GetHandleCount());
}

// ---- cues ----

TEST_F(FmodCueTest, OutOfRangeLoopingCuesPauseOrVirtualiseAndComeBackAtStopDistance) {
  VCFmodSoundManager& m = StartWithEvents();
  struct Case {
    const char* id;
    bool virtualises;
  };
  // Both events loop and differ only in what happens out of range: the first keeps its event
  // instance and pauses it, the second gives the instance up.
  for (const Case& c : {Case{"proj/g/loop", false}, Case{"proj/g/virt", true}}) {
    SCOPED_TRACE(c.id);
    VCFmodPointEmitter* emitter = nullptr;
    VCFmodCue* cue = CueAt(m, c.id, Point3{10, 0, 0}, &emitter);
    ASSERT_NE(nullptr, cue);
    ASSERT_NE(nullptr, emitter);
    cue->Play();
    ASSERT_TRUE(cue->Update(0.1f));
    EXPECT_TRUE(cue->HasStarted());
    EXPECT_EQ(0x8u, cue->GetState() & 0x8u);
    // The events stop at a distance of 100 from the listener, so 150 is out of range.
    emitter->SetPosition(Point3{150, 0, 0});
    ASSERT_TRUE(cue->Update(0.1f));
    EXPECT_TRUE(cue->IsOutOfRange());
    if (c.virtualises) {
      // A virtualised cue has no event instance, so code that uses GetEvent must expect null.
      // State bit 0x80 marks this condition, and the cue itself lives on.
      EXPECT_EQ(nullptr, cue->GetEvent());
      EXPECT_EQ(0x80u, cue->GetState() & 0x80u);
    } else {
      EXPECT_TRUE(Paused(cue));
    }
    emitter->SetPosition(Point3{100, 0, 0});  // equality is in range
    ASSERT_TRUE(cue->Update(0.1f));
    EXPECT_FALSE(cue->IsOutOfRange());
    // Back in range there must be an instance again: the paused one, or a new one for the cue that
    // gave its own up.
    ASSERT_NE(nullptr, cue->GetEvent());
    EXPECT_FALSE(Paused(cue));
    EXPECT_EQ(0u, cue->GetState() & 0x80u);
    ASSERT_TRUE(cue->Update(0.1f));  // a virtualised cue restarts its new instance here
    EXPECT_EQ(0u, cue->GetState() & 0x100u);
  }
}

TEST_F(FmodCueTest, AOneShotCueStopsOutOfRangeAndIsRefusedWhenCreatedThere) {
  VCFmodSoundManager& m = StartWithEvents();
  VCFmodPointEmitter* emitter = nullptr;
  VCFmodCue* cue = CueAt(m, "proj/g/shot", Point3{10, 0, 0}, &emitter);
  ASSERT_NE(nullptr, cue);
  cue->Play();
  ASSERT_TRUE(cue->Update(0.1f));
  // At 101 the cue is just past its limit of 100. A one-shot has nothing to come back to, so it is
  // stopped, shown by state bit 0x20, and neither paused nor virtualised.
  emitter->SetPosition(Point3{101, 0, 0});
  cue->Update(0.1f);
  EXPECT_EQ(0x20u, cue->GetState() & 0x20u);
  EXPECT_EQ(0u, cue->GetRequestBits());
  // Created out of range: the one-shot cue is refused at bind, the looping one accepted.
  EXPECT_EQ(nullptr, CueAt(m, "proj/g/shot", Point3{0, 0, 500}));
  VCFmodCue* looping = CueAt(m, "proj/g/loop", Point3{0, 0, 500});
  ASSERT_NE(nullptr, looping);
  EXPECT_TRUE(looping->IsOutOfRange());
  looping->Play();
  ASSERT_TRUE(looping->Update(0.1f));
  EXPECT_FALSE(looping->HasStarted()) << "an out-of-range cue waits";
}

TEST_F(FmodCueTest, DistanceDelaysOneShotStarts) {
  VCFmodSoundManager& m = Start("IsSoundDelay = TRUE\n");
  ASSERT_TRUE(Load(m,
                   "project far\ngroup g\n"
                   "event g/shot oneshot=1\nproperty StopDistance float 1000\n"
                   "event g/loop\nproperty StopDistance float 1000\n"));
  Pump(m);
  VCFmodCue* shot = CueAt(m, "far/g/shot", Point3{340, 0, 0});
  ASSERT_NE(nullptr, shot);
  shot->Play();
  // The delay grows with the distance to the listener: 340 units give 1 second. The StopDistance
  // of 1000 keeps the cue in range, so only the delay holds it back.
  EXPECT_NEAR(1.0f, shot->GetStartDelay(), 1e-4f);
  int updates = 0;
  while (!shot->HasStarted() && updates < 100) {
    ASSERT_TRUE(shot->Update(0.05f));
    ++updates;
  }
  // One second at 0.05 per update takes 20 updates. Up to 22 are allowed for rounding in the
  // repeated subtraction and for the update that does the start.
  EXPECT_GE(updates, 20);
  EXPECT_LE(updates, 22);
  // A given start delay of 150 ms removes the distance's delay.
  VCFmodCue* quick = CueAt(m, "far/g/shot", Point3{340, 0, 0});
  ASSERT_NE(nullptr, quick);
  quick->SetStartDelay(150);
  quick->Play();
  EXPECT_LT(quick->GetStartDelay(), 1e-4f);
  ASSERT_TRUE(quick->Update(0.05f));
  ASSERT_TRUE(quick->Update(0.05f));
  EXPECT_TRUE(quick->HasStarted());
  // Looping cues are never delayed.
  VCFmodCue* loop = CueAt(m, "far/g/loop", Point3{340, 0, 0});
  ASSERT_NE(nullptr, loop);
  loop->Play();
  ASSERT_TRUE(loop->Update(0.05f));
  EXPECT_TRUE(loop->HasStarted());
}

TEST_F(FmodCueTest, StoppingAVirtualCueOnlyMarksItAndTheNextUpdateEndsIt) {
  VCFmodSoundManager& m = StartWithEvents();
  VCFmodCue* cue = CueAt(m, "proj/g/virt", Point3{0, 0, 500});
  ASSERT_NE(nullptr, cue);
  EXPECT_EQ(nullptr, cue->GetEvent()) << "virtualised at bind";
  const tl_uint32 before = cue->GetState();
  // There is no event instance to stop, so only state bit 0x20 is set and every other bit keeps
  // its value. The Update after it answers false, which ends the cue.
  cue->Stop(false);
  EXPECT_EQ(before | 0x20u, cue->GetState());
  EXPECT_FALSE(cue->Update(0.1f));
}

TEST_F(FmodCueTest, SuspendVirtualisesAStartedCueAndResumeBringsItBack) {
  VCFmodSoundManager& m = StartWithEvents();
  VCFmodCue* cue = CueAt(m, "proj/g/loop", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  // Nothing has started yet, so the suspension is only noted in request bit 0x10 and takes effect
  // during the first Update after Play.
  cue->Suspend();  // before the start: the start suspends at once
  EXPECT_EQ(0x10u, cue->GetRequestBits() & 0x10u);
  cue->Play();
  ASSERT_TRUE(cue->Update(0.1f));
  // The cue counts as started and yet has no instance: Update started it and then virtualised it
  // in the same call.
  EXPECT_TRUE(cue->HasStarted());
  EXPECT_EQ(nullptr, cue->GetEvent());
  EXPECT_EQ(0x80u, cue->GetState() & 0x80u);
  cue->Resume();
  EXPECT_FALSE(cue->IsSuspended());
  ASSERT_NE(nullptr, cue->GetEvent());
  // The mask covers two bits at once: 0x80 must be clear, as the cue is no longer virtual, and
  // 0x100 set, as its new instance still has to be started. The next Update does that and clears
  // the bit.
  EXPECT_EQ(0x100u, cue->GetState() & 0x180u);
  ASSERT_TRUE(cue->Update(0.1f));
  EXPECT_EQ(0u, cue->GetState() & 0x100u);
}

TEST_F(FmodCueTest, ACueEndsOnceTheKitReportsItsEventFinished) {
  VCFmodSoundManager& m = StartWithEvents();
  VCFmodCue* cue = CueAt(m, "proj/g/loop", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  cue->Play();
  ASSERT_TRUE(cue->Update(0.1f));
  ASSERT_TRUE(cue->HasStarted());
  EXPECT_TRUE(cue->Update(0.1f)) << "the kit has not said anything yet";
  // An event without a sample ends at its first mix; the kit's update delivers that.
  m.GetEventSystem()->update();
  EXPECT_FALSE(cue->Update(0.1f));
}

TEST_F(FmodCueTest, EndedCuesGiveTheirInstanceBackWhileAnotherPlaysTheEvent) {
  VCFmodSoundManager& m = StartWithEvents();
  // This cue stays bound through the whole loop, so the event always has a user, and the instances
  // of ended cues have to be given back one at a time.
  VCFmodCue* keeper = CueAt(m, "proj/g/loop", Point3{1, 0, 0});
  ASSERT_NE(nullptr, keeper);
  // More cues, one after another, than the kit has instances of one event.
  for (int i = 0; i < 300; ++i) {
    const VCSoundHandle h = m.CreateCueWithEmitter(VCSoundID("proj/g/loop"), Point3{1, 0, 0}, 0, 0);
    ASSERT_FALSE(h.GetCue().IsInvalid()) << i;
    Pump(m);
    auto* cue = dynamic_cast<VCFmodCue*>(m.GetCueManager().Resolve(h.GetCue()));
    ASSERT_NE(nullptr, cue) << "cue " << i << " found no instance";
    ASSERT_NE(nullptr, cue->GetEvent());
    // Releasing the cue must return its instance to the kit. If it did not, a later round would
    // run out of instances and find no cue to resolve.
    ASSERT_TRUE(m.GetCueManager().ReleaseCue(h.GetCue()));
    Pump(m);  // the emitter's deletion
  }
}

// ---- cue messages ----

struct Visit {
  std::vector<std::pair<IVCCue*, bool>> seen;
  static Visit* current;
  static void Record(tl_uint32 user, IVCCue* cue, bool isLast) {
    EXPECT_EQ(77u, user);
    current->seen.emplace_back(cue, isLast);
  }
};
Visit* Visit::current = nullptr;

TEST_F(FmodCueTest, CueMessagesReachTheirCueAndBroadcastsWalkTheTable) {
  VCFmodSoundManager& m = StartWithEvents();
  // The last argument is the group: two cues in group 5 and one in group 6, so that a command to
  // one group can be seen to spare the other.
  const VCSoundHandle loop = m.CreateCueWithEmitter(VCSoundID("proj/g/loop"), Point3{1, 0, 0}, 0, 5);
  const VCSoundHandle shot = m.CreateCueWithEmitter(VCSoundID("proj/g/shot"), Point3{1, 0, 0}, 0, 5);
  const VCSoundHandle other = m.CreateCueWithEmitter(VCSoundID("proj/g/loop"), Point3{1, 0, 0}, 0, 6);
  ASSERT_TRUE(loop.GetCue().Play());
  ASSERT_TRUE(shot.GetCue().Play());
  ASSERT_TRUE(other.GetCue().Play());
  Pump(m);  // created, then asked to play
  m.GetCueManager().Update(0.1f, m.GetMessageBuffer());
  m.GetCueManager().Update(0.1f, m.GetMessageBuffer());  // a one-shot starts once time has passed
  // Looks the cue up again at each use, so a cue that has been removed shows up as null and not as
  // a dangling pointer.
  auto cue = [&](const VCSoundHandle& h) { return dynamic_cast<VCFmodCue*>(m.GetCueManager().Resolve(h.GetCue())); };
  ASSERT_NE(nullptr, cue(loop));
  ASSERT_NE(nullptr, cue(shot));
  ASSERT_NE(nullptr, cue(other));
  EXPECT_TRUE(cue(loop)->HasStarted());
  EXPECT_TRUE(cue(shot)->HasStarted());

  // A row above 7 is ignored; a valid row lands in the matrix.
  VCMessage row;
  // The size is 12 bytes up to the arguments plus 33: eight levels of 4 bytes each and one byte
  // for the row number.
  row.Begin(kVCCategoryCue, VCMsg::kCueSpeakerRow, 12 + 33);
  row.PutU32(VCMsg::kHandleAt, loop.GetCue().GetId());
  for (int i = 0; i < 8; ++i) row.PutF32(VCMsg::kArgAt + 4 * i, 0.25f);
  row.PutU8(VCMsg::kArgAt + 32, 8);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(row));
  // The same message is sent again with only the row changed. Posting takes over the bytes as they
  // are at that moment, so both versions arrive.
  row.PutU8(VCMsg::kArgAt + 32, 2);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(row));
  Pump(m);
  EXPECT_EQ(0.25f, cue(loop)->GetSpeakerLevel(2, 0));
  EXPECT_EQ(0.0f, cue(loop)->GetSpeakerLevel(3, 0));

  // Command 33 on group 5: the looping cue is suspended, the one-shot stopped, group 6 untouched.
  ASSERT_TRUE(PostSuspendCueGroup(5));
  Pump(m);
  EXPECT_TRUE(cue(loop)->IsSuspended());
  EXPECT_EQ(0x80u, cue(loop)->GetState() & 0x80u);
  EXPECT_EQ(0x20u, cue(shot)->GetState() & 0x20u);
  EXPECT_FALSE(cue(other)->IsSuspended());
  // 0xA0 joins the bits 0x80 and 0x20: the cue of the other group is neither virtual nor stopped.
  EXPECT_EQ(0u, cue(other)->GetState() & 0xA0u);

  // Command 36: a null visitor does nothing; a visitor sees every cue, the last one flagged.
  VCMessage visit;
  visit.Begin(kVCCategoryCue, VCMsg::kCueVisit, VCMsg::kVisitSize);
  visit.PutPtr(VCMsg::kVisitCallbackAt, nullptr);
  visit.PutU32(VCMsg::kVisitUserValueAt, 77);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(visit));
  Visit record;
  // Set before the null visitor is handled, so that a wrong call would land in the record and fail
  // the check for an empty list.
  Visit::current = &record;
  Pump(m);
  EXPECT_TRUE(record.seen.empty());
  visit.PutPtr(VCMsg::kVisitCallbackAt, reinterpret_cast<void*>(&Visit::Record));
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(visit));
  Pump(m);
  ASSERT_EQ(3u, record.seen.size());
  // The cues come in the order in which they were created, and only the third call carries the
  // flag for the last one.
  EXPECT_EQ(static_cast<IVCCue*>(cue(loop)), record.seen[0].first);
  EXPECT_FALSE(record.seen[0].second);
  EXPECT_FALSE(record.seen[1].second);
  EXPECT_TRUE(record.seen[2].second);
  Visit::current = nullptr;

  // A stale handle resolves to nothing and changes nothing.
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueStop, 0x00FF0003u)));
  Pump(m);
  EXPECT_EQ(0u, cue(other)->GetState() & 0x20u);
}

// ---- manager and bank-pack messages ----

TEST_F(FmodManagerTest, ParameterIdsBelowOneThousandSetRpcVariablesOthersUserParameters) {
  VCFmodSoundManager& m = Start();
  const std::vector<uint8_t> rpc = soundtest::RpcImage("variable a 0.5 0 1\nvariable b 2 1 10\n");
  ASSERT_TRUE(m.ApplyGlobalSetting(soundtest::HeapImage(rpc), static_cast<tl_uint32>(rpc.size())));
  ASSERT_TRUE(m.AddUserParameter("near", 999));
  ASSERT_TRUE(m.AddUserParameter("far", 1000));
  // The user parameter 999 exists, but a message with that id goes to the RPC variables. There are
  // only two of those, so nothing at all may change. The value is noted first to show that.
  const tl_float32 before999 = m.GetUserParameterValue(999);
  ASSERT_TRUE(PostParameterValue(1, 7.0f, false));
  ASSERT_TRUE(PostParameterValue(999, 3.0f, false));
  ASSERT_TRUE(PostParameterValue(1000, 4.0f, false));
  Pump(m);
  EXPECT_EQ(7.0f, m.GetGlobalSetting()->GetVariable(1)->GetValue());
  EXPECT_EQ(before999, m.GetUserParameterValue(999)) << "999 names an RPC variable";
  EXPECT_EQ(4.0f, m.GetUserParameterValue(1000));
  // By name (manager command 19): a known variable is set, an unknown name changes nothing.
  static const char kB[] = "b";
  static const char kNone[] = "none";
  ASSERT_TRUE(PostGlobalParameterByName(kB, 9.0f, false));
  ASSERT_TRUE(PostGlobalParameterByName(kNone, 5.0f, false));
  Pump(m);
  EXPECT_EQ(9.0f, m.GetGlobalSetting()->GetVariable(1)->GetValue());
  // The direct call can say that the name is unknown. The posted ones above answered true for both
  // names, since they only report that the message was queued.
  EXPECT_FALSE(m.SetGlobalParameterByName("none", 1.0f));
}

TEST_F(FmodManagerTest, ARequestedUnloadUnloadsTheNamedPack) {
  VCFmodSoundManager& m = Start();
  ASSERT_TRUE(Load(m, "project proj\ngroup g\nevent g/e\n"));
  Pump(m);
  ASSERT_EQ(1u, m.GetBankManager().GetHandleCount());
  IVCBankPack* pack = m.GetBankManager().Resolve(m.GetBankManager().GetHandleAt(0));
  ASSERT_NE(nullptr, pack);
  // The request is accepted without looking the name up. Whether a pack has it is decided when the
  // sound thread handles the message.
  ASSERT_TRUE(m.RequestBankPackUnload("nobody"));
  Pump(m);
  EXPECT_EQ(kVCBankLoaded, pack->GetState()) << "a name no pack has does nothing";
  ASSERT_TRUE(m.RequestBankPackUnload("proj"));
  Pump(m);
  // The request starts the unload by changing the state. The pack object is still there and can be
  // read here, as it is the table's Update that removes finished packs.
  EXPECT_NE(kVCBankLoaded, pack->GetState());
}

TEST_F(FmodManagerTest, ASecondPackOfOneIdAndNameWaitsUntilTheFirstIsGone) {
  VCFmodSoundManager& m = Start();
  ASSERT_TRUE(Load(m, "project proj\ngroup g\nevent g/e\n"));
  Pump(m);
  VCBankManager& banks = m.GetBankManager();
  ASSERT_EQ(1u, banks.GetHandleCount());
  auto* first = dynamic_cast<VCFmodBankPack*>(banks.Resolve(banks.GetHandleAt(0)));
  ASSERT_NE(nullptr, first);
  ASSERT_EQ(kVCBankLoaded, first->GetState());
  // Registered directly, as a second load of the same project would be.
  VCFmodBankPack* second = VCFmodBankPack::Create(TLGetDefaultHeap(), first->GetId(), "proj", nullptr);
  ASSERT_NE(nullptr, second);
  const VCBankPackHandle handle = banks.Add(second);
  ASSERT_FALSE(handle.IsInvalid());
  // Asks for the second pack to be finished while one with the same id and name is still loaded.
  // That first pack is told to unload, and the second stays registered until its place is free.
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryBankPack, VCMsg::kBankFinish, handle.GetId())));
  Pump(m);
  EXPECT_EQ(kVCBankUnloading, first->GetState());
  EXPECT_EQ(kVCBankRegistered, second->GetState());
  EXPECT_NE(0u, m.GetMessageBuffer().GetUsedBytes()) << "the finish is posted again";
  int updates = 0;
  // Each round lets the table drop the unloading pack and then handles the finish message, which
  // is posted again as long as the first pack is there. Ten rounds are the limit, so a pack that
  // never goes fails the checks below.
  while (second->GetState() == kVCBankRegistered && updates < 10) {
    banks.Update(0.1f, m.GetMessageBuffer());
    Pump(m);
    ++updates;
  }
  EXPECT_EQ(1u, banks.GetHandleCount()) << "the first pack was removed";
  EXPECT_NE(kVCBankRegistered, second->GetState());
}

// ---- panner ----

TEST_F(FmodManagerTest, ListenerCountMessagesTakeOneToFourAndReachTheKit) {
  VCFmodSoundManager& m = Start();
  auto post = [&](tl_uint8 command, tl_uint32 index) {
    VCMessage msg;
    msg.Begin(kVCCategoryListener, command, VCMsg::kListenerCountSize);
    msg.PutU32(VCMsg::kListenerAt, index);
    ASSERT_TRUE(m.GetMessageBuffer().PostMessage(msg));
  };
  int kit = 0;
  EXPECT_EQ(1u, m.GetListenerBufferCount());
  // 0 and 5 lie just outside the range of 1 to 4. Both are ignored and not clamped, so the count
  // and the buffers stay as they were.
  for (tl_uint32 ignored : {0u, 5u}) {
    post(VCMsg::kListenerCount, ignored);
    Pump(m);
    EXPECT_EQ(1u, m.GetListenerCount()) << ignored;
    EXPECT_EQ(1u, m.GetListenerBufferCount()) << ignored;
  }
  post(VCMsg::kListenerCount, 2);
  Pump(m);
  EXPECT_EQ(2u, m.GetListenerCount());
  ASSERT_EQ(FMOD_OK, m.GetEventSystem()->get3DNumListeners(&kit));
  EXPECT_EQ(2, kit);
  // A second zero-filled buffer of "EmitterMaxNum" 144-byte records.
  ASSERT_EQ(2u, m.GetListenerBufferCount());
  const auto* second = static_cast<const tl_uint8*>(m.GetListenerBuffer(1));
  ASSERT_NE(nullptr, second);
  // The default emitter capacity is 10, so each buffer has 10 * 144 = 1440 bytes. All of them must
  // be zero when the buffer is new.
  EXPECT_EQ(std::vector<tl_uint8>(10 * 144, 0), std::vector<tl_uint8>(second, second + 10 * 144));
  post(VCMsg::kListenerCount, 4);
  Pump(m);
  EXPECT_EQ(4u, m.GetListenerBufferCount());
  post(VCMsg::kListenerCount, 1);
  Pump(m);
  EXPECT_EQ(1u, m.GetListenerBufferCount());
  // Going back to one listener releases the other buffers, so a pointer from GetListenerBuffer is
  // not valid across a change of the count.
  EXPECT_EQ(nullptr, m.GetListenerBuffer(1));
  post(VCMsg::kListenerCount, 2);
  Pump(m);
  // A velocity for listener 4 does not exist and changes nothing.
  VCMessage velocity;
  velocity.Begin(kVCCategoryListener, VCMsg::kListenerVelocity, VCMsg::kListenerVelocitySize);
  velocity.PutU32(VCMsg::kListenerAt, 4);
  velocity.PutF32(12, 9.0f);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(velocity));
  Pump(m);
  // All four slots are checked, not only the two active ones, because a velocity written for a
  // wrong index could land in any of them.
  for (tl_uint32 i = 0; i < 4; ++i) EXPECT_EQ(0.0f, m.GetListener(i).GetVelocity()[0]);
}

TEST_F(FmodManagerTest, EmitterMessagesIgnoreStaleHandlesAndTheOriginShiftMovesEverything) {
  VCFmodSoundManager& m = Start();
  const VCSoundHandle a = m.CreateCueWithEmitter(VCSoundID("s000000001"), Point3{1, 2, 3}, 0, 0);
  ASSERT_FALSE(a.GetEmitter().IsInvalid());
  auto* emitter = dynamic_cast<VCFmodPointEmitter*>(m.GetEmitterTable().Resolve(a.GetEmitter()));
  ASSERT_NE(nullptr, emitter);
  emitter->AddReference();  // kept alive while the unknown cue ends
  VCMessage move;
  move.Begin(kVCCategoryEmitter, VCMsg::kEmitterPosition, VCMsg::kEmitterPositionSize);
  // The handle's slot number is in the lower half and its generation above it. Flipping bit
  // 0x10000 names the same slot with another generation, as a handle kept too long would.
  move.PutU32(8, a.GetEmitter().GetId() ^ 0x10000u);  // another generation
  move.PutF32(12, 50.0f);
  move.PutF32(16, 2.0f);
  move.PutF32(20, 3.0f);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(move));
  Pump(m);
  EXPECT_EQ(1.0f, emitter->Position()->x);
  // The same message with the right handle moves the emitter, so the handle alone was the reason
  // that the first one had no effect.
  move.PutU32(8, a.GetEmitter().GetId());
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(move));
  Pump(m);
  EXPECT_EQ(50.0f, emitter->Position()->x);

  VCMessage count;
  count.Begin(kVCCategoryListener, VCMsg::kListenerCount, VCMsg::kListenerCountSize);
  count.PutU32(VCMsg::kListenerAt, 3);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(count));
  Pump(m);
  VCMessage shift;
  shift.Begin(kVCCategoryManager, VCMsg::kShiftOrigin, VCMsg::kShiftOriginSize);
  const tl_float32 offset[4] = {10.0f, 0.0f, -5.0f, 0.0f};
  shift.PutBytes(VCMsg::kShiftOriginAt, offset, sizeof offset);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(shift));
  Pump(m);
  // The offset is added to every place: 50 + 10 = 60 on x and 3 - 5 = -2 on z. Row 3 of a listener
  // holds its position, which moves from 0 to 10 for the three active ones.
  EXPECT_EQ(60.0f, emitter->Position()->x);
  EXPECT_EQ(-2.0f, emitter->Position()->z);
  for (tl_uint32 i = 0; i < 3; ++i) EXPECT_EQ(10.0f, m.GetListener(i).GetRow(3)[0]) << i;
  EXPECT_EQ(0.0f, m.GetListener(3).GetRow(3)[0]) << "not an active listener";
  // Gives back the test's own reference. It is the last one, so this posts the deletion, and the
  // Pump after it deletes the emitter.
  emitter->ReleaseReference();
  Pump(m);
}

// ---- attachments and the pack's own slot ----

TEST_F(FmodManagerTest, AttachmentsAreCountedByTheInterfaceAndIgnoredByKitEmitters) {
  VCFmodSoundManager& m = Start();
  VCFmodSphereEmitter* held = new (TLGetDefaultHeap()) VCFmodSphereEmitter(Point3{0, 0, 0}, 1.0f);
  VCFmodSphereEmitter* other = new (TLGetDefaultHeap()) VCFmodSphereEmitter(Point3{0, 0, 0}, 1.0f);
  held->AddReference();
  other->AddReference();
  // The interface's own version holds a counted reference and gives it back.
  struct Holder : IVCEmitter {
    void Release() override {}
  } holder;
  holder.SetAttachment(held);
  EXPECT_EQ(2, held->GetReferenceCount());
  // Replacing an attachment gives the old one's reference back and takes one on the new: held goes
  // from 2 to 1 and other from 1 to 2.
  holder.SetAttachment(other);
  EXPECT_EQ(1, held->GetReferenceCount());
  EXPECT_EQ(2, other->GetReferenceCount());
  holder.SetAttachment(nullptr);
  EXPECT_EQ(1, other->GetReferenceCount());
  // Emitter command 11 reaches the kit emitter, which keeps nothing.
  const VCSoundHandle handle = m.CreateCueWithEmitter(VCSoundID("none"), Point3{1, 0, 0}, 0, 0);
  auto* point = dynamic_cast<VCFmodPointEmitter*>(m.GetEmitterTable().Resolve(handle.GetEmitter()));
  ASSERT_NE(nullptr, point);
  VCMessageRecord<VCMsg::kEmitterAttachSize> attach;
  attach.Begin(kVCCategoryEmitter, VCMsg::kEmitterAttach, VCMsg::kEmitterAttachSize);
  attach.PutU32(8, handle.GetEmitter().GetId());
  attach.PutPtr(VCMsg::kEmitterAttachmentAt, held);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(attach));
  Pump(m);
  // The unknown cue ends in the same Pump and drops the emitter's last reference, but the deletion
  // is only posted by that. The emitter can therefore still be read here, before another Pump.
  EXPECT_EQ(nullptr, point->GetAttachment());
  EXPECT_EQ(1, held->GetReferenceCount());
  // Both objects are back at the test's own single reference and belong to no table, so they are
  // deleted directly and not through a posted release.
  TLDelete(held);
  TLDelete(other);
}

// Counts its own destruction through a pointer to the test's counter, which must outlive the pack
// that owns the object.
struct Auxiliary : VCBankPackAuxiliary {
  explicit Auxiliary(int* gone) : gone_(gone) {}
  ~Auxiliary() override { ++*gone_; }
  int* gone_;
};

TEST_F(FmodBankPackTest, ThePacksAuxiliaryObjectGoesWithIt) {
  VCFmodSoundManager& m = Start();
  VCFmodBankPack* pack = LoadPack(m, "project proj\ngroup g\nevent g/e\n");
  ASSERT_NE(nullptr, pack);
  EXPECT_EQ(nullptr, pack->GetAuxiliary()) << "never filled by the library";
  int gone = 0;
  pack->SetAuxiliary(new (TLGetDefaultHeap()) Auxiliary(&gone));
  pack->SetAuxiliary(new (TLGetDefaultHeap()) Auxiliary(&gone));
  EXPECT_EQ(1, gone) << "a replaced object is destroyed";
  // Destroys the packs in the table, and the pack takes the auxiliary object it still holds with
  // it. The count goes from 1 to 2, so neither object is destroyed twice or left behind.
  m.GetBankManager().ReleaseAll();
  EXPECT_EQ(2, gone);
}

// ---- reverb ----

TEST_F(FmodManagerTest, ReverbCommandsSetPresetsOrTheOffRecord) {
  VCFmodSoundManager& m = Start();
  FMOD_REVERB_PROPERTIES seen = {};
  // Posts one reverb command, lets the sound thread handle it and reads the kit's current reverb
  // into seen. Name and index share the same place in the message, so a null name means that the
  // index is sent.
  auto post = [&](tl_uint8 command, const void* name, tl_int32 index) {
    VCMessageRecord<VCMsg::kPresetNameSize> msg;
    msg.Begin(kVCCategoryManager, command, VCMsg::kPresetNameSize);
    if (name)
      msg.PutPtr(VCMsg::kPresetNameAt, name);
    else
      msg.PutI32(VCMsg::kPresetNameAt, index);
    ASSERT_TRUE(m.GetMessageBuffer().PostMessage(msg));
    Pump(m);
    ASSERT_EQ(FMOD_OK, m.GetEventSystem()->getReverbProperties(&seen));
  };
  post(VCMsg::kReverbOff, nullptr, 0);
  EXPECT_EQ(0, std::memcmp(&FMOD_PRESET_OFF, &seen, sizeof seen));
  EXPECT_EQ(-1, seen.Environment);
  EXPECT_EQ(0x33Fu, seen.Flags);
  // The project has no presets: the zeroed record is set all the same.
  static const char kHall[] = "hall";
  post(VCMsg::kReverbPresetByName, kHall, 0);
  const FMOD_REVERB_PROPERTIES zero = {};
  EXPECT_EQ(0, std::memcmp(&zero, &seen, sizeof seen));
  // Sets the off record again, so that the zeros checked below must come from the command by index
  // and are not left over from the one by name.
  post(VCMsg::kReverbOff, nullptr, 0);
  post(VCMsg::kReverbPresetByIndex, nullptr, 3);
  EXPECT_EQ(0, std::memcmp(&zero, &seen, sizeof seen));
}

}  // namespace
