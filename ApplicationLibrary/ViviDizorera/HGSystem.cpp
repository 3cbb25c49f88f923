/*
 * Runs the frame loop of a renderer that records commands on one thread and executes them on
 * another. HGSystem keeps two command buffers of equal size: Submit waits until the graphics
 * thread has finished the last frame, swaps the buffers and posts the new frame.
 * HGCommandDispatcher takes these messages on the graphics thread, where it makes the device,
 * executes the commands, draws the plan, presents and at the end releases the device. A watchdog
 * thread counts ticks since the last present and asks for another when frames stay away. Teardown
 * stops the watchdog, then the graphics thread, and only then frees the buffers, entities and
 * pools.
 */
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Window/Win32Window.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDebugItem, "HGDebugItem");
TL_IMPLEMENT_RUNTIME_CLASS(HGDebugItemGroup, "HGDebugItemGroup");
TL_RUNTIME_BASE_CLASS(HGDebugItemGroup, HGDebugItem);
TL_IMPLEMENT_RUNTIME_CLASS(HGFrameProfile, "HGFrameProfile");
TL_IMPLEMENT_RUNTIME_CLASS(HGCommandDispatcherCustomEntity, "HGCommandDispatcherCustomEntity");
TL_RUNTIME_BASE_CLASS(HGCommandDispatcherCustomEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGCommandDispatcherCustomEntitySeed, "HGCommandDispatcherCustomEntitySeed");
TL_RUNTIME_BASE_CLASS(HGCommandDispatcherCustomEntitySeed, HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGCommandDispatcherCustomEntitySeed, "HGCommandDispatcherCustomEntitySeed");

namespace {

// Handed to the watchdog as its period, which it passes to Sleep between two ticks.
constexpr tl_int32 kWatchdogPeriod = 16666;
constexpr tl_int32 kWatchdogReload = 5;

// Allocates from the given heap and constructs in place. A failed allocation gives null and the
// constructor does not run, so callers test the result. The object must go back through DeleteOn
// with the same heap.
template <class T, class... Args>
T* NewOn(TLKR::TLAllocator* heap, tl_size alignment, Args&&... args) {
  void* block = TLAllocate(sizeof(T), alignment, heap);
  if (!block) return nullptr;
  return ::new (block) T(static_cast<Args&&>(args)...);
}

template <class T>
void DeleteOn(T* object, TLKR::TLAllocator* heap) {
  TLDeleteToHeap(object, heap);
}

// The body of a thread that is given up before its start: a thread object never
// started runs its body once when destroyed, and a thread without one stops the program.
class NothingToRun : public TLKR::TLRunnable {
 public:
  void Run(TLKR::TLThreadMessageQueue*) override {}
};

// The static body has no state, so all discarded threads can share it, and it outlives the thread
// whose destructor runs it.
void DiscardUnstartedThread(TLKR::TLThread* thread, TLKR::TLAllocator* heap) {
  static NothingToRun nothing;
  thread->SetRunnable(&nothing);
  DeleteOn(thread, heap);
}

// The frame's present calls, served by the draw device's present controller.
class HGDrawDevicePresentPort final : public HGPresentPort {
 public:
  explicit HGDrawDevicePresentPort(TLGR::TLDrawDevice* device) : device_(device) {}
  tl_int32 Present(tl_uint32 mode, TLGR::TLTexture2D* texture, const HGPresentParameters* parameters) override {
    return device_->Present(mode, texture, parameters);
  }
  void WaitVSync() override { device_->WaitVSync(); }
  void PresentNow() override { device_->PresentNow(); }
  // The controller's 64-bit frame number; frames are compared by signed 32-bit distance.
  tl_uint32 GetCurrentFrame() override { return static_cast<tl_uint32>(device_->GetCurrentFrame()); }
  tl_uint32 GetPresentCount() override { return device_->GetPresentCount(); }
  void SetPresentIntervalCacheOnly(tl_uint32 value) override {
    device_->SetRenderStateCacheOnly(TLGR::kTLRenderStatePresentInterval, value);
  }

 private:
  TLGR::TLDrawDevice* device_;
};

}  // namespace

TLKR::TLAllocator* HGGetEntityHeap(HGSystem* system) { return system->GetHeap(); }

// ---------------------------------------------------------------------------------------
// Configuration and frame profile

HGSystemConfig::HGSystemConfig() {
  // Zeroed first, so that each draw device field not set below starts as 0.
  std::memset(&drawDeviceParam, 0, sizeof(drawDeviceParam));
  drawDeviceParam.width = 640;
  drawDeviceParam.height = 480;
  drawDeviceParam.backBufferFormat = 7;     // X8R8G8B8
  drawDeviceParam.depthStencilFormat = 17;  // D24S8
  drawDeviceParam.swapEffect = 1;
  drawDeviceParam.windowed = 1;
  drawDeviceParam.autoDepthStencil = 1;
  drawDeviceParam.behaviourBits = 1u << 1;  // hardware vertex processing
}

tl_int64 HGNow() { return TLSY::TLGetRuntime()->GetTimer()->GetCounter(); }

void HGFrameTimerStart(HGFrameTimer* timer, tl_int64 now) {
  timer->running = 1;
  timer->start = static_cast<tl_uint64>(now);
}

// Adds one measured span to the timer. A clock that went backwards counts as 0 instead of wrapping
// to a huge unsigned value, and the call is still counted. For spans of 30 and then 50 the total
// is 80, the maximum 50 and the count 2.
tl_uint64 HGFrameTimerStop(HGFrameTimer* timer, tl_int64 now) {
  timer->running = 0;
  const tl_int64 span = now - static_cast<tl_int64>(timer->start);
  const tl_uint64 elapsed = span > 0 ? static_cast<tl_uint64>(span) : 0;
  timer->total += elapsed;
  if (elapsed > timer->maximum) timer->maximum = elapsed;
  ++timer->count;
  return elapsed;
}

void HGFrameTimerZero(HGFrameTimer* timer) { std::memset(timer, 0, sizeof(*timer)); }

HGFrameProfile::HGFrameProfile(HGSystem* system, HGDebugItemGroup* group) : system_(system), group_(group) {}

// The profile owns its group, which HGSystem::Create allocated on the debug heap, so it has to go
// back to that heap.
HGFrameProfile::~HGFrameProfile() {
  if (group_) DeleteOn(group_, system_->GetDebugHeap());
}

// Switches between pages 0 and 1 and clears only the page that becomes current; the other keeps
// the numbers of the frame before. Submit calls this after its Sync, while no frame is writing to
// the timers.
void HGFrameProfile::FlipPage() {
  current_ = 1 - current_;
  HGFramePage& page = pages_[current_];
  for (HGFrameTimer& timer : page.timers) HGFrameTimerZero(&timer);
  page.stats[0] = page.stats[1] = 0;
}

// ---------------------------------------------------------------------------------------
// Custom entity

HGCommandDispatcherCustomEntity::HGCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle)
    : HGEntity(owner, handle) {
  // The entity registers itself with the system, so the one constructed last is the one the
  // dispatcher asks.
  owner->SetCustomEntity(this);
}

HGCommandDispatcherCustomEntity::~HGCommandDispatcherCustomEntity() {
  // Only the registered entity clears the registration; an older one that dies after being
  // replaced leaves its successor in place.
  if (GetOwner()->GetCustomEntity() == this) GetOwner()->SetCustomEntity(nullptr);
}

// The defaults make RunFrame take the same path as with no custom entity: the plan is unchanged,
// the mode is 0, and the frame waits for the vertical sync and is presented. A derived class
// overrides only the decisions it wants to take.
void HGCommandDispatcherCustomEntity::OnCommandsExecuted(const HGCommandStats&) {}
tl_uint32 HGCommandDispatcherCustomEntity::FilterDrawPlan(tl_uint32 plan) { return plan; }
bool HGCommandDispatcherCustomEntity::ShouldExecuteDrawPlan() { return true; }
tl_uint32 HGCommandDispatcherCustomEntity::GetPresentMode() { return 0; }
bool HGCommandDispatcherCustomEntity::UseWaitVSync() { return true; }
tl_uint32 HGCommandDispatcherCustomEntity::GetTargetFrame(tl_uint32 currentFrame) { return currentFrame; }
bool HGCommandDispatcherCustomEntity::ShouldPresent() { return true; }
bool HGCommandDispatcherCustomEntity::GetPresentParameters(HGPresentParameters*) { return false; }
void HGCommandDispatcherCustomEntity::OnFrameEnd(const HGFrameEndStats&) {}

HGEntity* HGCommandDispatcherCustomEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGCommandDispatcherCustomEntity>(system, handle);
}

// ---------------------------------------------------------------------------------------
// Watchdog and its finish event

void HGCommandDispatcherWatchdog::Run(TLKR::TLThreadMessageQueue* queue) {
  // Messages are handled before the next tick and without blocking, so the loop keeps its period
  // while the queue is empty. A stop request is therefore seen after one sleep at the latest.
  for (;;) {
    TLKR::TLThreadMessage* message = queue->Peek(false);
    if (message) {
      // Only message 0 is ever sent here; any other is finished and ignored.
      const bool stop = message->GetId() == 0;
      queue->Receive(false);
      // The flag is set before the message is finished, so a sender that was waiting on the
      // message already finds the watchdog stopped when it wakes.
      if (stop) __atomic_store_n(&stopped_, true, __ATOMIC_RELEASE);
      queue->Finish(message);
      if (stop) return;
      continue;
    }
    dispatcher_->WatchdogTick();
    TLKR::TLThreadTraits::Sleep(period_);
  }
}

void HGCommandDispatcherWatchdog::Stop() {
  // A second request does nothing: once the loop has returned, no one would finish another
  // message, and the sender would wait for it.
  if (!thread_ || IsStopped()) return;
  TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(0);
  if (message) thread_->SendMessage(message);
}

HGCommandDispatcherWatchdogFinishEvent* HGCommandDispatcherWatchdogFinishEvent::GetInstance() {
  // Made on first use and not deleted here, so it still exists when the runtime calls its exit
  // listeners.
  static HGCommandDispatcherWatchdogFinishEvent* instance = new HGCommandDispatcherWatchdogFinishEvent();
  return instance;
}

void HGCommandDispatcherWatchdogFinishEvent::Set(HGCommandDispatcherWatchdog* watchdog, TLKR::TLThread* thread) {
  mutex_.Lock(-1);
  watchdog_ = watchdog;
  thread_ = thread;
  mutex_.Unlock();
}

// Called by ThreadEnd with clearing and at program exit. The lock is held until the watchdog
// thread has ended, so whichever caller comes second finds it stopped. Clearing drops both
// pointers, which ThreadEnd relies on because it deletes the two objects next.
void HGCommandDispatcherWatchdogFinishEvent::Stop(bool clear) {
  mutex_.Lock(-1);
  if (watchdog_ && thread_) {
    watchdog_->Stop();
    thread_->Wait(-1);
  }
  if (clear) {
    watchdog_ = nullptr;
    thread_ = nullptr;
  }
  mutex_.Unlock();
}

void HGCommandDispatcherWatchdogFinishEvent::RegisterOnce() {
  mutex_.Lock(-1);
  // The flag is tested and set under the lock, so just one caller sees it unset; the registration
  // itself runs after the lock is released.
  const bool first = !registered_;
  registered_ = true;
  mutex_.Unlock();
  if (first) TLSY::TLGetRuntime()->RegisterExitListener(this, 0);
}

// ---------------------------------------------------------------------------------------
// Dispatcher

HGCommandDispatcher::HGCommandDispatcher(HGSystem* system, HGCommandReader* reader, TLKR::TLThread* thread)
    : system_(system), reader_(reader), thread_(thread) {}

HGCommandDispatcher::~HGCommandDispatcher() {}

// The body of the graphics thread. Each message is finished only after its work is done, which is
// what lets a sender wait for the result. Message 0 is finished as well before the loop ends, or
// RequestThreadEnd would not return.
void HGCommandDispatcher::Run(TLKR::TLThreadMessageQueue* queue) {
  for (;;) {
    TLKR::TLThreadMessage* message = queue->Receive(true);
    if (!message) continue;
    const tl_int32 id = message->GetId();
    switch (id) {
      case 0:
        ThreadEnd();
        break;
      case 1: {
        HGBeginThreadMessage* begin = static_cast<HGBeginThreadMessage*>(message);
        ThreadStart(begin->config, begin->factory, begin->device);
        break;
      }
      case 2:
        RunFrame(static_cast<HGExecDrawThreadMessage*>(message)->plan);
        break;
      case 3:
        OnSync();
        break;
      case 4:
        OnNotify();
        break;
      case 5:
        WatchdogPresent();
        break;
      case 6:
        OnSync();
        // Stored after the sync work with release order, so a thread that reads this ticket
        // through HasPassedSyncMark also sees what was done before it.
        __atomic_store_n(&marksPassed_, static_cast<HGSyncMarkThreadMessage*>(message)->ticket, __ATOMIC_RELEASE);
        break;
      default:
        break;
    }
    queue->Finish(message);
    if (id == 0) return;
  }
}

void HGCommandDispatcher::ThreadStart(HGSystemConfig* config, TLGR::TLSDObjectFactory** factoryOut,
                                      TLGR::TLDrawDevice** deviceOut) {
  // The graphics thread would announce itself as "HGSystemThread" here; this platform
  // names threads at creation only.
  hook_ = config->threadHook;
  if (hook_) hook_->OnThreadStart(config);

  TLGlobalAllocatorSlots::SetSecond(config->allocatorSecond);
  TLGlobalAllocatorSlots::SetThird(config->allocatorThird);
  TLGR::TLSDObjectFactory* factory = TLGR::TLSDObjectFactory::Make(nullptr);
  TLGR::TLDrawDevice* device = factory ? TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory) : nullptr;
  // A device that cannot be created is released and reported as null. The out pointers are filled
  // in either case, and HGSystem::Create decides by the null device that the system is not made.
  if (device && !device->Create(config->drawDeviceParam)) {
    device->ReleaseReference();
    device = nullptr;
  }
  *factoryOut = factory;
  *deviceOut = device;
  factory_ = factory;
  device_ = device;

  if (!thread_) return;  // the watchdog ticks only a dispatcher with a thread
  // The thread starts out without a body, since the watchdog that becomes its body needs the
  // thread in its constructor. If either cannot be made, the dispatcher works on without a
  // watchdog.
  TLKR::TLThread* watchdogThread = NewOn<TLKR::TLThread>(TLKR::TLGetThreadMessageHeap(), 16, nullptr, 0x4000u,
                                                         config->threadParameter, "HG_Watchdog", 0);
  if (!watchdogThread) return;
  watchdogThread->SetPriority(6);
  HGCommandDispatcherWatchdog* watchdog =
      NewOn<HGCommandDispatcherWatchdog>(TLKR::TLGetThreadMessageHeap(), 16, watchdogThread, this, kWatchdogPeriod);
  if (!watchdog) {
    DiscardUnstartedThread(watchdogThread, TLKR::TLGetThreadMessageHeap());
    return;
  }
  watchdogThread_ = watchdogThread;
  watchdog_ = watchdog;
  watchdogThread->SetRunnable(watchdog);
  watchdogThread->Start();
  // The exit event learns of the watchdog once it runs: a thread not yet started holds
  // its own lock, which the event's stop request takes after the event's lock.
  HGCommandDispatcherWatchdogFinishEvent* finish = HGCommandDispatcherWatchdogFinishEvent::GetInstance();
  finish->Set(watchdog, watchdogThread);
  finish->RegisterOnce();
}

void HGCommandDispatcher::ThreadEnd() {
  // Stops the watchdog (unless the exit already did) and clears the finish event.
  if (watchdogThread_) HGCommandDispatcherWatchdogFinishEvent::GetInstance()->StopAndClear();
  // The watchdog's tick calls into this dispatcher, so it has to be gone before the dispatcher is.
  // The thread is deleted before the watchdog, because the watchdog is the thread's body.
  if (watchdogThread_) {
    watchdogThread_->Wait(-1);
    DeleteOn(watchdogThread_, TLKR::TLGetThreadMessageHeap());
    watchdogThread_ = nullptr;
  }
  if (watchdog_) {
    DeleteOn(watchdog_, TLKR::TLGetThreadMessageHeap());
    watchdog_ = nullptr;
  }
  // The shaders, the vertex declaration and texture 0 are unbound while the device still exists.
  // The factory goes after the device that was made from it.
  if (device_) {
    device_->SetPixelShaderCached(nullptr);
    device_->SetVertexShaderCached(nullptr);
    device_->SetVertexDeclarationCached(nullptr);
    device_->SetTextureCached(0, nullptr);
    device_->ReleaseReference();
    device_ = nullptr;
  }
  if (factory_) {
    factory_->ReleaseReference();
    factory_ = nullptr;
  }
  // The graphics thread started the display layer when it made the device.
  if (thread_) WindowLocalReleaseThreadState();
}

// One frame: execute the recorded commands, draw the plan, present, report. The commands come
// first because they can create the very entities the plan draws, and can also create or replace
// the custom entity, which is why it is looked up only afterwards. A plan of 0 skips both drawing
// and presenting.
void HGCommandDispatcher::RunFrame(tl_uint32 plan) {
  if (hook_) hook_->OnFrameBegin();
  HGFrameProfile* profile = system_->GetFrameProfile();
  if (profile) {
    profile->Start(kHGTimerFrame);
    profile->Start(kHGTimerCommands);
  }
  const tl_int64 commandStart = HGNow();
  const HGStreamCounts counts = HGExecuteCommandStream(system_, system_->GetEntityManager(), reader_);
  if (profile) profile->Stop(kHGTimerCommands);
  const tl_int64 commandEnd = HGNow();

  HGCommandDispatcherCustomEntity* custom = system_->GetCustomEntity();
  if (custom) {
    custom->OnCommandsExecuted(HGCommandStats{commandStart, commandEnd, counts.creates, counts.commands});
    // The filter may swap the plan for another, or return 0 to drop drawing and presenting for
    // this frame.
    plan = custom->FilterDrawPlan(plan);
  }

  HGPresentPort* port = system_->GetPresentPort();
  tl_int32 presentResult = 0;
  bool presentTimer = false;
  if (plan != 0) {
    TLGR::TLTexture2D* texture = nullptr;
    if (!custom || custom->ShouldExecuteDrawPlan()) {
      if (profile) profile->Start(kHGTimerPlan);
      // The command buffer has been executed by now, so its whole memory serves as scratch space
      // for drawing the plan. Nothing may read the commands from here on.
      tl_uint8* base = reader_->GetBase();
      HGScratchArena arena{base, reader_->GetSize(), base, base + reader_->GetSize()};
      const tl_uint32 swap = HGDrawPlanParseDraw(system_, device_, plan, &arena);
      // The swap texture's picture is presented; none (or no such texture) presents the
      // device's default source.
      if (HGTextureEntity* entity = dynamic_cast<HGTextureEntity*>(
              swap ? system_->GetEntityManager()->FindLiveEntity(swap) : nullptr)) {
        texture = dynamic_cast<TLGR::TLTexture2D*>(entity->GetTexture());
      }
      if (profile) profile->Stop(kHGTimerPlan);
    }
    if (profile) profile->Start(kHGTimerPresent);
    presentTimer = true;
    const tl_uint32 mode = custom ? custom->GetPresentMode() : 0;
    HGPresentParameters parameters = {};  // a strategy may fill only its rates
    const bool hasParameters = custom && custom->GetPresentParameters(&parameters);
    bool presented = true;
    if (mode != 0) {
      // With a nonzero mode the port does the whole present in one call and its result goes to
      // OnFrameEnd. Mode 0 takes the other branch, in steps the custom entity can steer, and
      // leaves the result at 0.
      if (port) presentResult = port->Present(mode, texture, hasParameters ? &parameters : nullptr);
      lastPresentMode_ = mode;
    } else {
      lastPresentMode_ = 0;
      if (!custom || custom->UseWaitVSync()) {
        if (port) port->WaitVSync();
      } else if (port) {
        const tl_uint32 saved = device_ ? device_->GetRenderStateCached(TLGR::kTLRenderStatePresentInterval) : 0;
        const tl_uint32 target = custom->GetTargetFrame(port->GetCurrentFrame());
        // Waits one vertical sync at a time until the target frame is reached. The signed distance
        // survives a wrap of the frame number: target 2 and current 0xFFFFFFFE give 4, so it
        // waits, while a target already passed gives a negative distance and ends the loop. The
        // present interval is forced to 1 for these waits and the saved value is put back below.
        while (static_cast<tl_int32>(target - port->GetCurrentFrame()) > 0) {
          port->SetPresentIntervalCacheOnly(1);
          port->WaitVSync();
        }
        if (device_) device_->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, saved);
      }
      presented = !custom || custom->ShouldPresent();
      if (presented && port) port->PresentNow();
    }
    // A present restarts the watchdog's countdown. A frame the custom entity chose not to present
    // leaves it running, so a long series of those ends in a watchdog present.
    if (presented) {
      mutex_.Lock(-1);
      watchdogCounter_ = watchdogReload_;
      mutex_.Unlock();
    }
  }
  if (presentTimer && profile) profile->Stop(kHGTimerPresent);
  // The custom entity may have gone or been replaced during the frame, and the pointer would then
  // be stale; it is used only while it is still the registered one.
  if (custom && system_->GetCustomEntity() == custom) {
    HGFrameEndStats stats{commandStart, commandEnd, HGNow(), port ? port->GetCurrentFrame() : 0,
                          port ? port->GetPresentCount() : 0, presentResult};
    custom->OnFrameEnd(stats);
  }
  if (profile) profile->Stop(kHGTimerFrame);
}

void HGCommandDispatcher::WatchdogPresent() {
  mutex_.Lock(-1);
  // Tested again because the message waited in the queue: a frame presented in the meantime has
  // reloaded the counter, and the repeat is then not needed. Reloading here starts the next
  // countdown.
  const bool fire = watchdogCounter_ < 0;
  if (fire) watchdogCounter_ = watchdogReload_;
  mutex_.Unlock();
  if (!fire) return;
  // No source rectangle, no window override, both tolerances 1.0, the spare word 1.
  static const HGPresentParameters kParameters = {0, 0, 0, 0, nullptr, 1.0f, 1.0f, 1};
  if (HGPresentPort* port = system_->GetPresentPort()) port->Present(lastPresentMode_, nullptr, &kParameters);
}

// Runs on the watchdog thread, so it only counts and posts; the present itself is left to the
// graphics thread. With a reload value of 2, the ticks after a present give 1, 0 and -1, and the
// third posts message 5. Below zero the counter stands still, so no second message is posted until
// a present or the handler reloads it.
void HGCommandDispatcher::WatchdogTick() {
  if (!thread_) return;
  mutex_.Lock(-1);
  bool fire = false;
  if (watchdogCounter_ >= 0) fire = --watchdogCounter_ < 0;
  mutex_.Unlock();
  if (!fire) return;
  if (TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(5)) {
    thread_->PostMessage(message);
  }
}

tl_int32 HGCommandDispatcher::GetWatchdogCounter() {
  mutex_.Lock(-1);
  const tl_int32 value = watchdogCounter_;
  mutex_.Unlock();
  return value;
}

// Sending returns after the graphics thread has finished the message, posting returns at once. If
// no message can be allocated, the request is dropped.
void HGCommandDispatcher::Request(tl_int32 id, bool send) {
  TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(id);
  if (!message) return;
  if (send) {
    thread_->SendMessage(message);
  } else {
    thread_->PostMessage(message);
  }
}

void HGCommandDispatcher::RequestThreadStart(HGSystemConfig* config, TLGR::TLSDObjectFactory** factory,
                                             TLGR::TLDrawDevice** device) {
  if (!thread_) {
    ThreadStart(config, factory, device);
    return;
  }
  if (HGBeginThreadMessage* message = TLKR::TLNewThreadMessage<HGBeginThreadMessage>(config, factory, device)) {
    // Sent rather than posted: the message carries only pointers to the caller's config and
    // results, and HGSystem::Create reads the device as soon as this returns.
    thread_->SendMessage(message);
  }
}

void HGCommandDispatcher::RequestThreadEnd() {
  if (!thread_) {
    ThreadEnd();
    return;
  }
  Request(0, true);
}

void HGCommandDispatcher::RequestRunFrame(tl_uint32 plan) {
  if (!thread_) {
    RunFrame(plan);
    return;
  }
  if (HGExecDrawThreadMessage* message = TLKR::TLNewThreadMessage<HGExecDrawThreadMessage>(plan)) {
    // Posted, so the caller can record the next frame while this one is drawn. The Sync at the
    // start of Submit keeps it to one frame ahead.
    thread_->PostMessage(message);
  }
}

void HGCommandDispatcher::Sync() {
  if (!thread_) {
    OnSync();
    return;
  }
  Request(3, true);
}

// Returns a ticket that counts as passed once everything posted before it has been handled,
// without making the caller wait. Tickets count up by 1 and the queue keeps their order.
tl_uint64 HGCommandDispatcher::PostSyncMark() {
  if (!thread_) {
    OnSync();
    __atomic_store_n(&marksPassed_, ++marksPosted_, __ATOMIC_RELEASE);
    return marksPosted_;
  }
  HGSyncMarkThreadMessage* message = TLKR::TLNewThreadMessage<HGSyncMarkThreadMessage>(marksPosted_ + 1);
  // The count is raised only when there is a message to carry it, so no ticket is given out that
  // the graphics thread would not reach.
  if (!message) return marksPosted_;
  ++marksPosted_;
  thread_->PostMessage(message);
  return marksPosted_;
}

bool HGCommandDispatcher::HasPassedSyncMark(tl_uint64 ticket) const {
  // Greater also counts: when mark 5 has been passed, so have marks 3 and 4.
  return __atomic_load_n(&marksPassed_, __ATOMIC_ACQUIRE) >= ticket;
}

void HGCommandDispatcher::Notify() {
  if (!thread_) {
    OnNotify();
    return;
  }
  Request(4, false);
}

// ---------------------------------------------------------------------------------------
// System

bool HGSystem::CreateCore(const HGSystemConfig& config) {
  heap_ = config.heap;
  // Without a debug heap of its own, the profile and its group live on the main heap.
  debugHeap_ = config.debugHeap ? config.debugHeap : config.heap;
  if (!heap_) return false;
  TLGlobalAllocatorSlots::SetAllocator(config.allocator ? config.allocator : heap_);
  TLGlobalAllocatorSlots::SetFourth(config.allocatorFourth);
  entityManager_ = NewOn<HGEntityManager>(heap_, 128, config.entityCapacity, this, heap_);
  entityPool_ = NewOn<HGEntityPool>(heap_, 16, heap_);
  bufferSize_ = config.commandBufferSize;
  bufferA_ = TLAllocate(bufferSize_, 16, heap_);
  bufferB_ = TLAllocate(bufferSize_, 16, heap_);
  reader_ = NewOn<HGCommandReader>(heap_, 16);
  writer_ = NewOn<HGCommandWriter>(heap_, 16);
  // All parts are allocated first and tested together, so one place undoes a partial build.
  // Command buffers under 64 bytes are refused.
  if (!entityManager_ || !entityManager_->IsValid() || !entityPool_ || !bufferA_ || !bufferB_ || !reader_ || !writer_ ||
      bufferSize_ < 64) {
    DestroyCore();
    return false;
  }
  reader_->Reset(bufferA_, bufferSize_);
  writer_->Reset(bufferB_, bufferSize_);
  keepsRunBlocks_ = true;
  return true;
}

// Reuses a kept block only if both size and alignment match exactly; otherwise it allocates a new
// one. The last entry moves into the freed place: taking A from A, B, C leaves C, B. A reused
// block still holds its old contents.
void* HGSystem::TakeRunBlock(tl_size size, tl_size alignment) {
  for (tl_uint32 i = keptRunBlocks_; i-- > 0;) {
    RunBlock& kept = runBlocks_[i];
    if (kept.size != size || kept.alignment != alignment) continue;
    void* block = kept.block;
    kept = runBlocks_[--keptRunBlocks_];
    return block;
  }
  return TLAllocate(size, alignment, heap_);
}

// Size and alignment must be those the block was taken with, since they are what TakeRunBlock
// matches later. With all places full, or once teardown has begun, the block goes back to the
// heap.
void HGSystem::GiveRunBlock(void* block, tl_size size, tl_size alignment) {
  if (!block) return;
  if (keepsRunBlocks_ && keptRunBlocks_ < kRunBlockPlaces) {
    runBlocks_[keptRunBlocks_++] = RunBlock{block, size, alignment};
    return;
  }
  TLDeallocateToHeap(block, heap_);
}

void HGSystem::SetDevice(TLGR::TLSDObjectFactory* factory, TLGR::TLDrawDevice* device) {
  factory_ = factory;
  device_ = device;
  // A text drawer made earlier still has the previous device and must be told; one made later
  // takes the current device in GetTextDrawer.
  if (textDrawer_) textDrawer_->GetGlyphVectorRenderer().SetDrawDevice(device, heap_);
}

TLGR::TLTextDrawer* HGSystem::GetTextDrawer() {
  if (!textDrawer_ && heap_) {
    textDrawer_ = NewOn<TLGR::TLTextDrawer>(heap_, 16, device_, heap_);
    if (textDrawer_) textDrawer_->SetDrawingFlags(7);
  }
  return textDrawer_;
}

void HGSystem::DestroyCore() {
  // Switched off before the list is emptied: blocks that entities give back while they are
  // destroyed below then go straight to the heap and are not kept in a list nobody empties again.
  keepsRunBlocks_ = false;
  while (keptRunBlocks_ > 0) TLDeallocateToHeap(runBlocks_[--keptRunBlocks_].block, heap_);
  if (reader_) DeleteOn(reader_, heap_);
  if (writer_) DeleteOn(writer_, heap_);
  TLDeallocateToHeap(bufferA_, heap_);
  TLDeallocateToHeap(bufferB_, heap_);
  if (entityManager_) DeleteOn(entityManager_, heap_);
  // After the entities: the font entities unregister their fonts from it.
  if (textDrawer_) DeleteOn(textDrawer_, heap_);
  textDrawer_ = nullptr;
  // Last: its chunks go back once every entity has gone.
  if (entityPool_) DeleteOn(entityPool_, heap_);
  entityPool_ = nullptr;
  reader_ = nullptr;
  writer_ = nullptr;
  bufferA_ = bufferB_ = nullptr;
  entityManager_ = nullptr;
}

bool HGSystem::Create(HGSystemConfig* config) {
  if (!CreateCore(*config)) return false;
  // Made without a body because the dispatcher, which becomes the body, needs the thread pointer.
  // The body is set before the start.
  thread_ = NewOn<TLKR::TLThread>(heap_, 16, nullptr, config->threadStackSize, config->threadParameter,
                                  "ViviDizorera", config->threadUserValue);
  if (!thread_) {
    DestroyCore();
    return false;
  }
  thread_->SetPriority(config->threadPriority);
  dispatcher_ = NewOn<HGCommandDispatcher>(heap_, 16, this, reader_, thread_);
  if (!dispatcher_) {
    DiscardUnstartedThread(thread_, heap_);
    thread_ = nullptr;
    DestroyCore();
    return false;
  }
  thread_->SetRunnable(dispatcher_);
  thread_->Start();
  dispatcher_->RequestThreadStart(config, &factory_, &device_);
  // The graphics thread is idle again: the port it presents through can be set. A system
  // without a draw device would never present: it is not made.
  if (device_) devicePort_ = NewOn<HGDrawDevicePresentPort>(heap_, 16, device_);
  if (!devicePort_) {
    if (!device_) TLTrace("HG: the system is not made: the draw device could not be created");
    // From here on the thread is running, so undoing takes the full Destroy, which ends it;
    // DestroyCore alone was enough for the failures above.
    Destroy();
    return false;
  }
  presentPort_ = devicePort_;

  // The profile is optional: if it cannot be allocated the system still works, and Submit and
  // RunFrame test for it.
  if (void* block = TLAllocate(sizeof(HGFrameProfile), 16, debugHeap_)) {
    HGDebugItemGroup* group = NewOn<HGDebugItemGroup>(debugHeap_, 16);
    profile_ = ::new (block) HGFrameProfile(this, group);
  }
  return true;
}

// The Sync must come before the swap, since the graphics thread may still be reading from, or
// using as scratch space, the buffer that the writer gets next.
void HGSystem::Submit(tl_uint32 plan) {
  dispatcher_->Sync();
  writer_->WriteEndPacket();
  // Taken before the resets lose the positions: the bytes from the header pointer to the buffer's
  // end, and those from its start to the cursor. In a buffer of 1024 with the header at 1000 and
  // the cursor at 200 they are 24 and 200.
  streamStats_[0] = static_cast<tl_uint32>(writer_->GetBase() + writer_->GetSize() -
                                           reinterpret_cast<tl_uint8*>(writer_->header));
  streamStats_[1] = static_cast<tl_uint32>(writer_->cursor - writer_->GetBase());
  void* written = writer_->GetBase();
  void* read = reader_->GetBase();
  // The buffers change places: the graphics thread reads what was just written, and recording goes
  // on in the one it has finished with.
  reader_->Reset(written, bufferSize_);
  writer_->Reset(read, bufferSize_);
  if (profile_) profile_->FlipPage();
  dispatcher_->Notify();
  __atomic_store_n(&submitting_, 1, __ATOMIC_RELEASE);
  dispatcher_->RequestRunFrame(plan);
  __atomic_store_n(&submitting_, 0, __ATOMIC_RELEASE);
}

void HGSystem::Destroy() {
  // Runs what was still recorded, so that the releases below go into a fresh buffer.
  Submit(0);
  bool released = false;
  for (tl_uint32& handle : surfaceHandles_) {
    if (handle) {
      HGCommandWriter::ReleaseEntity(writer_, handle);
      released = true;
    }
    handle = 0;
  }
  (void)released;
  // The releases are only recorded commands until this frame executes them. Submit merely posts
  // the frame, so the Sync after it waits until they are done.
  Submit(0);
  dispatcher_->Sync();
  dispatcher_->Notify();
  if (customEntity_) customEntity_->Release();  // clears the member when it dies
  customEntity_ = nullptr;
  if (profile_) {
    DeleteOn(profile_, debugHeap_);
    profile_ = nullptr;
  }
  // The device is released on the graphics thread, where it was made. The thread is joined before
  // the port and the dispatcher are deleted, because its frames and watchdog presents use both.
  dispatcher_->RequestThreadEnd();
  if (thread_) {
    thread_->Wait(-1);
    DeleteOn(thread_, heap_);
    thread_ = nullptr;
  }
  factory_ = nullptr;
  device_ = nullptr;
  presentPort_ = nullptr;
  if (devicePort_) {
    DeleteOn(devicePort_, heap_);
    devicePort_ = nullptr;
  }
  DeleteOn(dispatcher_, heap_);
  dispatcher_ = nullptr;
  DestroyCore();
}

void HGSystem::Delete(HGSystem* system) {
  if (!system) return;
  // Read first, because the system's memory is returned to this very heap.
  TLKR::TLAllocator* heap = system->heap_;
  system->Destroy();
  DeleteOn(system, heap);
}

// Gives a printable name in each case: handle 0, a handle without an entity and a class without a
// name all yield "INVALID".
const char* HGSystem::GetEntityClassName(tl_uint32 handle) const {
  if (handle == 0) return "INVALID";
  HGEntity* entity = entityManager_ ? entityManager_->GetEntity(handle) : nullptr;
  if (!entity) return "INVALID";
  const char* name = entity->GetRuntimeClass()->GetName();
  return name ? name : "INVALID";
}

HGSystemHandle* HGSystem::New(HGSystemConfig* config) {
  if (!config->heap) return nullptr;
  HGSystem* system = NewOn<HGSystem>(config->heap, 128);
  if (!system) return nullptr;
  if (!system->Create(config)) {
    // Create has already undone its own work when it fails, so only the object is deleted here;
    // Delete would run Destroy a second time.
    DeleteOn(system, config->heap);
    return nullptr;
  }
  system->Submit(0);
  HGSystemHandle* handle = NewOn<HGSystemHandle>(config->heap, 128, system);
  if (!handle) {
    Delete(system);
    return nullptr;
  }
  system->CreateDefaultSurfaceEntities();
  return handle;
}

// The mutex stays locked for the life of the handle and is released only after the system has been
// deleted.
HGSystemHandle::HGSystemHandle(HGSystem* system) : system_(system) { mutex_.Lock(-1); }

HGSystemHandle::~HGSystemHandle() {
  HGSystem::Delete(system_);
  system_ = nullptr;
  mutex_.Unlock();
}

void HGSystemHandle::Delete(HGSystemHandle* handle) {
  if (!handle) return;
  // Fetched before the deletion, since the handle's destructor deletes the system that knows the
  // heap.
  TLKR::TLAllocator* heap = handle->system_->GetHeap();
  DeleteOn(handle, heap);
}

}  // namespace TLHG
