#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"

namespace hg_system_test {

using namespace TLHG;

// Records the present calls of the frames; the current frame advances with each
// vertical-sync wait. WaitVSync can be held shut to keep a frame running.
class RecordingPort : public HGPresentPort {
 public:
  explicit RecordingPort(TLGR::TLDrawDevice** device) : device_(device) {}
  tl_int32 Present(tl_uint32 mode, TLGR::TLTexture2D* texture, const HGPresentParameters* p) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string entry = "Present " + std::to_string(mode) + (texture ? " texture" : " default");
    if (p) {
      entry += " {" + std::to_string(p->left) + "," + std::to_string(p->top) + "," + std::to_string(p->right) + "," +
               std::to_string(p->bottom) + "," + (p->window ? "window" : "null") + "," +
               std::to_string(p->slowFrameTolerance) + "," + std::to_string(p->twoFrameTolerance) + "," +
               std::to_string(p->reserved) + "}";
    }
    calls_.push_back(entry);
    return 7;
  }
  void WaitVSync() override {
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    calls_.push_back("WaitVSync state81=" +
                     std::to_string(*device_ ? (*device_)->GetRenderStateCached(TLGR::kTLRenderStatePresentInterval) : 99));
    ++frame_;
  }
  void PresentNow() override { Log("PresentNow"); }
  tl_uint32 GetCurrentFrame() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return frame_;
  }
  tl_uint32 GetPresentCount() override { return 3; }
  void SetPresentIntervalCacheOnly(tl_uint32 value) override {
    if (*device_) (*device_)->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, value);
  }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    entered_ = false;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Polls for up to ten seconds.
  bool WaitEntered() {
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (entered_) return true;
      }
      TLSleepMicroseconds(2000);
    }
    return false;
  }

 private:
  void Log(const std::string& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(s);
  }
  TLGR::TLDrawDevice** device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  tl_uint32 frame_ = 100;
  bool open_ = true;
  bool entered_ = false;
};

// Frame-pacing hooks with set answers.
struct Pacing {
  tl_uint32 filtered = ~0u;  // ~0: keep the plan
  bool executePlan = true;
  tl_uint32 mode = 0;
  bool waitVSync = true;
  tl_int32 targetAhead = 0;
  bool present = true;
  bool giveParameters = false;
  HGPresentParameters parameters = {};
  std::vector<std::string> calls;
  std::vector<HGFrameEndStats> ends;
};

class PacingEntity : public HGCommandDispatcherCustomEntity {
 public:
  PacingEntity(HGSystem* system, tl_uint32 handle, Pacing* pacing)
      : HGCommandDispatcherCustomEntity(system, handle), p_(pacing) {}
  void OnCommandsExecuted(const HGCommandStats& s) override {
    p_->calls.push_back("executed " + std::to_string(s.creates) + " " + std::to_string(s.commands));
  }
  tl_uint32 FilterDrawPlan(tl_uint32 plan) override { return p_->filtered == ~0u ? plan : p_->filtered; }
  bool ShouldExecuteDrawPlan() override { return p_->executePlan; }
  tl_uint32 GetPresentMode() override { return p_->mode; }
  bool UseWaitVSync() override { return p_->waitVSync; }
  tl_uint32 GetTargetFrame(tl_uint32 current) override { return current + p_->targetAhead; }
  bool ShouldPresent() override { return p_->present; }
  bool GetPresentParameters(HGPresentParameters* out) override {
    if (p_->giveParameters) *out = p_->parameters;
    return p_->giveParameters;
  }
  void OnFrameEnd(const HGFrameEndStats& s) override {
    p_->calls.push_back("end " + std::to_string(s.currentFrame) + " " + std::to_string(s.presentResult));
    p_->ends.push_back(s);
  }

 private:
  Pacing* p_;
};

class PacingSeed : public HGEntitySeed {
 public:
  explicit PacingSeed(Pacing* pacing) : p_(pacing) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<PacingEntity>(system, handle, p_);
  }

 private:
  Pacing* p_;
};

std::atomic<int> g_planRuns{0};
tl_uint32 CountingPlanRun(HGSystem*, TLGR::TLDrawDevice*, tl_uint32 plan, HGScratchArena* arena) {
  if (arena->cursor == arena->base && arena->end == arena->base + arena->size) g_planRuns += static_cast<int>(plan);
  return 0;
}

// A system record whose dispatcher has no thread: every request runs inline.
class InlineDispatcherFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    config_.heap = &heap_;
    config_.entityCapacity = 32;
    config_.commandBufferSize = 0x2000;
    ASSERT_TRUE(system_.CreateCore(config_));
    dispatcher_ = new HGCommandDispatcher(&system_, system_.GetReader(), nullptr);
    system_.SetDispatcher(dispatcher_);
    dispatcher_->RequestThreadStart(&config_, &factory_, &device_);
    ASSERT_NE(nullptr, device_);
    system_.SetDevice(factory_, device_);
    system_.SetPresentPort(&port_);
    system_.SetDrawPlanRunner(&CountingPlanRun);
    g_planRuns = 0;
  }
  void TearDown() override {
    if (system_.GetCustomEntity()) system_.GetCustomEntity()->Release();
    dispatcher_->RequestThreadEnd();
    delete dispatcher_;
    system_.DestroyCore();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
    EXPECT_EQ(0u, heap_.CountBlocksInUse());
  }
  void InstallPacing() {
    const tl_uint32 h = system_.GetEntityManager()->AllocHandle();
    system_.GetWriter()->CreateSeed<PacingSeed>(h, &pacing_);
    system_.Submit(0);
    ASSERT_NE(nullptr, system_.GetCustomEntity());
    pacing_.calls.clear();
    port_.Clear();
  }

  CountingHeap heap_;
  HGSystemConfig config_;
  HGSystem system_;
  HGCommandDispatcher* dispatcher_ = nullptr;
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  RecordingPort port_{&device_};
  Pacing pacing_;
};

TEST_F(InlineDispatcherFixture, SubmitWithPlanZeroExecutesTheStreamAndPresentsNothing) {
  const tl_uint32 h = system_.GetEntityManager()->AllocHandle();
  system_.GetWriter()->CreateSeed<HGEntitySeed>(h);
  HGCommandWriter::AddRefEntity(system_.GetWriter(), h);
  system_.Submit(0);
  HGEntity* e = system_.GetEntityManager()->FindLiveEntity(h);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(2, e->GetReferenceCount());
  EXPECT_TRUE(port_.Calls().empty());
  EXPECT_EQ(0, g_planRuns);
  // Header bytes, counted to the next free word: create and add-reference packets
  // (3 words), the end packet (2) and the free word. Payload: the alignment word, 4 bytes
  // of padding and the 8-byte seed.
  EXPECT_EQ(24u, system_.GetStreamHeaderBytes());
  EXPECT_EQ(16u, system_.GetStreamPayloadBytes());
  HGCommandWriter::ReleaseEntity(system_.GetWriter(), h);
  HGCommandWriter::ReleaseEntity(system_.GetWriter(), h);
  system_.Submit(0);
  EXPECT_EQ(nullptr, system_.GetEntityManager()->FindLiveEntity(h));
}

TEST_F(InlineDispatcherFixture, WithoutHooksAFrameRunsItsPlanWaitsOneVSyncAndPresents) {
  system_.Submit(3);
  EXPECT_EQ(3, g_planRuns);
  EXPECT_EQ((std::vector<std::string>{"WaitVSync state81=" + std::to_string(device_->GetRenderStateCached(81)),
                                      "PresentNow"}),
            port_.Calls());
}

TEST_F(InlineDispatcherFixture, AFilterGivingZeroSuppressesPlanAndPresent) {
  InstallPacing();
  pacing_.filtered = 0;
  system_.Submit(5);
  EXPECT_EQ(0, g_planRuns);
  EXPECT_TRUE(port_.Calls().empty());
  EXPECT_EQ((std::vector<std::string>{"executed 0 0", "end 100 0"}), pacing_.calls);
}

TEST_F(InlineDispatcherFixture, NoPlanRunStillPresents) {
  InstallPacing();
  pacing_.executePlan = false;
  system_.Submit(5);
  EXPECT_EQ(0, g_planRuns);
  EXPECT_EQ(2u, port_.Calls().size());
  EXPECT_EQ("PresentNow", port_.Calls().back());
}

TEST_F(InlineDispatcherFixture, AModePresentHandsTheResultToTheFrameEnd) {
  InstallPacing();
  pacing_.mode = 1;
  system_.Submit(5);
  EXPECT_EQ((std::vector<std::string>{"Present 1 default"}), port_.Calls());
  EXPECT_EQ("end 100 7", pacing_.calls.back());
  EXPECT_EQ(1u, dispatcher_->GetLastPresentMode());
}

TEST_F(InlineDispatcherFixture, AModePresentShowsThePlansSwapTexture) {
  InstallPacing();
  pacing_.mode = 1;
  system_.SetDrawPlanRunner(nullptr);  // the plan run itself
  HGCommandWriter* w = system_.GetWriter();
  const tl_uint32 texture = system_.GetEntityManager()->AllocHandle();
  w->CreateSeed<HGTextureEntitySeed_TLTexture2D>(texture, factory_->CreateTexture2D(device_));
  const tl_uint32 plan = system_.GetEntityManager()->AllocHandle();
  w->CreateSeed<HGDrawPlanEntitySeed>(plan);
  w->BeginPacket(kHGCmdAppendDrawPlan, plan);
  w->PutU32(kHGDrawPlanAdd | kHGDrawPlanSwapTexture);
  w->PutU32(texture);
  w->EndPacket();
  system_.Submit(plan);
  EXPECT_EQ((std::vector<std::string>{"Present 1 texture"}), port_.Calls());
  // A plan without a swap texture presents the device's default source.
  port_.Clear();
  HGCommandWriter::ClearDrawPlan(w, plan);
  system_.Submit(plan);
  EXPECT_EQ((std::vector<std::string>{"Present 1 default"}), port_.Calls());
  HGCommandWriter::ReleaseEntity(w, plan);
  HGCommandWriter::ReleaseEntity(w, texture);
  system_.Submit(0);
}

TEST_F(InlineDispatcherFixture, TheTargetFrameWaitRestoresStateEightyOne) {
  InstallPacing();
  pacing_.waitVSync = false;
  device_->SetRenderStateCached(81, 3);
  struct Case {
    tl_int32 ahead;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0, {"PresentNow"}},   // reached: no wait
      {-4, {"PresentNow"}},  // passed: no wait
      {2, {"WaitVSync state81=1", "WaitVSync state81=1", "PresentNow"}},
  };
  for (const Case& c : cases) {
    port_.Clear();
    pacing_.targetAhead = c.ahead;
    system_.Submit(5);
    EXPECT_EQ(c.calls, port_.Calls()) << c.ahead;
    EXPECT_EQ(3u, device_->GetRenderStateCached(81)) << c.ahead;
  }
}

TEST_F(InlineDispatcherFixture, AFrameThatDoesNotPresentKeepsTheWatchdogCounter) {
  InstallPacing();
  pacing_.present = false;
  system_.Submit(5);
  EXPECT_EQ((std::vector<std::string>{"WaitVSync state81=" + std::to_string(device_->GetRenderStateCached(81))}),
            port_.Calls());
  // Without a thread the watchdog does not count.
  dispatcher_->WatchdogTick();
  EXPECT_EQ(5, dispatcher_->GetWatchdogCounter());
}

TEST(HGFrameProfile, AStopBeforeItsStartAddsZeroButCounts) {
  HGFrameTimer timer = {};
  HGFrameTimerStart(&timer, 1000);
  EXPECT_EQ(1u, timer.running);
  EXPECT_EQ(0u, HGFrameTimerStop(&timer, 400));
  EXPECT_EQ(0u, timer.running);
  EXPECT_EQ(0u, timer.total);
  EXPECT_EQ(1, timer.count);
  HGFrameTimerStart(&timer, 1000);
  EXPECT_EQ(250u, HGFrameTimerStop(&timer, 1250));
  HGFrameTimerStart(&timer, 0);
  EXPECT_EQ(100u, HGFrameTimerStop(&timer, 100));
  EXPECT_EQ(350u, timer.total);
  EXPECT_EQ(250u, timer.maximum);
  EXPECT_EQ(3, timer.count);
}

TEST(HGFrameProfile, APageFlipClearsTheNewPageOnly) {
  HGFrameProfile profile(nullptr, nullptr);
  for (tl_uint32 page = 0; page < 2; ++page) {
    HGFramePage* p = profile.GetPage(page);
    for (HGFrameTimer& t : p->timers) {
      HGFrameTimerStart(&t, 1);
      HGFrameTimerStop(&t, 5);
    }
    p->stats[0] = p->stats[1] = 9;
  }
  profile.FlipPage();
  EXPECT_EQ(1u, profile.GetCurrentPageIndex());
  for (const HGFrameTimer& t : profile.GetPage(1)->timers) {
    EXPECT_EQ(0u, t.total);
    EXPECT_EQ(0u, t.maximum);
    EXPECT_EQ(0, t.count);
  }
  EXPECT_EQ(0u, profile.GetPage(1)->stats[0] + profile.GetPage(1)->stats[1]);
  EXPECT_EQ(4u, profile.GetPage(0)->timers[7].total);
  profile.FlipPage();
  EXPECT_EQ(0u, profile.GetCurrentPageIndex());
  EXPECT_EQ(0u, profile.GetPage(0)->timers[7].total);
}

// ---------------------------------------------------------------------------------------
// The system with its threads.

// The threads of this process that run under the system's two names.
int CountThreads() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
      if (FILE* f = std::fopen(path.c_str(), "r")) {
        char name[32] = {};
        if (std::fgets(name, sizeof name, f)) {
          const std::string s(name);
          n += s == "ViviDizorera\n" || s == "HG_Watchdog\n";
        }
        std::fclose(f);
      }
    }
    closedir(d);
  }
  return n;
}

// Threads name themselves once they run and leave the list some time after they end:
// waits up to ten seconds for the count to settle at the expected value.
int WaitForThreadCount(int expected) {
  for (int i = 0; i < 5000 && CountThreads() != expected; ++i) TLSleepMicroseconds(2000);
  return CountThreads();
}

// Ends the program when a test with threads does not finish within a minute, so that a
// lost wake-up fails the test instead of hanging it.
class TestTimeLimit {
 public:
  TestTimeLimit()
      : guard_([this] {
          for (int i = 0; i < 60000 && !done_.load(); ++i) TLSleepMicroseconds(1000);
          if (!done_.load()) {
            std::fprintf(stderr, "the test did not finish within 60 s\n");
            std::abort();
          }
        }) {}
  ~TestTimeLimit() {
    done_ = true;
    guard_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread guard_;
};

class ThreadedSystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    // A system of an earlier test may still be ending its threads: none of this
    // program's tests keeps one past its end, so the count settles at 0 first.
    threadsBefore_ = WaitForThreadCount(0);
    config_.heap = &heap_;
    config_.entityCapacity = 64;
    config_.commandBufferSize = 0x4000;
    handle_ = HGSystem::New(&config_);
    ASSERT_NE(nullptr, handle_);
    system_ = handle_->GetSystem();
    device_ = system_->GetDrawDevice();
    system_->GetDispatcher()->Sync();  // the first frame of New has run
    system_->SetPresentPort(&port_);
  }
  void TearDown() override {
    if (handle_) HGSystemHandle::Delete(handle_);
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
    EXPECT_EQ(0u, heap_.CountBlocksInUse());
    // An ended thread may stay listed by the system for a moment after its end.
    EXPECT_EQ(threadsBefore_, WaitForThreadCount(threadsBefore_));
  }
  // The watchdog thread is stopped as at process exit, so the test drives the ticks.
  void StopWatchdog() {
    HGCommandDispatcherWatchdogFinishEvent::GetInstance()->Notify();
    ASSERT_TRUE(system_->GetDispatcher()->GetWatchdogThread()->Wait(0));
  }

  CountingHeap heap_;
  HGSystemConfig config_;
  HGSystemHandle* handle_ = nullptr;
  HGSystem* system_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  RecordingPort port_{&device_};
  int threadsBefore_ = 0;
  TestTimeLimit limit_;
};

// A heap that gives nothing.
class EmptyHeap : public CountingHeap {
 public:
  void* AllocateAligned(tl_size, tl_size) override { return nullptr; }
};

TEST(HGSystemNew, GivesNoHandleWhenTheRecordCannotBeHad) {
  EmptyHeap heap;
  HGSystemConfig config;
  config.heap = &heap;
  EXPECT_EQ(nullptr, HGSystem::New(&config));
  config.heap = nullptr;
  EXPECT_EQ(nullptr, HGSystem::New(&config));
  EXPECT_EQ(0u, heap.CountBlocksInUse());
}

// A heap that refuses its n-th allocation.
class RefusingHeap : public CountingHeap {
 public:
  explicit RefusingHeap(int refuse) : refuse_(refuse) {}
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (++count_ == refuse_) return nullptr;
    return CountingHeap::AllocateAligned(size, alignment);
  }

 private:
  int refuse_;
  int count_ = 0;
};

// A system whose draw device cannot be created would never present: New gives none,
// and the graphics thread, its watchdog and every block are gone again.
TEST(HGSystemNew, NoDrawDeviceGivesNoHandleAndLeavesNothing) {
  WindowLocalSetHeadless(true);
  const int threadsBefore = WaitForThreadCount(0);
  CountingHeap heap;
  HGSystemConfig config;
  config.heap = &heap;
  config.allocator = TLGetRuntimeHeap();
  config.commandBufferSize = 0x1000;
  config.drawDeviceParam.behaviourBits = 0;  // no vertex processing asked for: the device is refused
  TLTraceSetEnabled(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(nullptr, HGSystem::New(&config));
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, trace.find("HG: the system is not made: the draw device could not be created")) << trace;
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  EXPECT_EQ(threadsBefore, WaitForThreadCount(threadsBefore));
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
  WindowLocalReset();
}

TEST(HGSystemNew, APartThatCannotBeHadGivesNoHandleAndLeavesNothing) {
  WindowLocalSetHeadless(true);
  // Record, entity manager and its two arrays, two buffers, reader, writer, graphics
  // thread, dispatcher, the present port over the draw device.
  for (int refuse = 1; refuse <= 11; ++refuse) {
    RefusingHeap heap(refuse);
    HGSystemConfig config;
    config.heap = &heap;
    config.allocator = TLGetRuntimeHeap();
    config.commandBufferSize = 0x1000;
    EXPECT_EQ(nullptr, HGSystem::New(&config)) << refuse;
    EXPECT_EQ(0u, heap.CountBlocksInUse()) << refuse;
  }
  // The frame profile the system can do without.
  CountingHeap heap;
  EmptyHeap debugHeap;
  HGSystemConfig config;
  config.heap = &heap;
  config.debugHeap = &debugHeap;
  config.commandBufferSize = 0x1000;
  HGSystemHandle* handle = HGSystem::New(&config);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(nullptr, handle->GetSystem()->GetFrameProfile());
  HGSystemHandle::Delete(handle);
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
  WindowLocalReset();
}

TEST_F(ThreadedSystemFixture, TheGraphicsThreadAndTheWatchdogRunUnderTheirNames) {
  EXPECT_STREQ("ViviDizorera", system_->GetThread()->GetName());
  ASSERT_NE(nullptr, system_->GetDispatcher()->GetWatchdogThread());
  EXPECT_STREQ("HG_Watchdog", system_->GetDispatcher()->GetWatchdogThread()->GetName());
  EXPECT_NE(nullptr, device_);
  EXPECT_NE(nullptr, system_->GetFrameProfile());
  EXPECT_EQ(threadsBefore_ + 2, WaitForThreadCount(threadsBefore_ + 2));
  // The first submit of New flipped the profile's page.
  EXPECT_EQ(1u, system_->GetFrameProfile()->GetCurrentPageIndex());
}

TEST_F(ThreadedSystemFixture, TheDeviceDefaultSurfacesBecomeSurfaceEntitiesAtTheNextSubmit) {
  system_->Submit(0);
  system_->GetDispatcher()->Sync();
  TLGR::TLSurface* surfaces[5] = {device_->GetDefaultColorSurface(), nullptr, nullptr, nullptr,
                                  device_->GetDefaultDepthStencilSurface()};
  ASSERT_NE(nullptr, surfaces[0]);
  for (tl_uint32 i = 0; i < 5; ++i) {
    const tl_uint32 handle = system_->GetDefaultSurfaceHandle(i);
    EXPECT_EQ(surfaces[i] != nullptr, handle != 0) << i;
    if (!handle) continue;
    auto* entity = dynamic_cast<HGSurfaceEntity*>(system_->GetEntityManager()->FindLiveEntity(handle));
    ASSERT_NE(nullptr, entity) << i;
    EXPECT_EQ(surfaces[i], entity->GetSurface());
    EXPECT_EQ(surfaces[i]->GetWidth(), [&] {
      RECT r = {};
      entity->GetViewportRect(&r);
      return static_cast<tl_uint32>(r.right);
    }());
  }
}

TEST_F(ThreadedSystemFixture, AFrameFillsTheTimersOfThePageItWasSubmittedTo) {
  HGFrameProfile* profile = system_->GetFrameProfile();
  ASSERT_NE(nullptr, profile);
  const tl_uint32 before = profile->GetCurrentPageIndex();
  system_->Submit(0);  // commands only
  system_->GetDispatcher()->Sync();
  EXPECT_NE(before, profile->GetCurrentPageIndex());
  const tl_int32 kCommandsOnly[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(kCommandsOnly[t], profile->GetCurrentPage()->timers[t].count) << t;
  system_->Submit(1);  // commands, plan run (tree, settings, no scene, drawing), vertical sync and present
  system_->GetDispatcher()->Sync();
  const tl_int32 kFull[8] = {1, 1, 1, 1, 1, 0, 1, 1};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(kFull[t], profile->GetCurrentPage()->timers[t].count) << t;
    EXPECT_EQ(0, profile->GetCurrentPage()->timers[t].running) << t;
  }
}

TEST_F(ThreadedSystemFixture, SixTicksWithoutAPresentRePresent) {
  StopWatchdog();
  HGCommandDispatcher* d = system_->GetDispatcher();
  system_->Submit(1);  // a presented frame reloads the counter
  d->Sync();
  ASSERT_EQ(5, d->GetWatchdogCounter());
  port_.Clear();
  const std::string kRepresent = "Present 0 default {0,0,0,0,null,1.000000,1.000000,1}";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) d->WatchdogTick();
    d->Sync();
    EXPECT_TRUE(port_.Calls().size() == static_cast<size_t>(round)) << round;
    d->WatchdogTick();
    d->Sync();
    ASSERT_EQ(static_cast<size_t>(round + 1), port_.Calls().size());
    EXPECT_EQ(kRepresent, port_.Calls().back());
    EXPECT_EQ(5, d->GetWatchdogCounter());
  }
}

TEST_F(ThreadedSystemFixture, TwoSubmitsInARowSerialise) {
  port_.Hold();
  std::atomic<int> returned{0};
  std::thread game([&] {
    system_->Submit(1);
    returned = 1;
    system_->Submit(1);
    returned = 2;
  });
  ASSERT_TRUE(port_.WaitEntered());  // frame 1 is running and held
  for (int i = 0; i < 5000 && returned.load() < 1; ++i) TLSleepMicroseconds(2000);
  TLSleepMicroseconds(30000);
  EXPECT_EQ(1, returned.load());  // the second waits for the first frame
  port_.Open();
  game.join();
  EXPECT_EQ(2, returned.load());
  system_->GetDispatcher()->Sync();
  int presents = 0;
  for (const std::string& c : port_.Calls()) presents += c == "PresentNow";
  EXPECT_EQ(2, presents);
}

// A sync mark is passed once the graphics thread has done the frame queued before it; the
// sender does not wait for it.
TEST_F(ThreadedSystemFixture, ASyncMarkIsPassedOnceTheFrameBeforeItIsDone) {
  HGCommandDispatcher* d = system_->GetDispatcher();
  port_.Hold();
  system_->Submit(1);
  ASSERT_TRUE(port_.WaitEntered());  // the frame runs and is held
  const tl_uint64 first = d->PostSyncMark();
  EXPECT_EQ(first, d->GetSyncMarksPosted());
  TLSleepMicroseconds(30000);
  EXPECT_FALSE(d->HasPassedSyncMark(first));
  const tl_uint64 second = d->PostSyncMark();
  EXPECT_EQ(first + 1, second);
  port_.Open();
  for (int i = 0; i < 5000 && !d->HasPassedSyncMark(second); ++i) TLSleepMicroseconds(2000);
  EXPECT_TRUE(d->HasPassedSyncMark(first));
  EXPECT_TRUE(d->HasPassedSyncMark(second));
  EXPECT_FALSE(d->HasPassedSyncMark(second + 1));
}

TEST_F(ThreadedSystemFixture, TheFinishEventStopsTheWatchdogAndShutdownStillEnds) {
  TLKR::TLThread* watchdog = system_->GetDispatcher()->GetWatchdogThread();
  EXPECT_FALSE(watchdog->Wait(0));
  HGCommandDispatcherWatchdogFinishEvent::GetInstance()->Notify();
  EXPECT_TRUE(watchdog->Wait(0));
  EXPECT_EQ(threadsBefore_ + 1, WaitForThreadCount(threadsBefore_ + 1));
}

TEST_F(ThreadedSystemFixture, ShutdownReleasesTheCustomEntityAndEveryRecord) {
  Pacing pacing;
  const tl_uint32 h = system_->GetEntityManager()->AllocHandle();
  system_->GetWriter()->CreateSeed<PacingSeed>(h, &pacing);
  system_->Submit(0);
  system_->GetDispatcher()->Sync();
  EXPECT_NE(nullptr, system_->GetCustomEntity());
  HGSystemHandle::Delete(handle_);
  handle_ = nullptr;
  // TearDown checks that no block and no thread is left.
}


// ---------------------------------------------------------------------------------------
// The system's own present port, over the draw device and its present controller.

namespace hg_device_present {

// The controller's clock, moved only by the test; its frequency is set to the display's
// refresh rate, so that one count is one frame.
class FrameClock final : public TLGR::TLResolutionClock {
 public:
  tl_int64 GetFrequency() override { return frequency.load(); }
  tl_int64 GetCounter() override { return counter.load(); }
  void SleepMicroseconds(tl_int32) override {}
  void Yield() override {}
  std::atomic<tl_int64> frequency{60};
  std::atomic<tl_int64> counter{1000};
};

std::string PresentCall(const char* source) {
  char text[96];
  std::snprintf(text, sizeof text, "Present(%s,null,%p)", source, static_cast<void*>(nullptr));
  return text;
}

class DevicePresentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGR::TLResolution::DestroyInstance();
    TLGR::TLResolution::GetInstance()->SetClock(&clock_);
  }
  void TearDown() override {
    if (handle_) HGSystemHandle::Delete(handle_);
    TLGR::TLResolution::DestroyInstance();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
    EXPECT_EQ(0u, heap_.CountBlocksInUse());
  }
  // A system whose watchdog ticks are driven by the test. Paced: paced presents
  // allowed and every present made at once (interval type "immediate").
  void Start(bool paced) {
    config_.heap = &heap_;
    config_.entityCapacity = 64;
    config_.commandBufferSize = 0x4000;
    if (paced) {
      config_.drawDeviceParam.pacedPresentAllowed = 1;
      config_.drawDeviceParam.presentIntervalType = 5;
    }
    handle_ = HGSystem::New(&config_);
    ASSERT_NE(nullptr, handle_);
    system_ = handle_->GetSystem();
    ASSERT_NE(nullptr, system_->GetDrawDevice());
    HGCommandDispatcherWatchdogFinishEvent::GetInstance()->Notify();
    ASSERT_TRUE(system_->GetDispatcher()->GetWatchdogThread()->Wait(0));
    system_->GetDispatcher()->Sync();
    d3d_ = system_->GetDrawDevice()->GetD3DDevice();
    // A headless display reports no refresh rate: the controller is told of one at 60 Hz
    // (as a device reset would), with a clock of 60 counts a second.
    R()->SetDisplayInfo(60, true);
    clock_.frequency = 60;
    D3D9LocalClearCalls(d3d_);
  }
  static TLGR::TLResolution* R() { return TLGR::TLResolution::GetInstance(); }
  void Frame(tl_uint32 plan) {
    system_->Submit(plan);
    system_->GetDispatcher()->Sync();
  }
  void InstallPacing() {
    const tl_uint32 h = system_->GetEntityManager()->AllocHandle();
    system_->GetWriter()->CreateSeed<PacingSeed>(h, &pacing_);
    Frame(0);
    ASSERT_NE(nullptr, system_->GetCustomEntity());
    pacing_.calls.clear();
    pacing_.ends.clear();
  }
  // The device's present calls since the last look.
  std::vector<std::string> Presents() {
    std::vector<std::string> presents;
    for (const std::string& c : D3D9LocalCalls(d3d_)) {
      if (c.rfind("Present(", 0) == 0) presents.push_back(c);
    }
    D3D9LocalClearCalls(d3d_);
    return presents;
  }

  Pacing pacing_;
  FrameClock clock_;
  CountingHeap heap_;
  HGSystemConfig config_;
  HGSystemHandle* handle_ = nullptr;
  HGSystem* system_ = nullptr;
  IDirect3DDevice9* d3d_ = nullptr;
  TestTimeLimit limit_;
};

TEST_F(DevicePresentFixture, AFrameThatPresentsReachesTheDevicesPresent) {
  Start(false);
  ASSERT_NE(nullptr, system_->GetPresentPort());
  EXPECT_EQ(system_->GetDevicePresentPort(), system_->GetPresentPort());
  const UINT devicePresents = D3D9LocalPresentCount(d3d_);
  const tl_uint32 count = R()->GetPresentCount();
  Frame(0);  // commands only
  EXPECT_TRUE(Presents().empty());
  Frame(1);
  EXPECT_EQ(std::vector<std::string>{PresentCall("null")}, Presents());
  EXPECT_EQ(devicePresents + 1, D3D9LocalPresentCount(d3d_));
  EXPECT_EQ(count + 1, R()->GetPresentCount());
  EXPECT_EQ(count + 1, system_->GetPresentPort()->GetPresentCount());

  // The present-interval state is written to the device's cache only.
  TLGR::TLDrawDevice* device = system_->GetDrawDevice();
  device->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, 3);
  D3D9LocalClearCalls(d3d_);
  system_->GetPresentPort()->SetPresentIntervalCacheOnly(1);
  EXPECT_EQ(1u, device->GetRenderStateCached(TLGR::kTLRenderStatePresentInterval));
  EXPECT_TRUE(D3D9LocalCalls(d3d_).empty());
}

TEST_F(DevicePresentFixture, TheFrameEndReportsTheControllersFrameAndPresentCount) {
  Start(false);
  InstallPacing();
  Frame(1);  // the first present starts the controller's timeline at frame 0
  clock_.counter += 7;
  Frame(1);
  ASSERT_EQ(2u, pacing_.ends.size());
  EXPECT_EQ(0u, pacing_.ends[0].currentFrame);
  EXPECT_EQ(7u, pacing_.ends[1].currentFrame);
  EXPECT_EQ(pacing_.ends[0].presentCount + 1, pacing_.ends[1].presentCount);
  EXPECT_EQ(R()->GetPresentCount(), pacing_.ends[1].presentCount);
  EXPECT_EQ(7u, system_->GetPresentPort()->GetCurrentFrame());
  clock_.counter += 2;
  EXPECT_EQ(9u, system_->GetPresentPort()->GetCurrentFrame());
}

TEST_F(DevicePresentFixture, TheWatchdogsRePresentReachesTheDeviceWithItsParameters) {
  Start(true);
  InstallPacing();
  Frame(1);  // a plain present starts the timeline
  EXPECT_EQ(std::vector<std::string>{PresentCall("null")}, Presents());
  // A paced present hands the frame's record on: its source rectangle reaches the device.
  pacing_.mode = 1;
  pacing_.giveParameters = true;
  pacing_.parameters = {0, 0, 320, 240, nullptr, 1.0f, 1.0f, 0};
  Frame(1);
  EXPECT_EQ(std::vector<std::string>{PresentCall("[0 0 320 240]")}, Presents());
  ASSERT_EQ(2u, pacing_.ends.size());
  EXPECT_EQ(0, pacing_.ends[1].presentResult);

  // Six ticks without a present: the last mode again with {0, 0, 0, 0, 0, 1.0, 1.0, 1},
  // which carries no source rectangle and no window override.
  HGCommandDispatcher* d = system_->GetDispatcher();
  const tl_uint32 count = R()->GetPresentCount();
  for (int i = 0; i < 5; ++i) d->WatchdogTick();
  d->Sync();
  EXPECT_TRUE(Presents().empty());
  d->WatchdogTick();
  d->Sync();
  EXPECT_EQ(std::vector<std::string>{PresentCall("null")}, Presents());
  EXPECT_EQ(count + 1, R()->GetPresentCount());
  EXPECT_EQ(1u, d->GetLastPresentMode());
}

}  // namespace hg_device_present

namespace hg_run_blocks {

// A plan run's blocks: a given block serves the next Take of its size and alignment, a
// Take of another kind comes from the heap, blocks past the last place and blocks given
// outside the core go straight back, and DestroyCore gives back every kept one.
TEST(HGSystemRunBlocks, AGivenBlockServesTheNextTakeOfItsKindAndAllGoBackWithTheCore) {
  CountingHeap heap;
  HGSystemConfig config;
  config.heap = &heap;
  config.allocator = TLGetRuntimeHeap();
  config.commandBufferSize = 0x1000;
  HGSystem system;
  ASSERT_TRUE(system.CreateCore(config));
  const int madeByCore = heap.allocations;

  void* block = system.TakeRunBlock(64, 128);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % 128);
  EXPECT_EQ(madeByCore + 1, heap.allocations);
  system.GiveRunBlock(block, 64, 128);
  EXPECT_EQ(0, heap.frees);
  EXPECT_EQ(1u, system.GetKeptRunBlockCount());

  struct Case {
    tl_size size, alignment;
    bool kept;
  };
  const Case cases[] = {{64, 16, false}, {32, 128, false}, {64, 128, true}};
  void* taken[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int before = heap.allocations;
    taken[i] = system.TakeRunBlock(cases[i].size, cases[i].alignment);
    ASSERT_NE(nullptr, taken[i]) << i;
    EXPECT_EQ(cases[i].kept, taken[i] == block) << i;
    EXPECT_EQ(before + (cases[i].kept ? 0 : 1), heap.allocations) << i;
  }
  EXPECT_EQ(0u, system.GetKeptRunBlockCount());
  for (int i = 0; i < 3; ++i) system.GiveRunBlock(taken[i], cases[i].size, cases[i].alignment);
  EXPECT_EQ(3u, system.GetKeptRunBlockCount());

  // Every place taken: the blocks beyond them go back at once.
  std::vector<void*> more;
  for (int i = 0; i < 70; ++i) more.push_back(system.TakeRunBlock(8, 16));
  for (void* b : more) system.GiveRunBlock(b, 8, 16);
  const tl_uint32 places = system.GetKeptRunBlockCount();
  EXPECT_LT(3u, places);
  EXPECT_EQ(static_cast<int>(3 + more.size() - places), heap.frees);

  system.DestroyCore();
  EXPECT_EQ(0u, system.GetKeptRunBlockCount());
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  // Outside the core a given block is not kept.
  void* late = heap.AllocateAligned(64, 128);
  system.GiveRunBlock(late, 64, 128);
  EXPECT_EQ(0u, system.GetKeptRunBlockCount());
  EXPECT_EQ(late, heap.lastFreed);
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
}

}  // namespace hg_run_blocks

}  // namespace hg_system_test
