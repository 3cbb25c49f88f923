#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/tests/FlowFakes.h"
#include "Source/Task/tests/WorldFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

// A save library whose save jobs report a scripted status.
class ScriptedSaveLinks : public FakeSaveLinks {
 public:
  // The elapsed time is ignored, so a job stays at the scripted status for as many frames as a
  // test likes. The tests use 1 for busy and 0 for done; 7, 8 and 9 are failures with different
  // outcomes.
  tl_int32 PollSaveStatus(tl_float32) override { return saveStatus; }
  tl_int32 saveStatus = 1;
};

class MoveMapStepTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    // Set after the base SetUp so that this library is the one in force when a test begins.
    // GameMan gets a pointer to a fixture member, so a test changes the outcome of a running job
    // just by writing saveStatus.
    GameMan::SetLinks(&scriptedSave_);
    SetMoveMapLinks(&world_);
  }
  void TearDown() override {
    // The items go first, while the world links are still installed, because a step that is
    // destroyed gives its camera and areas back through them.
    for (TaskItem*& item : held_) ReleaseTask(item);
    held_.clear();
    SetMoveMapLinks(nullptr);
    FlowFixture::TearDown();
  }

  // The top byte of a map id is the area: 0x0A020000 is area 10, and area 0 has rules of its own.
  // The step is only built here, so a caller can still change its settings before Start.
  MoveMapStep* NewStep(tl_int32 startMapId = 0x0A020000, tl_int32 startPoint = 1020000) {
    MoveMapStep* step = new (alignof(MoveMapStep), TLGetDefaultHeap())
        MoveMapStep(nullptr, nullptr, world_.Token<GameRend>(4));
    step->SetStartMapId(startMapId);
    step->SetStartPoint(startPoint);
    return step;
  }
  // Starts a step on line 3 (key 4) and runs it into play (state 13).
  MoveMapStep* StartPlay(MoveMapStep* step = nullptr) {
    // Tests that need a setting made before the first frame pass their own step; the others get
    // one with the default map and start point.
    if (!step) step = NewStep();
    Start(step, 3, 4);
    // A step that never gets to play is reported after 10 frames instead of hanging the test.
    EXPECT_TRUE(RunUntil([&] { return step->GetState() == MoveMapStep::kUpdateState; }, 10));
    return step;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Ends the step: its item is marked finished and the fixture's reference dropped; the
  // line lets it go (and destroys it) in the next frame without running it.
  void Drop(MoveMapStep* step) {
    // The item is found by its task, since held_ can hold items from earlier steps of the same
    // test. Entries already let go are passed over by the null check.
    for (TaskItem*& item : held_) {
      if (!item || item->GetTask() != step) continue;
      item->SetState(TaskItem::kStateFinished);
      ReleaseTask(item);
    }
  }

  FakeWorldLinks world_;
  ScriptedSaveLinks scriptedSave_;
};

// ---- start and placement

TEST_F(MoveMapStepTest, AStartMapIdOfAreaZeroStartsAtM18AtTheDefaultPosition) {
  // The top byte of 0x00010000 is 0, so the map id is replaced by 0x12010000 (0x12 is 18), while
  // start point 7 is kept and looked up on the new map. The position checked below is the one used
  // when that lookup gives none.
  MoveMapStep* step = StartPlay(NewStep(0x00010000, 7));
  EXPECT_EQ(MoveMapStep::kDefaultStartMapId, step->GetStartMapId());
  ASSERT_EQ(1u, world_.startPointPlacements.size());
  EXPECT_EQ(0x12010000, world_.startPointPlacements[0].first);
  EXPECT_EQ(7, world_.startPointPlacements[0].second);
  const Vec4& pos = Game().lastStartPos;
  EXPECT_EQ(5.0f, pos.x);
  EXPECT_EQ(3.0f, pos.y);
  EXPECT_EQ(-20.0f, pos.z);
  EXPECT_EQ(1.0f, pos.w);
  EXPECT_EQ(0.0f, Game().lastStartDir.w);
}

TEST_F(MoveMapStepTest, TheHighestWarpFlagWinsAndEverySetOneIsCleared) {
  // 8141 and 8145 are both warp flags and 8145 must win; 42 is not one and has to survive the
  // clearing.
  world_.flags = {8141, 8145, 42};
  world_.mapPoints[1218145] = {10.0f, 20.0f, 30.0f, 1.0f};
  Game().returnPointOverrideId = 99;
  // Asking for the warp map must not use the flags up: the step started next still has to find
  // them to place the player.
  EXPECT_EQ(0x0C010000, MoveMapStep::GetWarpStartMapId(0x0A020000));
  StartPlay();
  EXPECT_EQ(std::vector<tl_int32>{1218145}, world_.lookedUp);
  EXPECT_EQ(10.0f, Game().lastStartPos.x);
  EXPECT_EQ(1.0f, Game().lastStartDir.y);
  EXPECT_EQ(std::set<tl_int32>{42}, world_.flags);
  EXPECT_EQ(-1, Game().returnPointOverrideId);
  EXPECT_TRUE(world_.startPointPlacements.empty());
  // With the warp flags cleared by the start, the same question gives back the map id it was
  // handed.
  EXPECT_EQ(0x0A020000, MoveMapStep::GetWarpStartMapId(0x0A020000));
}

TEST_F(MoveMapStepTest, AnAllZeroResumeUsesTheStartPointAndKeepsAreaZero) {
  // The resume position is left at zero, which counts as no position, so placement falls back to
  // the start point. Unlike a plain start, a resume leaves an area 0 map id as it is. The request
  // is used up either way.
  Game().applyResume = 1;
  MoveMapStep* step = StartPlay(NewStep(0x00020000, 5));
  ASSERT_EQ(1u, world_.startPointPlacements.size());
  EXPECT_EQ(0x00020000, world_.startPointPlacements[0].first);
  EXPECT_EQ(0x00020000, step->GetStartMapId());
  EXPECT_EQ(0, Game().applyResume);
  // A resume with a position is used as it is.
  Drop(step);
  Game().applyResume = 1;
  Game().resumePos = {4.0f, 0.0f, 0.0f, 1.0f};
  world_.startPointPlacements.clear();
  // A single non-zero coordinate is enough to make the resume position count, and then no start
  // point is looked up.
  StartPlay(NewStep(0x00020000, 5));
  EXPECT_TRUE(world_.startPointPlacements.empty());
  EXPECT_EQ(4.0f, Game().lastStartPos.x);
}

TEST_F(MoveMapStepTest, PlayWaitsForTheFaceModelAndCallsInGameStartOnce) {
  world_.hasPlayer = true;
  world_.modelReady = false;
  MoveMapStep* step = NewStep();
  Start(step, 3, 4);
  // Six frames are enough to reach state 12, the last before play, where the step stays until the
  // model is ready. The fade-in timer must still be full there, or the fade would run out behind
  // the wait.
  Frames(6);
  EXPECT_EQ(12, step->GetState());
  EXPECT_EQ(MoveMapStep::kFadeInTime, step->GetFadeInTimer());
  EXPECT_TRUE(world_.events.empty());
  world_.modelReady = true;
  // The frame that enters play does not yet count the fade down. Ten frames later the timer is at
  // zero and the script call has been made exactly once.
  Frame();
  EXPECT_EQ(MoveMapStep::kUpdateState, step->GetState());
  EXPECT_EQ(MoveMapStep::kFadeInTime, step->GetFadeInTimer());
  Frames(10);
  EXPECT_EQ(std::vector<std::string>{"InGameStart"}, world_.events);
  // The fade-in ran out: the play fade clears over half a second.
  EXPECT_EQ(0.0f, step->GetFadeInTimer());
}

TEST_F(MoveMapStepTest, ACameraThatCannotBeMadeEndsTheVisitThroughShutdown) {
  world_.cameraCanBeMade = false;
  MoveMapStep* step = NewStep();
  // Start adds the new item at the end of held_. The item is kept because the test has to see it
  // finish, not only the step change state.
  TaskItem* item = Start(step, 3, 4) ? held_.back() : nullptr;
  ASSERT_NE(nullptr, item);
  Frame();
  EXPECT_EQ(MoveMapStep::kShutdownState, step->GetState());
  EXPECT_TRUE(RunUntil([&] { return item->IsFinished(); }, 5));
  // The failure comes before the areas are made, yet the session is still told once that the map
  // ended, so shutdown has to cope with a visit that was only partly built.
  EXPECT_EQ(0, world_.areasMade);
  EXPECT_EQ(1, world_.sessionMapEnds);
}

// ---- world active

TEST_F(MoveMapStepTest, WorldActiveRules) {
  // Each case changes a world that is already running and gives two expected results: whether the
  // world counted as active, and whether the camera settle counter was put back to 3.
  struct Case {
    const char* name;
    std::function<void(FakeWorldLinks&, FakeFlowLinks&, GameMan&)> set;
    bool active;
    bool settleReset;
  };
  const Case cases[] = {
      {"nothing", [](FakeWorldLinks&, FakeFlowLinks&, GameMan&) {}, true, false},
      {"finishing", [](FakeWorldLinks&, FakeFlowLinks&, GameMan& g) { g.warpRequested = 1; }, false, false},
      {"return to title", [](FakeWorldLinks&, FakeFlowLinks& f, GameMan&) { f.menu[135] = 1; }, false, false},
      {"cutscene without world", [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) { w.inRemo = true; }, false, false},
      {"cutscene with world",
       [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) { w.inRemo = w.remoWorldRuns = true; }, true, false},
      {"blocking menu with a pending load",
       [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) { w.menuBlocking = w.loadOrTitleRequest = true; }, false,
       true},
      {"blocking menu alone", [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) { w.menuBlocking = true; }, true,
       false},
      {"menu pause with flag bit 3",
       [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) {
         w.menuPause = true;
         // 0x8 is 1 << 3, the bit that lets a menu pause stop the world; the next case sets 0x4,
         // which is bit 2, and the world runs on.
         w.menuFlags = 0x8;
       },
       false, false},
      {"menu pause without flag bit 3",
       [](FakeWorldLinks& w, FakeFlowLinks&, GameMan&) {
         w.menuPause = true;
         w.menuFlags = 0x4;
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning over the member keeps the installed pointer valid while every scripted value
    // returns to its default. The quit and warp requests live outside the world links and are
    // cleared by hand, or the next step would end play at once.
    world_ = FakeWorldLinks();
    links_.menu[135] = 0;
    Game().warpRequested = 0;
    MoveMapStep* step = StartPlay();
    Frames(4);  // the camera has settled
    // The counter has to be at 0 before the case is applied; only then does a 3 afterwards prove a
    // reset.
    ASSERT_EQ(0, step->GetCameraSettle());
    c.set(world_, links_, Game());
    Frames(2);
    EXPECT_EQ(c.active, step->WasWorldActive());
    // After two frames the counter is still 3, so it is set again on each frame while the blocking
    // menu and the pending load last.
    EXPECT_EQ(c.settleReset ? 3 : 0, step->GetCameraSettle());
    Drop(step);
  }
}

TEST_F(MoveMapStepTest, ACutsceneWithoutWorldPausesTheWorldButNotItsPicture) {
  world_.hasPlayer = true;
  StartPlay();
  world_.inRemo = true;
  world_.remoCamera = true;
  // Entry has already filled the call list, so it is emptied to make the counts below cover
  // exactly three frames.
  world_.calls.clear();
  Frames(3);
  auto count = [&](const char* name) {
    int n = 0;
    // Whole names are compared, so "BlockManagers" does not also count "BlockManagers(paused)".
    for (const std::string& call : world_.calls) n += call == name;
    return n;
  };
  EXPECT_EQ(3, count("BlockManagers(paused)"));
  EXPECT_EQ(0, count("BlockManagers"));
  EXPECT_EQ(0, count("Bullets"));
  EXPECT_EQ(0, count("Damage"));
  EXPECT_EQ(0, count("Events"));
  EXPECT_EQ(0, count("CharactersMain"));
  EXPECT_EQ(3, count("CharactersIdle"));
  EXPECT_EQ(3, count("PhysicsPaused"));
  EXPECT_EQ(3, count("UpdatePlayerCamera"));
  EXPECT_EQ(3, count("Renderer"));
  EXPECT_EQ(3, count("SoundListener"));
  EXPECT_EQ(3, count("HudModels"));
  // The HUD learns of the cutscene and its drawing.
  EXPECT_EQ(1, links_.menu[172]);
  EXPECT_EQ(1, links_.menu[173]);
}

// ---- timers

TEST_F(MoveMapStepTest, TheOutOfBoundsKillNeedsThirtyUnbrokenActiveSeconds) {
  world_.hasPlayer = true;
  MoveMapStep* step = StartPlay();
  world_.drawGroupEmpty = true;
  // The limit of 30 seconds is 900 frames at 30 frames a second. 880 frames are about 29.3
  // seconds, just short of the kill.
  Frames(880);
  EXPECT_TRUE(world_.hpWrites.empty());
  world_.drawGroupEmpty = false;  // one frame inside a drawn block
  Frame();
  EXPECT_EQ(0.0f, step->GetOutOfBoundsTimer());
  world_.drawGroupEmpty = true;
  Frames(880);
  // One frame with the world paused clears the timer just as one frame inside a drawn block does;
  // the time is not merely held and carried on.
  world_.inRemo = true;  // one paused frame
  Frame();
  world_.inRemo = false;
  EXPECT_EQ(0.0f, step->GetOutOfBoundsTimer());
  EXPECT_TRUE(world_.hpWrites.empty());
  int frames = 0;
  // The cap of 1000 frames makes a kill that never comes fail the checks below instead of looping
  // forever.
  while (world_.hpWrites.empty() && frames < 1000) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 900);
  EXPECT_LE(frames, 902);
  // Two writes are expected in this order: 100 + 999999 = 1000099 first, then 0.
  EXPECT_EQ((std::vector<tl_int32>{100 + 999999, 0}), world_.hpWrites);
}

TEST_F(MoveMapStepTest, TheEntryAutosaveFiresOnTheFourthUpdateFrameOnly) {
  struct Case {
    bool gameData;
    tl_int32 menu20;
    tl_uint8 tutorial;
    bool fires;
  };
  // The first case meets all three conditions, and each of the others breaks one: no game data, a
  // non-zero menu value 20, or the tutorial.
  const Case cases[] = {{true, 0, 0, true}, {false, 0, 0, false}, {true, 5, 0, false}, {true, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gameData << " " << c.menu20 << " " << int(c.tutorial));
    world_.gameData = c.gameData;
    links_.menu[20] = c.menu20;
    // These are written by the case before, so they are cleared to let each case start without an
    // old request.
    links_.menu[138] = 0;
    Game().tutorial = c.tutorial;
    Game().profileSaveRequested = 0;
    MoveMapStep* step = StartPlay();
    Frames(3);
    EXPECT_EQ(0, links_.menu[138]);
    EXPECT_EQ(0, Game().profileSaveRequested);
    Frame();
    EXPECT_EQ(c.fires ? 1 : 0, links_.menu[138]);
    EXPECT_EQ(c.fires ? 1 : 0, Game().profileSaveRequested);
    // Cleared after the fourth frame so that a second autosave in the next 20 frames would show.
    links_.menu[138] = 0;
    Frames(20);
    EXPECT_EQ(0, links_.menu[138]);
    Drop(step);
  }
}

TEST_F(MoveMapStepTest, AJobPendingOverTwoHundredTenSecondsIsDroppedWithItsTicket) {
  MoveMapStep* step = StartPlay();
  Game().saveLoadState = 1;
  // The ticket is opened by hand to show that dropping the job closes it too. The scripted status
  // stays at busy, so only the timeout can end this job.
  Game().BeginSaveTicket();
  const tl_uint32 completed = Game().GetCompletedSaves();
  // 210 seconds are 6300 frames at 30 a second. After 6290 the job must still be pending, and the
  // next 30 have to see it dropped.
  Frames(6290);
  EXPECT_EQ(1, Game().saveLoadState);
  EXPECT_EQ(1, links_.menu[139]);  // the saving indicator
  EXPECT_TRUE(RunUntil([&] { return Game().saveLoadState == 0; }, 30));
  EXPECT_EQ(0.0f, step->GetSaveTimeoutTimer());
  // A job dropped by the timeout counts as completed, unlike one whose library reports a failure.
  EXPECT_EQ(completed + 1, Game().GetCompletedSaves());
  EXPECT_EQ(0, Game().saveTicketPending);
}

// ---- the safe-position ring

TEST(SafePositionRingTest, KeepsFiveAndNamesTheOldest) {
  SafePositionRing ring;
  EXPECT_EQ(0, ring.count);
  EXPECT_EQ(-1, ring.newest);
  EXPECT_EQ(1.0f, ring.entries[4].w);
  // Seven pushes go round a ring of five: 6 and 7 overwrite slots 0 and 1, leaving 6, 7, 3, 4, 5.
  // The newest is slot 1 and the oldest is the one after it, slot 2, which holds 3.
  for (int i = 1; i <= 7; ++i) ring.Push({static_cast<float>(i), 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(5, ring.count);
  EXPECT_EQ(1, ring.newest);
  EXPECT_EQ(3.0f, ring.Oldest().x);
}

TEST_F(MoveMapStepTest, TheResumePositionLagsByUpToFourSafeGroundedFrames) {
  world_.hasPlayer = true;
  StartPlay();
  world_.grounded = true;
  std::vector<float> resumes;
  for (int i = 1; i <= 8; ++i) {
    world_.position = {static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    // Cleared before each frame so that a resume position kept from the frame before is not taken
    // for a new one.
    Game().hasResume = 0;
    Frame();
    resumes.push_back(Game().hasResume ? Game().resumePos.x : 0.0f);
    EXPECT_EQ(static_cast<float>(i), Game().pendingPos.x);
  }
  // The first frame gives no resume position. Frames 2 to 5 give 1, the oldest entry while the
  // ring fills. From frame 6 on an entry drops out each time: at frame 8 the ring holds 4 to 8 and
  // gives 4, four frames behind the player.
  EXPECT_EQ((std::vector<float>{0, 1, 1, 1, 1, 2, 3, 4}), resumes);
  // Unsafe ground keeps the pending position only.
  world_.groundValue = -1;
  world_.position = {50.0f, 0.0f, 0.0f, 1.0f};
  Game().hasResume = 0;
  Frame();
  EXPECT_EQ(0, Game().hasResume);
  EXPECT_EQ(50.0f, Game().pendingPos.x);
}

// ---- end of play and the network watch

TEST_F(MoveMapStepTest, EndingFlag21OnADebugStartedMapOnlyClearsTheFlag) {
  MoveMapStep* step = NewStep();
  // Set before the start, so the step is a debug visit from its first frame.
  step->SetDebugStart(1);
  StartPlay(step);
  world_.flags.insert(21);
  Frames(3);
  EXPECT_EQ(0u, world_.flags.count(21));
  EXPECT_EQ(0, Game().endingRequested);
  EXPECT_TRUE(world_.endings.empty());
  EXPECT_FALSE(step->IsFinishing());
  EXPECT_EQ(MoveMapStep::kUpdateState, step->GetState());
  EXPECT_EQ(0, links_.menu[250]);
  // Off a debug map the same flag ends play with the second ending.
  Drop(step);
  // The flag is already up when the new step starts, and the first frame of play has to act on it.
  world_.flags.insert(21);
  step = StartPlay();
  Frame();
  EXPECT_EQ(1, Game().endingRequested);
  EXPECT_EQ(std::vector<tl_int32>{2}, world_.endings);
  EXPECT_EQ(0x12010000, Game().resumeMapUid);
  EXPECT_EQ(1, links_.menu[250]);
  EXPECT_TRUE(step->IsReturnToTitleMode());
}

TEST_F(MoveMapStepTest, NetworkErrorEventsFollowTheirToggles) {
  Game().networkWatch = 1;
  MoveMapStep* step = StartPlay();
  Game().onlineMode = 0;
  world_.lanCutError = true;  // ignored while offline
  Frames(3);
  // The script's start call may or may not have come by now, depending on the fade-in, so both are
  // accepted; an error event is not.
  EXPECT_TRUE(world_.events.empty() || world_.events == std::vector<std::string>{"InGameStart"});
  world_.events.clear();
  world_.lanCutError = false;
  step->forcedLanCut = true;
  Frames(3);
  // Three frames give a single event because the forced toggle clears itself once used. It also
  // works while offline, where the real error was ignored.
  EXPECT_EQ(std::vector<std::string>{"OnLanCutError"}, world_.events);
  EXPECT_FALSE(step->forcedLanCut);
  // A sign-out is ignored while the client flag says so, unless forced.
  world_.events.clear();
  world_.signOutError = true;
  MoveMapStep::ignoreNetErrorsAsClient = true;
  Frames(2);
  EXPECT_TRUE(world_.events.empty());
  step->forcedSignInChange = true;
  Frame();
  EXPECT_EQ(std::vector<std::string>{"OnNpServerSignOut"}, world_.events);
  // The flag is static and would outlive this step, so it is put back for the tests that follow.
  MoveMapStep::ignoreNetErrorsAsClient = false;
}

TEST_F(MoveMapStepTest, LowFrameRateRaisesOnFpsDisconnectionAfterThirtyCountedSeconds) {
  Game().networkWatch = 1;
  world_.eventMan = true;
  MoveMapStep* step = StartPlay();
  world_.events.clear();
  const tl_int64 perFrame = 70000;  // about 14.3 frames a second
  // Kept by the test itself, so the moment of the event can be checked against the time that
  // should have counted. At 70000 ticks a frame, 30 seconds take about 429 counted frames, with
  // the 75 cutscene frames on top.
  tl_int64 counted = 0;
  int frame = 0;
  while (world_.events.empty() && frame < 3000) {
    // Cutscene frames from 10 s to 15 s are not counted.
    const bool cutscene = frame >= 150 && frame < 225;
    world_.inRemo = cutscene;
    // The world keeps running in this cutscene, so its frames are left out for being a cutscene
    // and not because the world is paused.
    world_.remoWorldRuns = cutscene;
    world_.counter += perFrame;
    Frame();
    // Frame 0 only gives the first counter reading; there is no earlier one to measure it from.
    if (!cutscene && frame > 0) counted += perFrame;
    ++frame;
  }
  ASSERT_FALSE(world_.events.empty());
  EXPECT_EQ("OnFpsDisconnection", world_.events[0]);
  EXPECT_GE(counted, 30 * world_.frequency);
  // The event may come up to two frames late, but not before 30 full seconds were counted.
  EXPECT_LT(counted, 30 * world_.frequency + 2 * perFrame);
  EXPECT_TRUE(step->GetFrameRateWatch().IsLow());
  EXPECT_LE(step->GetFrameRateValue(), 15.0f);
  EXPECT_EQ(1, Game().fpsDisconnected);
  // Repeated on every later check.
  world_.counter += perFrame;
  Frame();
  world_.counter += perFrame;
  Frame();
  // One event ended the loop and each of the two frames since has raised another.
  EXPECT_EQ(3u, world_.events.size());
  EXPECT_LE(step->GetFrameRateWatch().GetBucketCount(), FrameRateWatch::kBucketCount + 1);
}

TEST(FrameRateWatchTest, ThirtyFramesASecondIsNotLow) {
  FrameRateWatch watch;
  const tl_int64 frequency = 3000000;
  tl_int64 now = 5;
  // 1200 frames are 40 seconds, longer than the 30 that are kept, so old buckets have to be
  // dropped along the way. The extra tick per frame makes the rate a hair under 30, which must
  // still not count as low.
  for (int i = 0; i < 30 * 40; ++i) {
    watch.Update(now, frequency, true);
    now += frequency / 30 + 1;
  }
  EXPECT_FALSE(watch.IsLow());
  EXPECT_NEAR(30.0f, watch.GetAverage(), 0.1f);
  // Thirty full seconds, and the one being filled.
  EXPECT_GE(watch.GetBucketCount(), FrameRateWatch::kBucketCount);
  EXPECT_LE(watch.GetBucketCount(), FrameRateWatch::kBucketCount + 1);
}

TEST_F(MoveMapStepTest, TheEndWaitsForTheFadeAndEverySaveAndShutdownSkipsItsFirstFrame) {
  world_.gameData = false;  // no entry autosave
  MoveMapStep* step = StartPlay();
  TaskItem* item = held_.back();
  Game().saveSlotIndex = 0;
  // Two things now hold play back, the fade and the save. They are let go one after the other to
  // show that each is enough to keep the step in play.
  links_.fadeRemaining[2] = 0.5f;
  Game().warpRequested = 1;
  Frame();  // play ends; a profile save is requested
  EXPECT_TRUE(step->IsFinishing());
  EXPECT_EQ(1, links_.menu[250]);
  EXPECT_EQ(1, Game().profileSaveRequested);
  // The save starts and runs (the library reports busy).
  Game().profileSaveRequested = 0;
  Game().saveLoadState = 1;
  Frames(3);
  EXPECT_EQ(1, Game().saveLoadState);
  EXPECT_EQ(MoveMapStep::kUpdateState, step->GetState());
  // The fade is over but the save still reports busy, so the step stays in play.
  links_.fadeRemaining[2] = 0.0f;
  Frames(3);
  EXPECT_EQ(MoveMapStep::kUpdateState, step->GetState());
  // Once the save is done, the same frame ends its job and moves the step on to shutdown, where
  // the warp request has been used up.
  scriptedSave_.saveStatus = 0;
  Frame();
  EXPECT_EQ(MoveMapStep::kShutdownState, step->GetState());
  EXPECT_EQ(0, Game().warpRequested);
  // Both records hold writes made during play, so they are emptied to show only what the first
  // shutdown frame does.
  world_.noWorldUpdate.clear();
  world_.layer6FlagWrites = 0;
  Frame();  // the shutdown's first frame does nothing but hold the world
  EXPECT_EQ(std::vector<bool>{true}, world_.noWorldUpdate);
  EXPECT_EQ(0, world_.layer6FlagWrites);
  EXPECT_EQ(0, world_.sessionMapEnds);
  EXPECT_FALSE(item->IsFinished());
  // The session's end and the item's finish both belong to the second shutdown frame.
  Frame();
  EXPECT_EQ(1, world_.sessionMapEnds);
  EXPECT_TRUE(item->IsFinished());
  EXPECT_EQ(1, Game().inOwnWorld);
}

TEST_F(MoveMapStepTest, QuitToTitleWaitsForPendingSaveRequestsBeforeFinishing) {
  world_.gameData = false;
  MoveMapStep* step = StartPlay();
  // With a job already running the option request cannot be taken up, so it stays pending for as
  // long as the test wants.
  Game().saveLoadState = 1;  // a save runs: the option request waits
  Game().optionSaveRequested = 1;
  links_.menu[135] = 1;
  Frames(3);
  EXPECT_TRUE(step->IsReturnToTitleMode());
  EXPECT_FALSE(step->IsFinishing());
  // The quit request stays up until play really ends; it is cleared in the frame that starts
  // finishing.
  EXPECT_EQ(1, links_.menu[135]);
  EXPECT_EQ(0, Game().profileSaveRequested);  // no profile save on a quit
  // Only the request is taken away and the save still runs, yet play now finishes. Requests hold
  // back finishing, while a running save holds back the shutdown that follows.
  Game().optionSaveRequested = 0;
  Frame();
  EXPECT_TRUE(step->IsFinishing());
  EXPECT_EQ(0, links_.menu[135]);
  scriptedSave_.saveStatus = 0;
  EXPECT_TRUE(RunUntil([&] { return step->GetState() == MoveMapStep::kShutdownState; }, 3));
}

TEST_F(MoveMapStepTest, ASaveThatLosesItsStorageReturnsToTheTitleThroughTheScript) {
  StartPlay();
  Game().saveSlotIndex = 2;
  Game().saveLoadState = 1;
  // Status 8 is handled differently from the failures 7 and 9, which only bring up a notice: it
  // gives up the save slot (-1), sets flag 4047 and asks the script for the way back to the title,
  // all in one frame.
  scriptedSave_.saveStatus = 8;
  world_.events.clear();
  Frame();
  EXPECT_EQ(std::vector<std::string>{"ReturnTitle_wait"}, world_.events);
  EXPECT_EQ(1u, world_.flags.count(4047));
  EXPECT_EQ(1, Game().returnToTitleRequested);
  EXPECT_EQ(-1, Game().saveSlotIndex);
  EXPECT_EQ(0, Game().saveLoadState);
}

// A save in play that fails for want of space or for any other reason is said once, in
// the in-play box with one button, with the title's "not enough free space" notice or the
// save-failed one; it is not said again while saves go on failing, nor while a dialog is
// up, and once a save works a later failure is said again. The failed save ends its job
// without counting as completed.
TEST_F(MoveMapStepTest, ASaveThatFailsInPlayIsSaidOnceUntilASaveWorks) {
  const struct {
    tl_int32 status;
    tl_int32 text;
  } cases[] = {{7, 45100}, {9, 45110}};
  StartPlay();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Game().saveSlotIndex = 2;
    links_.dialogs.clear();
    const tl_uint32 completed = Game().completedSaves;
    // A dialog is up when the save fails: the notice waits for it.
    links_.menu[17] = 2;
    // The dialog delays only the notice. The failed job itself is ended at once, so the checks
    // below find the state at 0 with nothing said yet.
    Game().saveLoadState = 1;
    scriptedSave_.saveStatus = c.status;
    Frames(2);
    EXPECT_TRUE(links_.dialogs.empty());
    EXPECT_EQ(0, Game().saveLoadState);
    EXPECT_EQ(completed, Game().completedSaves);
    links_.menu[17] = 0;
    Frame();
    ASSERT_EQ(1u, links_.dialogs.size());
    EXPECT_EQ(c.text, links_.dialogs[0].textId);
    EXPECT_EQ(3, links_.dialogs[0].param1);
    EXPECT_EQ(7, links_.dialogs[0].type);
    links_.Answer(0);
    // Failing again: not said again.
    Game().saveLoadState = 1;
    // The failure is remembered as already said, so a second failure with the same status adds no
    // dialog.
    Frames(3);
    EXPECT_EQ(1u, links_.dialogs.size());
    // A save that works, then one that fails: said again.
    Game().saveLoadState = 1;
    scriptedSave_.saveStatus = 0;
    Frame();
    // A save that works wipes the remembered failure, which is what lets the next one be said
    // again.
    EXPECT_EQ(0, Game().playSaveFailure);
    Game().saveLoadState = 1;
    scriptedSave_.saveStatus = c.status;
    Frames(2);
    EXPECT_EQ(2u, links_.dialogs.size());
    links_.Answer(0);
    // Both cases share one visit, so the memory of this failure is wiped before the other status
    // is tried.
    Game().playSaveFailure = 0;
    Game().playSaveFailureShown = 0;
  }
}

TEST_F(MoveMapStepTest, AnInGameLoadSetsTheSlotsMapAndEndsPlayForIt) {
  MoveMapStep* step = StartPlay();
  world_.slotMapIds[4] = 0x08010000;
  step->SetInGameLoadSlot(4);
  // 2 is a load, where the save tests use 1. The scripted save status is left at busy and the load
  // still ends in one frame, so its outcome does not come from there.
  Game().saveLoadState = 2;
  Frame();
  EXPECT_EQ(0x08010000, Game().mapUid);
  EXPECT_EQ(-1, Game().startEntityId);
  EXPECT_EQ(4, Game().saveSlotIndex);
  EXPECT_EQ(1, Game().tutorial);
  EXPECT_EQ(1, world_.loadPendingClears);
  EXPECT_EQ(0, Game().saveLoadState);
  // The load is a warp: play on this map ends for it.
  EXPECT_TRUE(step->IsFinishing());
}

TEST_F(MoveMapStepTest, TheSkipButtonSkipsTheDrawnCutsceneByItsFlags) {
  struct Case {
    tl_int32 flags;
    bool cameraActive;
    int skips;
    int aborts;
  };
  // Flag value 2 makes the button skip the cutscene. Without it the cutscene is aborted, but only
  // while its camera is active; otherwise the button does nothing.
  const Case cases[] = {{2, true, 1, 0}, {0, true, 0, 1}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags << " " << c.cameraActive);
    // A fresh world also clears the pressed button and the skip and abort counts, so each count
    // belongs to its own case.
    world_ = FakeWorldLinks();
    MoveMapStep* step = StartPlay();
    world_.inRemo = true;
    world_.remoCamera = c.cameraActive;
    world_.remoRequest = true;
    world_.remoId = 120000;
    world_.remoFlags = c.flags;
    world_.padBits.insert(32 + 14);
    Frame();
    EXPECT_EQ(c.skips, world_.remoSkips);
    EXPECT_EQ(c.aborts, world_.remoAborts);
    Drop(step);
  }
}

TEST_F(MoveMapStepTest, APartialFadeHidesTheHudAndTheStartButtonOpensTheStartMenu) {
  StartPlay();
  // A first frame without a fade gives the starting point: nothing hidden and the HUD shown.
  Frame();
  EXPECT_EQ(0, world_.hudHides);
  EXPECT_EQ(1, links_.menu[0]);  // the options show the HUD
  world_.combinedAlpha = 0.25f;
  world_.startPressed = true;
  links_.menu[174] = 1;  // the HUD is suppressed
  Frame();
  EXPECT_EQ(1, world_.hudHides);
  // The start menu opens in the same frame in which the HUD is hidden and suppressed, so neither
  // of those blocks the button.
  EXPECT_EQ(7, links_.menu[8]);
  EXPECT_EQ(0, links_.menu[0]);
  EXPECT_EQ(0, links_.menu[172]);
}

TEST_F(MoveMapStepTest, ABlockChangeSavesAndLeavesAHostedSession) {
  world_.hasPlayer = true;
  world_.gameData = false;  // no entry autosave
  StartPlay();
  // A busy job keeps the two save requests from being taken up, so they can still be read after
  // the block change.
  Game().saveLoadState = 1;  // a save runs: requests wait
  Frame();
  EXPECT_EQ(0, Game().profileSaveRequested);
  world_.sessionState = 3;
  world_.blockMapId = 0x0A030000;
  Frame();
  EXPECT_EQ(0x0A030000, world_.playerMapId);
  EXPECT_EQ(1, Game().profileSaveRequested);
  EXPECT_EQ(1, Game().optionSaveRequested);
  EXPECT_EQ(1, world_.sessionLeaves);
  EXPECT_EQ(1, world_.partyBlockChanges);
  Frame();  // the same block again
  // The block is compared with the last one seen, so staying in it tells the party nothing new.
  EXPECT_EQ(1, world_.partyBlockChanges);
}

TEST_F(MoveMapStepTest, StatusTagsAreWrittenTheirThreeWays) {
  StartPlay();
  world_.hasStatus = true;
  world_.status.name = u"Ash";
  world_.status.covenant = 4;
  world_.status.covenantCounter = 30;
  world_.status.attributes[10] = 18;
  world_.status.trackedWords[0] = 12;
  world_.status.trackedFloat = 2.5f;
  world_.status.furtherWords[15] = 53;
  world_.status.itemIds[1] = 2000;
  // An item's text id is its category bits plus its id, read as a signed number: 0x40000000 + 2000
  // = 1073743824. Slot 1 writes it to the name tag 105 + 1 and the info tag 115 + 1.
  world_.status.itemCategories[1] = 0x40000000u;
  world_.status.itemThirdWords[1] = 9;
  world_.status.itemIds[2] = 7;
  // Only the top four bits of the category count: 0xF8000000 becomes 0xF0000000, and with id 7
  // that reads as -268435449.
  world_.status.itemCategories[2] = 0xF8000000u;
  world_.valueRecords[28] = {12.0f, true};   // unchanged and tracked: not written
  world_.valueRecords[33] = {2.5f, false};   // not tracked yet: written
  world_.valueRecords[53] = {1.0f, true};    // changed: written
  links_.menu[47] = 1;
  Frame();
  EXPECT_TRUE(world_.statusFromRanking);
  EXPECT_EQ(u"Ash", world_.tagTexts[5]);
  EXPECT_EQ(u"common 105124", world_.tagTexts[7]);
  EXPECT_EQ(18, world_.tagNumbers[18]);
  // Record 28 is missing from the list because its value is equal and already tracked. 33 is
  // written although its value is equal, since it was not tracked, and 53 because its value
  // changed.
  EXPECT_EQ((std::vector<std::string>{"33=2.5f", "53=53"}), world_.tagWrites);
  EXPECT_TRUE(world_.valueRecords[33].second);
  EXPECT_EQ(u"name -1", world_.tagTexts[105]);
  EXPECT_EQ(u"name 1073743824", world_.tagTexts[106]);
  EXPECT_EQ(u"info 1073743824", world_.tagTexts[116]);
  EXPECT_EQ(u"name -268435449", world_.tagTexts[107]);
  EXPECT_EQ(9, world_.tagNumbers[111]);
  EXPECT_EQ(0, world_.tagNumbers[110]);
  // Written once, a tracked value stays until it changes.
  world_.tagWrites.clear();
  Frame();
  EXPECT_TRUE(world_.tagWrites.empty());
}

TEST_F(MoveMapStepTest, DestructionReleasesWhatTheStepMade) {
  MoveMapStep* step = StartPlay();
  Drop(step);
  // The dropped step is destroyed in this frame, so the counts are read only after it.
  Frame();
  EXPECT_EQ(1, world_.camerasMade);
  EXPECT_EQ(1, world_.camerasDestroyed);
  EXPECT_EQ(1, world_.areasMade);
  EXPECT_EQ(1, world_.areasDestroyed);
}

// The title-flow fakes, but with the in-world and in-game menu steps the gate makes by
// default.
class RealStepLinks : public FakeFlowLinks {
 public:
  // The base class is named in the call to get past the fake's own version and reach the default
  // that makes the real step. The map id is still recorded, as the fake records it.
  Task* CreateMoveMapStep(InGameStep* game, tl_int32 startPoint, tl_int32 mapId, tl_uint8 debugStart) override {
    visitMaps.push_back(mapId);
    return GameFlowLinks::CreateMoveMapStep(game, startPoint, mapId, debugStart);
  }
  Task* CreateInGameMenuStep(InGameStep* game) override { return GameFlowLinks::CreateInGameMenuStep(game); }
};

TEST_F(MoveMapStepTest, TheInGameStepRunsAVisitOfTheRealStepsUntilAQuitToTheTitle) {
  RealStepLinks flow;
  // The links are a local object, so the fixture's own are put back at the end, after the last
  // task that could use these is gone.
  SetGameFlowLinks(&flow);
  InGameStep* game = InGameStep::GetOrCreateInGameStep(nullptr);
  ASSERT_NE(nullptr, game);
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 10));
  Game().startEntityId = 1020555;
  InGameStep::SelectMap(game, 0x0A020000);
  ASSERT_TRUE(RunUntil([&] { return game->GetState() == 7; }, 10));
  ASSERT_NE(nullptr, game->GetInWorldItem());
  ASSERT_NE(nullptr, game->GetInGameMenuItem());
  // The casts hold because these links make the real steps. Both pointers are good only while the
  // visit lasts and are not used after the quit below.
  MoveMapStep* step = static_cast<MoveMapStep*>(game->GetInWorldItem()->GetTask());
  InGameMenuStep* menus = static_cast<InGameMenuStep*>(game->GetInGameMenuItem()->GetTask());
  EXPECT_EQ(0x0A020000, step->GetStartMapId());
  EXPECT_EQ(1020555, step->GetStartPoint());
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == MoveMapStep::kUpdateState && menus->IsReady(); }, 10));
  Frames(5);
  EXPECT_EQ(7, game->GetState());
  // Taken before the quit so that the menus closed earlier, on the way into the visit, are not
  // counted among the 40 in-game ones.
  const size_t closedBefore = flow.destroyed.size();  // the title menus'
  flow.menu[135] = 1;  // quit to the title from the in-game menu
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 30));
  EXPECT_EQ(0, game->GetPlayingWord());
  EXPECT_EQ(1, flow.gaugesFilled);
  EXPECT_EQ(nullptr, game->GetInWorldItem());
  EXPECT_EQ(nullptr, game->GetInGameMenuItem());
  EXPECT_EQ(1, world_.sessionMapEnds);
  EXPECT_EQ(1, world_.camerasDestroyed);
  EXPECT_EQ(1, world_.areasDestroyed);
  EXPECT_EQ(closedBefore + 40u, flow.destroyed.size());  // the in-game menus were closed
  game->RequestFinish();
  EXPECT_TRUE(RunUntil([&] { return manager_->GetLine(3)->GetHead() == nullptr; }, 20));
  SetGameFlowLinks(&links_);
}

TEST(MoveMapLinksDefaults, WarpFlagsAreReadFromTheEventFlagManager) {
  // Without links of its own the step uses the default ones, which ask the event flag manager. The
  // three lookups cover no manager, a manager with no flag set, and flag 8145 set; the first two
  // must give the map id back unchanged.
  SetMoveMapLinks(nullptr);
  EXPECT_EQ(0x0A020000, MoveMapStep::GetWarpStartMapId(0x0A020000));
  ASSERT_NE(nullptr, ZarnEventFlagManImp::Create());
  EXPECT_TRUE(WorldLinks().IsEventFlagManReady());
  EXPECT_EQ(0x0A020000, MoveMapStep::GetWarpStartMapId(0x0A020000));
  WorldLinks().SetEventFlag(8145, true);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(8145));
  EXPECT_EQ(0x0C010000, MoveMapStep::GetWarpStartMapId(0x0A020000));
  ZarnEventFlagManImp::Destroy();
}

TEST(MoveMapStepDebugPage, HangsUnderTheTaskPageWithItsTogglesAndGoesWithTheStep) {
  DbgMenuStaticLabelNode root(u"root");
  // The task manager has to exist before the step is made, because the step hangs its page under
  // the manager's own while being constructed.
  ASSERT_NE(nullptr, TaskManImp::Create(&root));
  DbgMenuStaticLabelNode* taskPage = TaskManImp::GetInstance()->GetDebugNode();
  ASSERT_NE(nullptr, taskPage);
  MoveMapStep* step = new (alignof(MoveMapStep), TLGetDefaultHeap()) MoveMapStep(nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, step->GetDebugNode());
  ASSERT_EQ(1u, taskPage->GetChildCount());
  EXPECT_EQ(step->GetDebugNode(), taskPage->GetChild(0));
  EXPECT_EQ(6u, step->GetDebugNode()->GetChildCount());
  DbgMenuString title;
  step->GetDebugNode()->GetText(title);
  EXPECT_EQ(std::u16string(u"Move Map Step"), std::u16string(title.c_str()));
  // Releasing the last reference destroys the step, which must take its page out of the parent. It
  // is done while the manager still exists, so the parent page can be checked afterwards.
  Task::Release(step);
  EXPECT_EQ(0u, taskPage->GetChildCount());
  TaskManImp::Destroy();
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
