/*
 * Runs the cutscene step and its manager frame by frame against scripted neighbours and checks
 * states, gates, callbacks, fades, sounds and packets. The fixture installs the fakes and builds a
 * task manager before each test; a test then starts the manager, files requests and advances time
 * with Frame or RunUntil. Loads and fades do not finish by themselves: the test completes the
 * pending load and zeroes the remaining time of fade layer 3, and that moves the manager on. Tests
 * of a single step skip the task manager and call Run by hand, so they release the step
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/RemoStep.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Task/WorldSteps/tests/SceneBytes.h"
#include "Source/Task/WorldSteps/tests/WorldStepFakes.h"

namespace worldstepstest {

// One frame at 30 frames per second. The frame counts below rest on it: 15 frames are 0.5 s, 90
// are 3 s and 120 are 4 s.
constexpr float kDt = 1.0f / 30.0f;

// The physics kit's memory on this thread, for scenes with skeletons: made before and gone
// after everything a test makes.
struct KitScope {
  class Memory : public hkMemoryAllocator {
   public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded
    // up: 20 bytes become (20 + 15) / 16 * 16 = 32.
    void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
    void blockFree(void* p, int) override { std::free(p); }
  };
  // The memory system has to exist before the base system, which takes its router.
  KitScope() : router(hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0))) {
    hkBaseSystem::init(router, nullptr, nullptr);
  }
  // Reverse order of the constructor: the base system still uses the router while it shuts down.
  ~KitScope() {
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  // Must stay declared before router: members are built in declaration order, and the initialiser
  // of router hands out this object's address.
  Memory memory;
  hkMemoryRouter* router;
};

class RemoStepsTest : public ::testing::Test {
 protected:
  // Must stay the first member. Members are destroyed in reverse order, so the scene data below is
  // gone before the kit's memory shuts down.
  KitScope kit;
  void SetUp() override {
    TaskManImp::Destroy();
    tasks = TaskManImp::Create();
    // Every line is created up front, so a task can be started on whichever line it asks for.
    for (int i = 0; i < TaskManImp::kLineCount; ++i) tasks->CreateLine(i);
    SetGameFlowLinks(&flow);
    SetWorldStepLinks(&links);
  }
  // The fakes stay installed until the manager and the task manager are gone, so code that runs
  // during their teardown still finds its links. managerItem is null here in tests that start no
  // manager. SynchronisedSkip also calls this by hand between its cases.
  void TearDown() override {
    ReleaseTask(managerItem);
    TaskManImp::Destroy();
    SetWorldStepLinks(nullptr);
    SetGameFlowLinks(nullptr);
  }
  // The raw pointer serves the checks; the reference that keeps the manager alive is managerItem,
  // which TearDown releases.
  RemoManStep* StartManager() {
    manager = new (alignof(RemoManStep), TLGetDefaultHeap()) RemoManStep();
    managerItem = StartTask(manager, 3, 3);
    return manager;
  }
  void Frame() { tasks->Update(kDt); }
  // Asks the condition before each frame and once more after the last, so a condition that already
  // holds runs no frame, and the default limit is 60 frames or 2 s. Conditions may act as well as
  // look: several complete the load or end the fade on each pass.
  bool RunUntil(const std::function<bool()>& done, int frames = 60) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The archive holds a scene of one cut lasting 10 s; it has loaded.
  void UseLongScene() {
    // 300 frames at 30 per second make the 10 s, longer than the 4 s a synchronised skip is
    // watched for.
    sceneBytes = SceneBundle({300});
    sceneData = std::make_unique<RemoScnDat>(sceneBytes.data(), static_cast<tl_uint32>(sceneBytes.size()), u"scn100010");
    // A failed ASSERT leaves only this helper; the calling test would run on without a scene.
    ASSERT_EQ(sceneData->GetCutCount(), 1);
    links.scene = sceneData.get();
  }
  // Plays until the manager's camera is active (the fade-out finishes at once).
  bool PlayUntilCameraActive() {
    // Both actions are repeated on each pass because the load and the fade begin in different
    // frames. CompleteLoad does nothing while no load is pending, so calling it early is harmless.
    return RunUntil([&] {
      links.CompleteLoad();
      flow.layers[3].remaining = 0.0f;
      return RemoManStep::IsRemoCameraActive();
    });
  }
  // Callback for requests whose user1 is the address of a vector. The tests see event 1 at the
  // start of a cutscene and 0 at its end. The vector must outlive the request.
  static void Record(tl_int32 event, std::intptr_t user1, std::intptr_t) {
    reinterpret_cast<std::vector<tl_int32>*>(user1)->push_back(event);
  }
  // A cutscene step driven by hand (no task line), every gate open.
  RemoStep* NewStep(tl_int32 id) {
    // The caller owns the step and ends it with Task::Release.
    RemoStep* step = new (alignof(RemoStep), TLGetDefaultHeap()) RemoStep();
    step->SetRemoId(id);
    return step;
  }

  FakeFlow flow;
  FakeLinks links;
  TaskManImp* tasks = nullptr;
  RemoManStep* manager = nullptr;
  TaskItem* managerItem = nullptr;
  // Declared before sceneData so that, at destruction, the bytes the scene was built from outlive
  // it.
  std::string sceneBytes;
  std::unique_ptr<RemoScnDat> sceneData;
};

// ---- the cutscene step ----

TEST_F(RemoStepsTest, CutsceneLoadsItsArchiveInItsBlockAndPlaysItsCue) {
  // The top byte of a map id is the area and the next one the block: 0x0A010000 is area 10 block
  // 1, 0x0B000000 is area 11. The wanted id stands at index 2 and again at 3, so the result also
  // shows that the first match wins.
  links.blocks = {0x0A010000u, 0x0B000000u, 0x0A000000u, 0x0A000000u};
  StartManager();
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  RemoStep* step = manager->GetSlotStep(0);
  ASSERT_NE(step, nullptr);
  // Checked before any frame has run: the block and the character handle are settled by the
  // request itself.
  EXPECT_EQ(step->GetBlockIndex(), 2) << "the first block of area 10, block 0";
  EXPECT_EQ(step->GetChrHandle(), links.playerHandle) << "handle -1 stands for the local player";
  Frame();
  ASSERT_EQ(links.paths.size(), 1u);
  EXPECT_EQ(links.paths[0], u"remo:/scn100010.remobnd");
  links.CompleteLoad();
  flow.layers[3].remaining = 0.0f;  // the fade-out has finished
  // The cue can only follow once the load is complete and the fade over, hence the two manual
  // steps before this wait.
  ASSERT_TRUE(RunUntil([&] { return !links.cues.empty(); }));
  EXPECT_EQ(links.banksLoaded, std::vector<tl_int32>{100010});
  ASSERT_EQ(links.cues.size(), 1u);
  // The name is the letter p, the cutscene id 100010 and then 001.
  EXPECT_STREQ(TLVC::FormatSoundIdName(links.cues[0], 4).GetName(), "p100010001");
}

// The load is left pending on purpose, so the step has to give up an archive that has not arrived.
TEST_F(RemoStepsTest, AbortWhileLoadingFinishesThatFrameAndReleasesTheArchive) {
  RemoStep* step = NewStep(100010);
  EXPECT_TRUE(step->Run(kDt));
  EXPECT_EQ(step->GetState(), 1);
  EXPECT_FALSE(step->GetLoadLink().IsFree());
  step->SetAbort();
  EXPECT_FALSE(step->Run(kDt)) << "the step finishes in the frame of the abort";
  Task::Release(step);
  EXPECT_EQ(links.released, std::vector<FileCap*>{links.Capsule()});
  // Had the link stayed registered, a later CompleteLoad would write through a pointer to the
  // released step's link.
  EXPECT_EQ(links.pendingLink, nullptr) << "the load-wait link is detached";
}

TEST_F(RemoStepsTest, SubtitleAlphaAndResetAfterEveryHandOver) {
  RemoStep* step = NewStep(100010);
  // With the advance gate closed the step stays in state 9, where each Run hands the subtitle over
  // once. With it open, the empty scene would finish at once.
  step->SetGate(RemoStep::kGateAdvance, false);
  step->Run(kDt);
  links.CompleteLoad();
  for (int i = 0; i < 10 && step->GetState() != 9; ++i) step->Run(kDt);
  ASSERT_EQ(step->GetState(), 9);
  struct Case {
    tl_int32 id;
    float opacity;
    tl_int32 wantId, wantValue;
  };
  // The alpha is the opacity clamped to 1, times 255 and rounded: 0.5 gives 127.5 and so 128,
  // while 1.7 gives 255. Opacity 0 and id -1 both give the pair for no subtitle, -1 and 0xFFFF.
  const Case cases[] = {
      {5000, 1.0f, 5000, 255}, {5000, 0.5f, 5000, 128}, {5000, 1.7f, 5000, 255},
      {5000, 0.0f, -1, 0xFFFF}, {-1, 1.0f, -1, 0xFFFF},
  };
  for (const Case& c : cases) {
    step->GetPlayIns()->SetOverlay(c.id, c.opacity);
    // Cleared before each Run so that the size check proves exactly one hand-over per frame.
    links.idPairs.clear();
    step->Run(kDt);
    ASSERT_EQ(links.idPairs.size(), 1u);
    EXPECT_EQ(links.idPairs[0].first, c.wantId) << c.opacity;
    EXPECT_EQ(links.idPairs[0].second, c.wantValue) << c.opacity;
    // The overlay is wiped after each hand-over, so a subtitle that the scene does not set again
    // disappears in the next frame.
    EXPECT_EQ(step->GetPlayIns()->GetOverlayId(), -1);
    EXPECT_EQ(step->GetPlayIns()->GetOverlayWeight(), 0.0f);
  }
  Task::Release(step);
}

TEST_F(RemoStepsTest, FinishedSceneAbortsAndEndsInTheNextFrame) {
  RemoStep* step = NewStep(100010);
  step->Run(kDt);
  links.CompleteLoad();
  // The loop stops as soon as the end state is entered and before it runs, which lets the checks
  // below tell the two frames apart. The bound of 10 keeps a stuck step from hanging the test.
  for (int i = 0; i < 10 && step->GetState() != RemoStep::kStateEnd; ++i) EXPECT_TRUE(step->Run(kDt));
  ASSERT_EQ(step->GetState(), RemoStep::kStateEnd) << "a scene without cuts finishes at its first advance";
  EXPECT_TRUE(step->IsAborted());
  EXPECT_EQ(links.cuesStopped, 0) << "state 10 runs in the next frame";
  EXPECT_FALSE(step->Run(kDt));
  EXPECT_EQ(links.cuesStopped, 1);
  EXPECT_EQ(links.banksReleased, std::vector<tl_int32>{100010});
  ASSERT_FALSE(links.idPairs.empty());
  // The last pair sent is the empty one, so no subtitle stays on screen after the scene.
  EXPECT_EQ(links.idPairs.back(), std::make_pair(-1, 0xFFFF));
  Task::Release(step);
}

TEST_F(RemoStepsTest, RequestWithoutSceneDataFinishesWhenTheAdvanceGateOpens) {
  RemoStep* step = NewStep(100010);
  // Setting the state directly skips the load states; the step then has only the advance gate to
  // wait for.
  step->SetState(RemoStep::kStateNoScene);
  step->SetGate(RemoStep::kGateAdvance, false);
  EXPECT_TRUE(step->Run(kDt));
  EXPECT_TRUE(step->Run(kDt));
  step->SetGate(RemoStep::kGateAdvance, true);
  EXPECT_FALSE(step->Run(kDt));
  EXPECT_TRUE(links.paths.empty()) << "nothing is loaded";
  Task::Release(step);
}

// ---- the manager ----

TEST_F(RemoStepsTest, RequestInAnIdleManagerFadesOutAndWaitsInOneFrame) {
  StartManager();
  // The first frame brings the manager to its idle state 1. The request comes after it, so the
  // single frame below has to carry the manager from 1 to 3.
  Frame();
  ASSERT_EQ(manager->GetState(), 1);
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  // Drops what start-up recorded, so the exact comparison below covers the request alone.
  flow.fades.clear();
  Frame();
  EXPECT_EQ(manager->GetState(), 3);
  // The layer is first made transparent and then faded to opaque, so the fade starts from a known
  // alpha. The fake leaves the fade time standing, which holds the manager in state 3.
  EXPECT_EQ(flow.fades, (std::vector<std::string>{"set 3 a0", "fade 3 a255"}));
  RemoStep* step = manager->GetSlotStep(0);
  EXPECT_TRUE(step->IsGateOpen(RemoStep::kGateLoad));
  // Only loading may go ahead during the fade-out. Placing and advancing wait until the screen is
  // black.
  EXPECT_FALSE(step->IsGateOpen(RemoStep::kGatePlace));
  EXPECT_FALSE(step->IsGateOpen(RemoStep::kGateAdvance));
  EXPECT_TRUE(RemoManStep::IsInRemo());
}

// Setting the layer leaves no fade time to wait for, so state 3 passes straight on to 4 in the
// same frame. The start callback comes in that frame too, although the archive is still loading.
TEST_F(RemoStepsTest, NoFadeOutIsBlackAtOnceAndRunsStatesThreeAndFour) {
  StartManager();
  Frame();
  std::vector<tl_int32> events;
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, RemoManStep::kFlagNoFadeOut, &Record,
                                       reinterpret_cast<std::intptr_t>(&events), 0, -1));
  flow.fades.clear();
  Frame();
  EXPECT_EQ(manager->GetState(), 4);
  ASSERT_FALSE(flow.fades.empty());
  EXPECT_EQ(flow.fades[0], "set 3 a255");
  EXPECT_EQ(events, std::vector<tl_int32>{1});
  EXPECT_TRUE(manager->GetSlotStep(0)->IsGateOpen(RemoStep::kGatePlace));
  EXPECT_TRUE(manager->GetSlotStep(0)->IsGateOpen(RemoStep::kGateAdvance));
}

// The manager has four slots. The refused fifth request stops the talks as well, hence 5 stops for
// 4 accepted requests.
TEST_F(RemoStepsTest, FourQueuedFifthRefusedAndEveryRequestStopsTalks) {
  StartManager();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(RemoManStep::RequestRemo(100010 + i, 0, nullptr, 0, 0, -1));
  EXPECT_FALSE(RemoManStep::RequestRemo(100020, 0, nullptr, 0, 0, -1));
  EXPECT_EQ(links.talkStops, 5);
  EXPECT_TRUE(manager->GetSlotStep(0)->IsGateOpen(RemoStep::kGateLoad));
  // Only the head of the queue may load; the others keep their load gate shut until they move up.
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(manager->GetSlotStep(i)->IsGateOpen(RemoStep::kGateLoad)) << i;
}

TEST_F(RemoStepsTest, QueuedCutscenesFollowEachOtherWithoutAFadeBetween) {
  // A cut of 3 frames lets both cutscenes fit into the 60 frames of the wait below.
  sceneBytes = SceneBundle({3});
  sceneData = std::make_unique<RemoScnDat>(sceneBytes.data(), static_cast<tl_uint32>(sceneBytes.size()), u"scn100010");
  links.scene = sceneData.get();
  StartManager();
  std::vector<tl_int32> events;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(RemoManStep::RequestRemo(100010 + i, 0, &Record, reinterpret_cast<std::intptr_t>(&events), 0, -1));
  }
  ASSERT_TRUE(RunUntil([&] {
    links.CompleteLoad();
    flow.layers[3].remaining = 0.0f;
    // Four events are a start and an end for each of the two requests.
    return events.size() == 4;
  }));
  EXPECT_EQ(links.paths.size(), 2u) << "the second archive loads once its request reaches the head";
  EXPECT_EQ(events, (std::vector<tl_int32>{1, 0, 1, 0}));
  EXPECT_EQ(std::count(flow.fades.begin(), flow.fades.end(), "fade 3 a255"), 1) << "one fade-out for both";
}

// Without a scene the request still runs through start and end, so callers that wait for the
// callbacks need no special case.
TEST_F(RemoStepsTest, NoSceneRequestCallsBackStartThenEndAndFadesIn) {
  StartManager();
  std::vector<tl_int32> events;
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, RemoManStep::kFlagNoScene | RemoManStep::kFlagNoFadeOut, &Record,
                                       reinterpret_cast<std::intptr_t>(&events), 0, -1));
  // Waiting for state 1 as well as both events makes sure that the fade-in has been asked for
  // before the checks.
  ASSERT_TRUE(RunUntil([&] { return manager->GetState() == 1 && events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<tl_int32>{1, 0}));
  EXPECT_TRUE(links.paths.empty());
  EXPECT_GE(links.playerSteps, 1);
  EXPECT_EQ(flow.fades.back(), "fade 3 a0") << "back to play fades in";
  EXPECT_FALSE(RemoManStep::IsInRemo());
  EXPECT_EQ(manager->GetSlot(0).item, nullptr);
}

// The skip is refused with an empty queue, before the camera is active and for a foreign id. An id
// of -1 means whichever cutscene is playing.
TEST_F(RemoStepsTest, SkipEndsOnlyThePlayingCutsceneWithAnActiveCamera) {
  UseLongScene();
  StartManager();
  EXPECT_FALSE(RemoManStep::SkipRemo(-1)) << "nothing queued";
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  Frame();
  EXPECT_FALSE(RemoManStep::SkipRemo(-1)) << "the camera is not active yet";
  ASSERT_TRUE(PlayUntilCameraActive());
  EXPECT_GE(links.cameraHandOvers, 1);
  RemoStep* step = manager->GetSlotStep(0);
  EXPECT_FALSE(RemoManStep::SkipRemo(100011)) << "another cutscene's id";
  EXPECT_FALSE(step->IsAborted());
  EXPECT_TRUE(RemoManStep::SkipRemo(-1));
  EXPECT_TRUE(step->IsAborted());
  // The skip only marks the step as aborted. Stopping the cue, releasing the bank and emptying the
  // slot take further frames.
  ASSERT_TRUE(RunUntil([&] { return manager->GetSlot(0).item == nullptr; }));
  EXPECT_GE(links.cuesStopped, 1);
  EXPECT_EQ(links.banksReleased, std::vector<tl_int32>{100010});
}

// The world of a scene whose part "h0001B0_0003" is a collision part of block 10-00 (slot 2).
struct HitWorld : RemoWorldService {
  // Only the address matters: FindLayoutPart hands it out as the part's instance, and
  // GetHitLocation recognises nothing else.
  int hit = 0;
  bool GetBlock(tl_int32 slot, tl_int32* area, tl_uint32* mapId, Mtx44* world) const override {
    // Slot 2 is the index of 0x0A000000 in the block list the test sets up; the two have to change
    // together.
    if (slot != 2) return false;
    *area = 0;
    *mapId = 0x0A000000u;
    // The identity matrix leaves positions in the block as they are in the world.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) world->m[r][c] = r == c ? 1.0f : 0.0f;
    return true;
  }
  bool GetPlayer(tl_int32, tl_uint8*, tl_int32*) const override { return false; }
  bool IsReady() const override { return true; }
  bool FindLayoutPart(tl_int32 areaNo, tl_int32 blockNo, const char* name, RemoLayoutPart* out) const override {
    if (areaNo != 10 || blockNo != 0 || std::string(name) != "h0001B0_0003") return false;
    out->kind = 5;
    // This method is const, so the cast is needed to hand the address out as a mutable instance.
    out->instance = const_cast<int*>(&hit);
    return true;
  }
  bool GetHitLocation(const void* h, tl_int32* areaNo, tl_int32* mapId) const override {
    if (h != &hit) return false;
    *areaNo = 10;
    *mapId = 0x0A000000;
    return true;
  }
};

TEST_F(RemoStepsTest, CutLocationGivesTheInWorldStepItsAreaAndMapId) {
  // The bone name must be the very name that HitWorld::FindLayoutPart answers to, as it links the
  // cut to the collision part.
  sceneBytes = SceneBundle({300}, "h0001B0_0003");
  sceneData = std::make_unique<RemoScnDat>(sceneBytes.data(), static_cast<tl_uint32>(sceneBytes.size()), u"scn100010");
  links.scene = sceneData.get();
  HitWorld world;
  // Set before the request, because the services are handed out by value and a copy taken earlier
  // would lack the world.
  links.services.world = &world;
  links.blocks = {0x0A010000u, 0x0B000000u, 0x0A000000u};
  MoveMapLinks gate;
  tl_int32 area = -1, mapId = -1;
  EXPECT_FALSE(gate.GetRemoCutLocation(&area, &mapId)) << "no manager";
  StartManager();
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  EXPECT_FALSE(gate.GetRemoCutLocation(&area, &mapId)) << "nothing published before the cutscene plays";
  ASSERT_TRUE(PlayUntilCameraActive());
  // The location may come some frames after the camera, so it gets a wait of its own.
  ASSERT_TRUE(RunUntil([&] { return RemoManStep::GetRemoCutLocation() != nullptr; }));
  EXPECT_EQ(RemoManStep::GetRemoCutLocation(), &world.hit);
  ASSERT_TRUE(gate.GetRemoCutLocation(&area, &mapId));
  EXPECT_EQ(area, 10);
  EXPECT_EQ(mapId, 0x0A000000);
  // The location is still published, but the gate asks the links for the world at each call and
  // now gets none.
  links.services.world = nullptr;
  EXPECT_FALSE(gate.GetRemoCutLocation(&area, &mapId)) << "a world that cannot answer gives none";
}

TEST_F(RemoStepsTest, RefusedWarpRequestLeavesTheWarpListAsItWas) {
  StartManager();
  const Vec4 zero = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // The address of links merely stands for a hit; the fake records the pointer and does not look
    // behind it.
    ASSERT_TRUE(RemoManStep::RequestRemoWithWarp(&links, zero, zero, 100010 + i, 0, nullptr, 0, 0, -1));
  }
  EXPECT_EQ(manager->GetWarpCount(), 4);
  EXPECT_FALSE(RemoManStep::RequestRemoWithWarp(&links, zero, zero, 100020, 0, nullptr, 0, 0, -1));
  // The record of the refused request must not stay: no cutscene would ever come to its end and
  // remove it.
  EXPECT_EQ(manager->GetWarpCount(), 4);
}

TEST_F(RemoStepsTest, RequestWhoseStepCannotBeQueuedIsRefusedAndChangesNothing) {
  StartManager();
  // managerItem still holds the manager, so its slots and warp list can be read after the task
  // manager is gone.
  TaskManImp::Destroy();  // no task manager takes the step
  tasks = nullptr;
  const Vec4 zero = {0, 0, 0, 0};
  EXPECT_FALSE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  EXPECT_FALSE(RemoManStep::RequestRemoWithWarp(&links, zero, zero, 100010, 0, nullptr, 0, 0, -1));
  EXPECT_EQ(manager->GetWarpCount(), 0);
  for (int i = 0; i < RemoManStep::kSlotCount; ++i) EXPECT_EQ(manager->GetSlot(i).item, nullptr) << i;
}

// The step and the warp record come from the heap the program handed down: one that
// gives nothing refuses both requests and changes nothing.
TEST_F(RemoStepsTest, AnInGameHeapThatGivesNothingRefusesTheRequests) {
  // Counts the attempts and fails each of them, so the test can tell a refused allocation from one
  // that was not tried.
  struct EmptyHeap : CountingHeap {
    void* AllocateAligned(tl_size, tl_size) override {
      ++allocations;
      return nullptr;
    }
  } heap;
  StartManager();
  // Installed after the manager is built, so the count covers the two requests alone.
  SetStepInGameHeap(&heap);
  const Vec4 zero = {0, 0, 0, 0};
  EXPECT_FALSE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  EXPECT_FALSE(RemoManStep::RequestRemoWithWarp(&links, zero, zero, 100010, 0, nullptr, 0, 0, -1));
  // Must come before the end of the test: the heap is a local object, and the program would keep a
  // pointer to it.
  SetStepInGameHeap(nullptr);
  // One attempt per request: the warp request gives up at its first failed allocation too.
  EXPECT_EQ(2, heap.allocations);
  EXPECT_EQ(manager->GetWarpCount(), 0);
  for (int i = 0; i < RemoManStep::kSlotCount; ++i) EXPECT_EQ(manager->GetSlot(i).item, nullptr) << i;
}

TEST_F(RemoStepsTest, WarpRecordMovesThePlayerAtStartAndGoesAtTheEnd) {
  StartManager();
  const Vec4 zero = {0, 0, 0, 0};
  std::vector<tl_int32> events;
  ASSERT_TRUE(RemoManStep::RequestRemoWithWarp(&links, zero, zero, 100010,
                                               RemoManStep::kFlagNoScene | RemoManStep::kFlagNoFadeOut, &Record,
                                               reinterpret_cast<std::intptr_t>(&events), 0, -1));
  ASSERT_TRUE(RunUntil([&] { return events.size() == 2; }));
  // Exactly one entry: the player is moved once, at the start, and not again at the end.
  EXPECT_EQ(links.warps, std::vector<const void*>{&links});
  EXPECT_EQ(events, (std::vector<tl_int32>{1, 0}));
  EXPECT_EQ(manager->GetWarpCount(), 0);
}

TEST_F(RemoStepsTest, StopWhileLoadingAbortsWithoutCallbacksAndClears) {
  StartManager();
  std::vector<tl_int32> events;
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, &Record, reinterpret_cast<std::intptr_t>(&events), 0, -1));
  Frame();
  manager->SetStop();
  // The load is not completed here, so the stop must not wait for it.
  ASSERT_TRUE(RunUntil([&] { return managerItem->IsFinished(); }));
  // The stop comes during the fade-out, before the start callback, and a cutscene that reported no
  // start reports no end either.
  EXPECT_TRUE(events.empty());
  // The layer is cleared at once instead of faded, so a stopped manager leaves no black screen.
  EXPECT_EQ(flow.fades.back(), "set 3 a0");
  EXPECT_EQ(links.released.size(), 1u) << "the aborted step released its archive";
}

// Synchronised skip with two scripted players: this one and member 0, the other one.
TEST_F(RemoStepsTest, SynchronisedSkip) {
  struct Case {
    const char* name;
    bool askSkip;         // this player asks to skip once the camera is active
    bool otherAnnounces;  // the other player's announcements arrive every 0.5 s
    tl_int32 mode;        // the session mode (the session sends kind 55 only in mode 4)
    bool wantEnd;         // the cutscene ends within 4 s
    bool wantAnnouncements;
  };
  const Case cases[] = {
      {"both ask: ends 3 s after the own request", true, false, 4, true, false},
      {"asks while the other watches: plays on", true, true, 4, false, false},
      {"nobody asks: announces", false, false, 4, false, true},
      {"outside mode 4 nothing is announced, the own request still ends it", true, false, 3, true, false},
      {"outside mode 4 without a request nothing is announced", false, false, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp for the first case, so each pass closes the previous
    // set-up before it opens its own. The last one is closed by the framework.
    TearDown();
    // The fakes are replaced while they are not installed; SetUp then registers the same addresses
    // again.
    links = FakeLinks();
    flow = FakeFlow();
    SetUp();
    UseLongScene();
    // The fake sends nothing without an active session and at least one member, so both are set
    // even for the cases that expect silence.
    links.active = true;
    links.host = true;
    links.memberCount = 1;
    links.sessionMode = c.mode;
    StartManager();
    ASSERT_TRUE(RemoManStep::RequestRemo(100010, RemoManStep::kFlagSyncSkip, nullptr, 0, 0, -1));
    RemoStep* step = manager->GetSlotStep(0);
    ASSERT_TRUE(PlayUntilCameraActive());
    // Packets sent before the camera became active would spoil the count of one per half second.
    links.sent.clear();
    if (c.askSkip) {
      EXPECT_FALSE(RemoManStep::SkipRemo(-1)) << "a synchronised skip only marks the step";
      EXPECT_TRUE(step->IsSkipRequested());
      EXPECT_FALSE(step->IsAborted());
    }
    int endFrame = -1;
    for (int frame = 0; frame < 120 && endFrame < 0; ++frame) {  // 4 s
      // Each announcement that the other player is watching sets the hold time back, and at 0.5 s
      // apart it stays far below the 3 s needed to end.
      if (c.otherAnnounces && frame % 15 == 0) links.Queue(0, 55, {100010});
      Frame();
      if (step->IsAborted()) endFrame = frame;
    }
    EXPECT_EQ(endFrame >= 0, c.wantEnd);
    if (c.wantEnd) {
      // 90 frames of 1/30 s add up to 3 s. One frame of tolerance covers the rounding of the
      // summed time and the strict comparison.
      EXPECT_NEAR(endFrame, 90, 1) << "more than 3 s after the own request";
    }
    size_t announcements = 0;
    for (const SentPacket& p : links.sent) {
      if (p.kind != 55) continue;
      ++announcements;
      // The payload is the cutscene id as four bytes, lowest first: 100010 is 0x000186AA.
      EXPECT_EQ(p.bytes, (std::vector<tl_uint8>{0xAA, 0x86, 0x01, 0x00}));
    }
    if (c.wantAnnouncements) {
      // 4 s divided by 0.5 s gives 8; the first or the last one may fall just outside the window.
      EXPECT_NEAR(static_cast<double>(announcements), 8.0, 1.0) << "one every 0.5 s";
    } else {
      EXPECT_EQ(announcements, 0u);
    }
  }
}

TEST_F(RemoStepsTest, DamagedWatchingPacketsAreDroppedAndTheQueueMovesOn) {
  links.active = true;
  links.host = true;
  links.memberCount = 1;
  StartManager();
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, RemoManStep::kFlagSyncSkip, nullptr, 0, 0, -1));
  RemoStep* step = manager->GetSlotStep(0);
  // Marked directly because SkipRemo refuses while the camera is not active, and here the archive
  // is still loading.
  step->SetSkipRequested();
  Frame();
  Frame();
  // The hold time must have grown first, or the zero at the end would prove nothing.
  ASSERT_GT(step->GetSkipHoldTime(), 0.0f);
  // The fake reports the full size of 4000 even though it copies no more than the buffer holds, so
  // the length check can see the excess.
  links.queues[{0, 55}].push_back(std::vector<tl_uint8>(4000, 0));  // far too long
  links.queues[{0, 55}].push_back({0x9A, 0x86});                     // too short
  links.Queue(0, 55, {100010});
  Frame();
  // One frame drains all three packets; a reader that stopped at the first bad one would leave two
  // behind.
  EXPECT_EQ(links.Queued(0, 55), 0u);
  EXPECT_EQ(step->GetSkipHoldTime(), 0.0f) << "the good packet behind the damaged ones still counts";
}

TEST_F(RemoStepsTest, PrefetchSkipReachesTheManager) {
  StartManager();
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  // The manager registers its skip with the prefetch step while it exists.
  ReleaseTask(managerItem);
  TaskManImp::Destroy();
  tasks = TaskManImp::Create();
  EXPECT_EQ(RemoManStep::GetInstance(), nullptr);
  // With the instance gone the skip has to answer false without touching a manager.
  EXPECT_FALSE(RemoManStep::SkipRemo(-1));
}


// ---- the event system's requests

namespace {
// Global because the listener is a plain function without user data; the test clears it before
// use.
std::vector<std::vector<tl_int32>> g_eventMessages;
void NoteEventMessage(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32) {
  g_eventMessages.push_back({kind, p1, p2, p3});
}
}  // namespace

// The event scripts' and event files' cutscenes reach the manager with the event system's
// end hook and their values; once each has ended the hook fires kind 12 with the request's
// event id and parameter 100 ("cutscene ended"), never at the start. The placed form
// moves the player on its hit at the start.
TEST_F(RemoStepsTest, EventRequestsCarryTheEndHookThatFiresCutsceneEnded) {
  CreateEventMan();
  ZarnEventProxy proxy(TLGetDefaultHeap());
  // The event manager only borrows this local proxy, so the pointer is taken back before the proxy
  // goes out of scope.
  ZarnEventMan::GetInstance()->proxy = &proxy;
  g_eventMessages.clear();
  ZarnEventProxy::SetFiredMessageListener(&NoteEventMessage);
  StartManager();
  const Vec4 at = {3, 0, -3, 1}, turn = {0, 1.5f, 0, 0};
  // The event id 11000310 travels as user1 of the request, which is how the end hook knows what to
  // report.
  ASSERT_TRUE(EventWorldLinks::Get().RequestRemo(100010, RemoManStep::kFlagNoScene | RemoManStep::kFlagNoFadeOut,
                                                 11000310, 7, -1));
  ASSERT_TRUE(EventWorldLinks::Get().RequestRemoAt(100011, RemoManStep::kFlagNoScene, -1, -1, -1, &links, at, turn));
  EXPECT_EQ(&CutsceneEnded, manager->GetSlot(0).callback);
  EXPECT_EQ(11000310, manager->GetSlot(0).user1);
  EXPECT_EQ(1, manager->GetWarpCount());
  // Both start and end; only the ends fire (a start would add a message).
  ASSERT_TRUE(RunUntil([&] {
    // The second request does not carry the no-fade flag, so a fade that it starts has to be ended
    // by hand.
    flow.layers[3].remaining = 0.0f;
    return g_eventMessages.size() == 2 && manager->GetState() == 1;
  }));
  // In queue order: the first message carries the event id, the second the -1 that its request was
  // given.
  EXPECT_EQ((std::vector<std::vector<tl_int32>>{{12, 11000310, 100, 0}, {12, -1, 100, 0}}), g_eventMessages);
  EXPECT_EQ(links.warps, std::vector<const void*>{&links});
  EXPECT_EQ(0, manager->GetWarpCount());
  // Undone before the event manager is destroyed, so that it does not meet the local proxy on its
  // way out.
  ZarnEventProxy::SetFiredMessageListener(nullptr);
  ZarnEventMan::GetInstance()->proxy = nullptr;
  DestroyEventMan();
}

}  // namespace worldstepstest
