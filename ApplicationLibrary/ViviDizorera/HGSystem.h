// The HG (ViviDizorera) system: rendering split between the game thread, which records
// each frame as a command stream, and the graphics thread "ViviDizorera", which owns the
// draw device, executes the stream, runs the frame's draw plan and presents. A third
// thread, "HG_Watchdog", re-presents the last picture when no frame has been presented
// for six of its ticks (about 100 ms).
//
// Per frame the game thread records into the writer's buffer and calls Submit, which
// waits until the graphics thread has finished the previous frame, swaps the buffers
// and posts the new frame. The two buffers are never touched by both threads at once.
//
// Present calls go through an HGPresentPort. Create installs one over the draw device's
// present controller (none when the device could not be made: the frames then present
// nothing); a test may put its own in its place. A frame's draw plan runs through the plan
// parser (HGDrawPlanParser.h) unless a system has another run installed
// (SetDrawPlanRunner).
#pragma once

#include <atomic>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityPool.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLResolution.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLGR {
class TLTextDrawer;
}

namespace TLHG {

class HGEntityManager;
class HGSystem;
class HGCommandDispatcher;
class HGCommandDispatcherWatchdog;
class HGCommandDispatcherCustomEntity;
class HGDebugItemGroup;
class HGDrawContext;

// Optional hooks of the game around the graphics thread.
class HGSystemThreadHook {
 public:
  virtual ~HGSystemThreadHook() {}
  // On the graphics thread, before the draw device exists.
  virtual void OnThreadStart(struct HGSystemConfig* config) = 0;
  // First in every frame.
  virtual void OnFrameBegin() = 0;
};

struct HGSystemConfig {
  HGSystemConfig();
  void SetEntityManageNum(tl_uint32 count) { entityCapacity = count; }

  TLKR::TLAllocator* heap = nullptr;
  TLKR::TLAllocator* debugHeap = nullptr;  // null: the heap
  tl_uint32 entityCapacity = 4096;
  tl_uint32 commandBufferSize = 0x100000;
  tl_int32 threadParameter = 0;
  tl_int32 threadPriority = 3;
  tl_uint32 threadStackSize = 0x10000;
  tl_int32 threadUserValue = 0;
  // The graphics layer's four allocator settings: the first and fourth are handed over
  // at creation, the second and third on the graphics thread; an unset allocator
  // falls back to the heap.
  TLKR::TLAllocator* allocator = nullptr;
  tl_uint32 allocatorSecond = 0;
  tl_uint32 allocatorThird = 0;
  void* allocatorFourth = nullptr;
  TLGR::TLDrawDeviceParam drawDeviceParam;
  HGSystemThreadHook* threadHook = nullptr;
  // The file name a console build dumps its command buffers to; kept with the
  // configuration and never written on this platform.
  const char16_t* commandDumpPath = nullptr;
};

// The present-parameter record handed to a mode present: the present controller's own
// (source rectangle, window override, slow-frame and two-frame tolerances, a spare word).
using HGPresentParameters = TLGR::TLPresentParam;

// The calls a frame makes to present.
class HGPresentPort {
 public:
  virtual ~HGPresentPort() {}
  // A present in that mode; a null texture is the device's default source.
  virtual tl_int32 Present(tl_uint32 mode, TLGR::TLTexture2D* texture, const HGPresentParameters* parameters) = 0;
  virtual void WaitVSync() = 0;
  // Shows the device's default source.
  virtual void PresentNow() = 0;
  virtual tl_uint32 GetCurrentFrame() = 0;
  virtual tl_uint32 GetPresentCount() = 0;
  // Sets the present-interval state in the device's cache without calling the device.
  virtual void SetPresentIntervalCacheOnly(tl_uint32 value) = 0;
};

// The scratch arena the plan run takes its memory from: the consumed command buffer.
struct HGScratchArena {
  tl_uint8* base;
  tl_uint32 size;
  tl_uint8* cursor;
  tl_uint8* end;
};

// Runs a frame's draw plan; returns the handle of the texture entity to show, or 0.
typedef tl_uint32 (*HGDrawPlanRunner)(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan,
                                      HGScratchArena* arena);

// One timer of the frame profile, in runtime-timer ticks.
struct HGFrameTimer {
  tl_uint64 total;
  tl_uint64 maximum;
  tl_uint64 start;
  tl_int32 count;
  tl_uint8 running;
};
void HGFrameTimerStart(HGFrameTimer* timer, tl_int64 now);
// Returns the span; a stop before its start adds 0 and still counts.
tl_uint64 HGFrameTimerStop(HGFrameTimer* timer, tl_int64 now);
void HGFrameTimerZero(HGFrameTimer* timer);
// The runtime timer's counter.
tl_int64 HGNow();

enum HGFrameTimerIndex : tl_uint32 {
  kHGTimerFrame = 0,
  kHGTimerCommands = 1,
  kHGTimerPlan = 2,
  kHGTimerTreeBuild = 3,
  kHGTimerTreeFix = 4,
  kHGTimerSelect = 5,
  kHGTimerDraw = 6,
  kHGTimerPresent = 7,
};

struct HGFramePage {
  HGFrameTimer timers[8];
  tl_uint32 stats[2];
};

class HGDebugItem {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual ~HGDebugItem() {}
};

class HGDebugItemGroup : public HGDebugItem {
  TL_DECLARE_RUNTIME_CLASS();
};

class HGFrameProfile {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGFrameProfile(HGSystem* system, HGDebugItemGroup* group);
  virtual ~HGFrameProfile();

  // The other page becomes current; its timers and statistics are cleared.
  void FlipPage();
  HGFramePage* GetCurrentPage() { return &pages_[current_]; }
  HGFramePage* GetPage(tl_uint32 index) { return &pages_[index & 1]; }
  tl_uint32 GetCurrentPageIndex() const { return current_; }
  void Start(tl_uint32 timer) { HGFrameTimerStart(&pages_[current_].timers[timer], HGNow()); }
  void Stop(tl_uint32 timer) { HGFrameTimerStop(&pages_[current_].timers[timer], HGNow()); }
  HGDebugItemGroup* GetItemGroup() const { return group_; }
  // One-shot requests: 0 dump the next plan walk, 1 report the next parse tree.
  tl_uint8 oneShot[2] = {0, 0};

 private:
  HGSystem* system_;
  HGDebugItemGroup* group_;
  HGFramePage pages_[2] = {};
  tl_uint32 current_ = 0;
};

// Statistics handed to the frame-pacing hooks.
struct HGCommandStats {
  tl_int64 start;
  tl_int64 end;
  tl_uint32 creates;
  tl_uint32 commands;
};
struct HGFrameEndStats {
  tl_int64 commandStart;
  tl_int64 commandEnd;
  tl_int64 presentEnd;
  tl_uint32 currentFrame;
  tl_uint32 presentCount;
  tl_int32 presentResult;
};

// The game's frame-pacing hooks, as an entity. It installs itself in its system while
// it lives.
class HGCommandDispatcherCustomEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle);
  ~HGCommandDispatcherCustomEntity() override;

  virtual void OnCommandsExecuted(const HGCommandStats& stats);
  virtual tl_uint32 FilterDrawPlan(tl_uint32 plan);
  virtual bool ShouldExecuteDrawPlan();
  virtual tl_uint32 GetPresentMode();
  virtual bool UseWaitVSync();
  virtual tl_uint32 GetTargetFrame(tl_uint32 currentFrame);
  virtual bool ShouldPresent();
  virtual bool GetPresentParameters(HGPresentParameters* out);
  virtual void OnFrameEnd(const HGFrameEndStats& stats);
};

class HGCommandDispatcherCustomEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

class HGBeginThreadMessage : public TLKR::TLThreadMessage {
 public:
  HGBeginThreadMessage(HGSystemConfig* config, TLGR::TLSDObjectFactory** factory, TLGR::TLDrawDevice** device)
      : TLThreadMessage(1), config(config), factory(factory), device(device) {}
  HGSystemConfig* config;
  TLGR::TLSDObjectFactory** factory;
  TLGR::TLDrawDevice** device;
};

// Message 6: the graphics thread records the ticket as passed (PostSyncMark).
class HGSyncMarkThreadMessage : public TLKR::TLThreadMessage {
 public:
  explicit HGSyncMarkThreadMessage(tl_uint64 ticket) : TLThreadMessage(6), ticket(ticket) {}
  tl_uint64 ticket;
};

class HGExecDrawThreadMessage : public TLKR::TLThreadMessage {
 public:
  explicit HGExecDrawThreadMessage(tl_uint32 plan) : TLThreadMessage(2), plan(plan) {}
  tl_uint32 plan;
};

class HGCommandDispatcher : public TLKR::TLRunnable {
 public:
  // Without a thread the request operations do their work on the calling thread.
  HGCommandDispatcher(HGSystem* system, HGCommandReader* reader, TLKR::TLThread* thread);
  ~HGCommandDispatcher() override;

  void Run(TLKR::TLThreadMessageQueue* queue) override;
  virtual void ThreadStart(HGSystemConfig* config, TLGR::TLSDObjectFactory** factory, TLGR::TLDrawDevice** device);
  virtual void ThreadEnd();
  virtual void RunFrame(tl_uint32 plan);
  virtual void OnSync() {}
  virtual void OnNotify() {}
  virtual void WatchdogPresent();
  virtual void RequestThreadStart(HGSystemConfig* config, TLGR::TLSDObjectFactory** factory,
                                  TLGR::TLDrawDevice** device);
  virtual void RequestThreadEnd();
  virtual void RequestRunFrame(tl_uint32 plan);
  virtual void Sync();
  virtual void Notify();
  // A sync point that the sender does not wait for: a mark queued behind everything
  // requested so far. Returns its ticket (above 0); HasPassedSyncMark answers true once
  // the graphics thread has done all that came before it. Without a thread the work is
  // done here and the mark is passed at once. When no message can be made the ticket is
  // the last mark's (already passed, or still in flight).
  tl_uint64 PostSyncMark();
  bool HasPassedSyncMark(tl_uint64 ticket) const;
  tl_uint64 GetSyncMarksPosted() const { return marksPosted_; }
  // Watchdog thread: counts down; at expiry asks the graphics thread to re-present.
  virtual void WatchdogTick();

  TLKR::TLThread* GetThread() const { return thread_; }
  TLKR::TLThread* GetWatchdogThread() const { return watchdogThread_; }
  TLGR::TLDrawDevice* GetDrawDevice() const { return device_; }
  tl_int32 GetWatchdogCounter();
  tl_uint32 GetLastPresentMode() const { return lastPresentMode_; }

 private:
  void Request(tl_int32 id, bool send);

  HGSystem* system_;
  HGCommandReader* reader_;
  TLKR::TLThread* thread_;
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  HGCommandDispatcherWatchdog* watchdog_ = nullptr;
  TLKR::TLThread* watchdogThread_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  tl_int32 watchdogReload_ = 5;
  tl_int32 watchdogCounter_ = 5;
  tl_uint32 lastPresentMode_ = 0;
  HGSystemThreadHook* hook_ = nullptr;
  tl_uint64 marksPosted_ = 0;  // the sender's
  tl_uint64 marksPassed_ = 0;  // written by the graphics thread (atomic access)
};

class HGCommandDispatcherWatchdog : public TLKR::TLRunnable {
 public:
  HGCommandDispatcherWatchdog(TLKR::TLThread* thread, HGCommandDispatcher* dispatcher, tl_int32 period)
      : thread_(thread), dispatcher_(dispatcher), period_(period) {}
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // Sends message 0 to the watchdog thread and waits until it is taken; nothing when
  // the watchdog has no thread or has already stopped.
  virtual void Stop();
  bool IsStopped() const { return __atomic_load_n(&stopped_, __ATOMIC_ACQUIRE); }

 private:
  TLKR::TLThread* thread_;
  HGCommandDispatcher* dispatcher_;
  tl_int32 period_;
  bool stopped_ = false;
};

// Stops the watchdog at process exit.
class HGCommandDispatcherWatchdogFinishEvent : public TLSY::TLExitEventListener {
 public:
  static HGCommandDispatcherWatchdogFinishEvent* GetInstance();
  // Under the event's lock.
  void Set(HGCommandDispatcherWatchdog* watchdog, TLKR::TLThread* thread);
  // When both are set: stop the watchdog and wait for its thread without time-out.
  void Notify() override { Stop(false); }
  // Stops and waits as Notify does, then clears both (under the lock).
  void StopAndClear() { Stop(true); }
  // Registers the event with the runtime's exit list once.
  void RegisterOnce();

 private:
  void Stop(bool clear);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  TLKR::TLThread* thread_ = nullptr;
  HGCommandDispatcherWatchdog* watchdog_ = nullptr;
  bool registered_ = false;
};

class HGSystem {
 public:
  // Allocates the record (alignment 128) from the configuration's heap and creates it;
  // null when the record or one of its parts cannot be had.
  static class HGSystemHandle* New(HGSystemConfig* config);
  static void Delete(HGSystem* system);

  // The record without its threads and device: heaps, entity manager, both command
  // buffers and the reader and writer. False when a part cannot be had.
  bool CreateCore(const HGSystemConfig& config);
  // Everything: the core, the graphics thread with its dispatcher, the draw device, the
  // watchdog and the frame profile. False, with everything undone, when a part but the
  // frame profile cannot be had (a draw device that cannot be created among them).
  bool Create(HGSystemConfig* config);
  void Destroy();
  // Waits for the previous frame, closes and swaps the streams, posts the frame.
  void Submit(tl_uint32 plan);

  // Records a surface entity for each default colour surface of the draw device and for
  // its default depth surface (handles in slots 0..3 and 4); they come into being at the
  // next Submit.
  void CreateDefaultSurfaceEntities();
  // The draw context of a plan run, on the graphics thread: the one the draw-context
  // factory entity of the handle makes; when the handle is 0 or the factory gives none,
  // a plain context over the draw device from the heap (alignment 128). Null without a
  // draw device or when the heap has no room.
  HGDrawContext* CreateDrawContext(tl_uint32 factory);
  // "INVALID" for handle 0 (or a handle without an entity); else the entity's class name.
  const char* GetEntityClassName(tl_uint32 handle) const;

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  TLKR::TLAllocator* GetDebugHeap() const { return debugHeap_; }
  HGEntityManager* GetEntityManager() const { return entityManager_; }
  // Where the entities' memory comes from (null for a record without CreateCore).
  HGEntityPool* GetEntityPool() const { return entityPool_; }
  HGCommandWriter* GetWriter() const { return writer_; }
  HGCommandReader* GetReader() const { return reader_; }
  HGCommandDispatcher* GetDispatcher() const { return dispatcher_; }
  TLKR::TLThread* GetThread() const { return thread_; }
  TLGR::TLDrawDevice* GetDrawDevice() const { return device_; }
  TLGR::TLSDObjectFactory* GetFactory() const { return factory_; }
  HGFrameProfile* GetFrameProfile() const { return profile_; }
  HGCommandDispatcherCustomEntity* GetCustomEntity() const { return customEntity_; }
  void SetCustomEntity(HGCommandDispatcherCustomEntity* entity) { customEntity_ = entity; }
  bool IsSubmitting() const { return __atomic_load_n(&submitting_, __ATOMIC_ACQUIRE) != 0; }
  tl_uint32 GetDefaultSurfaceHandle(tl_uint32 index) const { return surfaceHandles_[index]; }
  // Header and payload bytes of the last submitted stream.
  tl_uint32 GetStreamHeaderBytes() const { return streamStats_[0]; }
  tl_uint32 GetStreamPayloadBytes() const { return streamStats_[1]; }

  // The graphics thread reads these in its frames: set them while it is idle (after
  // the dispatcher's Sync). The port over the draw device stays the system's own, and
  // is freed at shutdown whichever port is set.
  // The port may be swapped while the graphics thread and the watchdog run: both read it
  // through the atomic.
  HGPresentPort* GetPresentPort() const { return presentPort_.load(std::memory_order_acquire); }
  HGPresentPort* GetDevicePresentPort() const { return devicePort_; }
  void SetPresentPort(HGPresentPort* port) { presentPort_.store(port, std::memory_order_release); }
  HGDrawPlanRunner GetDrawPlanRunner() const { return planRunner_; }
  void SetDrawPlanRunner(HGDrawPlanRunner runner) { planRunner_ = runner; }

  // The dispatcher of a record made with CreateCore, with or without a thread.
  void SetDispatcher(HGCommandDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  void SetDevice(TLGR::TLSDObjectFactory* factory, TLGR::TLDrawDevice* device);

  // The graphics thread's text drawer, made on first use over the draw device (drawing
  // flags 7: the bound shaders, blend and depth states stay); null when the heap has no
  // room. FindTextDrawer does not make it.
  TLGR::TLTextDrawer* GetTextDrawer();
  TLGR::TLTextDrawer* FindTextDrawer() const { return textDrawer_; }

  // Frees what CreateCore made.
  void DestroyCore();

  // Blocks of the objects every plan run makes and destroys again (the scenes' selectors
  // and their default collectors), on the thread that runs the plans. Between CreateCore
  // and DestroyCore a block given back is kept for the next run that asks for its size
  // and alignment; DestroyCore gives every kept block back to the heap. Take answers a
  // kept block, else one from the heap (null when the heap has no room); Give hands the
  // block straight back to the heap outside that span or when every place is taken.
  void* TakeRunBlock(tl_size size, tl_size alignment);
  void GiveRunBlock(void* block, tl_size size, tl_size alignment);
  tl_uint32 GetKeptRunBlockCount() const { return keptRunBlocks_; }

 private:
  TLKR::TLAllocator* heap_ = nullptr;
  TLKR::TLAllocator* debugHeap_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  tl_uint8 submitting_ = 0;
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  HGEntityManager* entityManager_ = nullptr;
  HGEntityPool* entityPool_ = nullptr;
  tl_uint32 bufferSize_ = 0;
  void* bufferA_ = nullptr;
  void* bufferB_ = nullptr;
  HGCommandWriter* writer_ = nullptr;
  HGCommandReader* reader_ = nullptr;
  HGCommandDispatcher* dispatcher_ = nullptr;
  HGCommandDispatcherCustomEntity* customEntity_ = nullptr;
  tl_uint32 surfaceHandles_[5] = {};
  HGFrameProfile* profile_ = nullptr;
  tl_uint32 streamStats_[2] = {};
  std::atomic<HGPresentPort*> presentPort_{nullptr};
  HGPresentPort* devicePort_ = nullptr;
  HGDrawPlanRunner planRunner_ = nullptr;
  TLGR::TLTextDrawer* textDrawer_ = nullptr;
  struct RunBlock {
    void* block;
    tl_size size;
    tl_size alignment;
  };
  static constexpr tl_uint32 kRunBlockPlaces = 64;
  RunBlock runBlocks_[kRunBlockPlaces] = {};
  tl_uint32 keptRunBlocks_ = 0;
  bool keepsRunBlocks_ = false;
};

// The game's hold on the system: the system and a recursive lock, taken by the creating
// thread at once and released when the handle is destroyed.
class HGSystemHandle {
 public:
  explicit HGSystemHandle(HGSystem* system);
  ~HGSystemHandle();
  HGSystemHandle(const HGSystemHandle&) = delete;
  HGSystemHandle& operator=(const HGSystemHandle&) = delete;
  // Destroys the system, then the handle, returning both to their heap.
  static void Delete(HGSystemHandle* handle);

  HGSystem* GetSystem() const { return system_; }
  HGCommandWriter* GetWriter() const { return system_->GetWriter(); }
  void Lock() { mutex_.Lock(-1); }
  void Unlock() { mutex_.Unlock(); }

 private:
  HGSystem* system_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
};

}  // namespace TLHG
