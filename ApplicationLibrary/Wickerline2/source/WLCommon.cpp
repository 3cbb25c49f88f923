/*
 * Supplies what the middleware's threads and managers share: settings, a heap, a counter, a
 * worker-thread base and an exit hook. Title values are stored first, then copied into the
 * configuration when its first user asks for it, so a later change to the record does not reach a
 * configuration that already exists. Worker threads take their heap and priority from that
 * configuration on Start, which means starting a thread can be what builds it. The singleton lock
 * guards both the title record and the building of the singletons, while each object has a lock of
 * its own for its fields.
 */
#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"

#include <cstdlib>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace {

TLWLD::TitleValues g_title = TLWLD::GetDefaultTitleValues();
// Stays false until SetTitleValues runs; until then the holder asks for fresh defaults instead of
// using g_title, so the environment is read when the configuration is built.
bool g_titleSet = false;

bool ReadBoolProperty(const tl_wchar* key, bool defaultValue) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  return properties ? properties->GetBool(key, defaultValue) : defaultValue;
}

tl_int32 ReadIntProperty(const tl_wchar* key) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  return properties ? properties->GetInt(key, 0) : 0;
}

// The configuration singleton; built with the title record current at that moment.
struct ConfigurationHolder {
  // Runs inside Singleton::Get, which holds the singleton lock. SetTitleValues takes the same
  // lock, so the record cannot change halfway through this copy.
  ConfigurationHolder() : configuration(g_titleSet ? g_title : TLWLD::GetDefaultTitleValues()) {}
  TLWLD::Configuration configuration;
};

}  // namespace

TLWLD::TitleValues TLWLD::GetDefaultTitleValues() {
  TitleValues values;
  const char* signature = std::getenv("GLOAMWARD_TITLE_SIGNATURE");
  values.titleSignature = signature ? signature : "";
  return values;
}

// Only the text pointers are stored, so the caller's strings must stay valid until the
// configuration has been built and has copied them.
void TLWLD::SetTitleValues(const TitleValues& values) {
  TLScopedLock lock(TLGetSingletonLock());
  g_title = values;
  g_titleSet = true;
}

// ---- configuration ----

TLWLD::Configuration::Configuration(const TitleValues& title, TLSY::TLTimer* timer)
    : heap_(title.heap ? title.heap : TLGetDefaultHeap()),
      communicationId_(heap_),
      titleSignature_(heap_),
      timer_(timer ? timer : TLSY::TLGetWallTimer()) {
  // The strings were constructed with heap_, so heap_ has to stay declared ahead of them in the
  // class. Both setters turn a null text into an empty one.
  SetCommunicationId(title.communicationId, kTLTextEncodingNative);
  SetTitleSignature(title.titleSignature, kTLTextEncodingNative);
  dataPort_ = title.dataPort;
  heartBeat_ = title.heartBeat;
  lightSessionTime_ = title.titleFloat;
  threadPriority_ = title.threadPriority;
  // Decided once, from the signature given at construction; HasTitleSignature looks at the current
  // text instead.
  rankingEnabled_ = !titleSignature_.empty();
  mainTempHeap_ = ReadIntProperty(u"Wickerline2.MainThread.TempHeapSize");
  eventTempHeap_ = ReadIntProperty(u"Wickerline2.EventThread.TempHeapSize");
  surveillanceTempHeap_ = ReadIntProperty(u"Wickerline2.SurveillanceThread.TempHeapSize");
  tl_int64 frequency = timer_ ? timer_->GetFrequency() : 1000;
  // A 10,000,000 Hz timer gives 10,000 ticks per millisecond, and a missing timer counts as 1000
  // Hz, which gives 1. The division drops any remainder.
  ticksPerMillisecond_ = frequency > 0 ? static_cast<tl_uint64>(frequency) / 1000u : 0;
  // A clock slower than a kilohertz would divide by zero; count its ticks as milliseconds.
  if (ticksPerMillisecond_ == 0) ticksPerMillisecond_ = 1;
}

TLWLD::Configuration::~Configuration() {
  // The signature is a secret: wipe it before its storage goes back to the heap.
  for (char& c : titleSignature_) c = 0;
}

// The third argument may be an expression, not just a field. The result is copied before the guard
// releases the lock, so a caller never holds a reference into the record.
#define WL_GETTER(Type, Name, field)         \
  Type TLWLD::Configuration::Name() {       \
    TLScopedLock lock(lock_);               \
    return field;                           \
  }
WL_GETTER(TLKR::TLAllocator*, GetHeap, heap_)
WL_GETTER(TLTX::TLBasicStringA, GetCommunicationId, communicationId_)
WL_GETTER(bool, HasTitleSignature, !titleSignature_.empty())
WL_GETTER(tl_uint16, GetDataPort, dataPort_)
WL_GETTER(tl_uint16, GetSystemLinkPort, systemLinkPort_)
WL_GETTER(tl_float32, GetRequestTimeout, requestTimeout_)
WL_GETTER(tl_float32, GetSystemLinkSearchInterval, systemLinkSearchInterval_)
WL_GETTER(tl_float32, GetMemberTimeout, memberTimeout_)
WL_GETTER(tl_float32, GetMemberCheckInterval, memberCheckInterval_)
WL_GETTER(tl_float32, GetSystemLinkValueA, systemLinkValueA_)
WL_GETTER(tl_float32, GetSystemLinkValueB, systemLinkValueB_)
WL_GETTER(tl_uint32, GetEventThreadStackSize, eventThreadStackSize_)
WL_GETTER(bool, IsRankingEnabled, rankingEnabled_)
WL_GETTER(bool, IsVoiceChatEnabled, voiceChat_)
WL_GETTER(tl_float32, GetSessionStateTimeout, sessionStateTimeout_)
WL_GETTER(tl_float32, GetLightSessionTime, lightSessionTime_)
WL_GETTER(tl_int32, GetThreadPriority, threadPriority_)
WL_GETTER(tl_int32, GetMainThreadTempHeapSize, mainTempHeap_)
WL_GETTER(tl_int32, GetEventThreadTempHeapSize, eventTempHeap_)
WL_GETTER(tl_int32, GetSurveillanceThreadTempHeapSize, surveillanceTempHeap_)
WL_GETTER(tl_uint64, GetTicksPerMillisecond, ticksPerMillisecond_)
#undef WL_GETTER

tl_int32 TLWLD::Configuration::GetConnectionQuality(tl_int32 measured) {
  TLScopedLock lock(lock_);
  // The limits must stay in ascending order, because the first one above the value wins. A
  // measured 120 passes 50 and 100, stops at 150 with i = 2 and gives 4 - 2 = 2; exactly 200 gives
  // 0.
  for (tl_int32 i = 0; i < 4; ++i) {
    if (measured < quality_[i]) return 4 - i;
  }
  return 0;
}

bool TLWLD::Configuration::IsHeartBeatEnabled() {
  {
    // The lock covers just the title's flag and is released before the property lookup. The
    // property is read on each call, so a change to it takes effect without a new configuration.
    TLScopedLock lock(lock_);
    if (!heartBeat_) return false;
  }
  return ReadBoolProperty(u"Wickerline2.Socket.HeartBeat", true);
}

bool TLWLD::Configuration::IsMemberSyncCheckEnabled() {
  return ReadBoolProperty(u"Wickerline2.Matching.MemberSyncCheck", true);
}

tl_uint64 TLWLD::Configuration::GetNowMilliseconds() {
  tl_uint64 ticks = GetTicksPerMillisecond();
  // With 10,000 ticks per millisecond, a counter of 25,000,000 gives 2500. Without a timer the
  // result is 0.
  tl_int64 counter = timer_ ? timer_->GetCounter() : 0;
  return static_cast<tl_uint64>(counter) / ticks;
}

void TLWLD::Configuration::SetCommunicationId(const char* text, tl_uint8 encoding) {
  TLScopedLock lock(lock_);
  communicationId_.assign(text ? text : "");
  communicationId_.SetEncoding(encoding);
}

void TLWLD::Configuration::SetTitleSignature(const char* text, tl_uint8 encoding) {
  TLScopedLock lock(lock_);
  titleSignature_.assign(text ? text : "");
  titleSignature_.SetEncoding(encoding);
}

TLWLD::Configuration* TLWLD::GetConfiguration() { return &Singleton<ConfigurationHolder>::Get()->configuration; }

void TLWLD::DestroyConfiguration() { Singleton<ConfigurationHolder>::Destroy(); }

TLKR::TLAllocator* TLWLD::GetMiddlewareHeap() { return GetConfiguration()->GetHeap(); }

// ---- counter ----

tl_int32 TLWLD::ReferenceCounter::AddRef() {
  TLScopedLock lock(lock_);
  return ++count_;
}

tl_int32 TLWLD::ReferenceCounter::Release() {
  TLScopedLock lock(lock_);
  // Stops at zero instead of going negative. A release at zero also returns 0, so the result alone
  // does not tell the last release from a surplus one.
  if (count_ != 0) --count_;
  return count_;
}

tl_int32 TLWLD::ReferenceCounter::GetCount() {
  TLScopedLock lock(lock_);
  return count_;
}

void TLWLD::ReferenceCounter::ResetCount() {
  TLScopedLock lock(lock_);
  count_ = 0;
}

// ---- worker thread ----

TLWLD::Thread::Thread(const char* name, tl_uint32 stackSize, tl_int32 period)
    : name_(name), period_(period), stackSize_(stackSize) {
  name_.SetEncoding(kTLTextEncodingNative);
}

// By now the derived part is already destroyed, so a class whose loop may still call its Update
// has to call Stop in its own destructor.
TLWLD::Thread::~Thread() { Stop(); }

void TLWLD::Thread::Run(TLKR::TLThreadMessageQueue*) {
  OnBegin();
  while (running_.load(std::memory_order_acquire)) {
    Update();
    // The flag is checked again after the cycle: a stop requested during Update shortens the sleep
    // to the minimum. One requested during the sleep is noticed when the sleep ends, so Stop can
    // wait for up to a full period.
    TLSleepMicroseconds(running_.load(std::memory_order_acquire) ? period_ : 1);
  }
  OnEnd();
}

bool TLWLD::Thread::Start() {
  TLScopedLock lock(lock_);
  if (thread_) return false;
  TLKR::TLAllocator* heap = GetMiddlewareHeap();
  tl_int32 priority = GetConfiguration()->GetThreadPriority();
  void* block = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), heap);
  if (!block) return false;
  TLKR::TLThread* thread =
      stackSize_ == 0 ? ::new (block) TLKR::TLThread(this, priority, name_.c_str(), tempHeapSize_)
                      : ::new (block) TLKR::TLThread(this, stackSize_, priority, name_.c_str(), tempHeapSize_);
  // The pointer and both flags are set before the engine thread starts. If running_ were set
  // afterwards, Run could find it false and end without a single cycle.
  thread_ = thread;
  started_.store(true, std::memory_order_release);
  running_.store(true, std::memory_order_release);
  thread->Start();
  return true;
}

void TLWLD::Thread::Stop() {
  TLScopedLock lock(lock_);
  if (!thread_) return;
  // The flag has to be cleared before the wait, or the loop would not end. RequestStop alone
  // leaves thread_ in place, so Stop is still needed to free the thread and allow another Start.
  running_.store(false, std::memory_order_release);
  thread_->Wait(-1);
  // Start built the object in a raw block with placement new, so the destructor and the release of
  // the block are separate steps here.
  thread_->~TLThread();
  TLDeallocate(thread_);
  thread_ = nullptr;
  started_.store(false, std::memory_order_release);
}

// ---- exit listener ----

void TLWLD::ExitEvent::Register() {
  TLScopedLock lock(lock_);
  if (registered_) return;
  // The flag is set on success only, so a refused registration can be tried again.
  if (TLSY::TLGetRuntime()->RegisterExitListener(this, 0)) registered_ = true;
}

bool TLWLD::ExitEvent::IsRegistered() {
  TLScopedLock lock(lock_);
  return registered_;
}

void TLWLD::ExitEvent::OnExit() {
  TLWL::WLStopMainThread();
  TLWL::WLStopSurveillance();
  TLWL::WLStopEventThread();
}

TLWLD::ExitEvent* TLWLD::GetExitEvent() {
  // Static storage that is never destroyed: the runtime keeps the listener until its
  // own end.
  alignas(ExitEvent) static unsigned char storage[sizeof(ExitEvent)];
  static std::atomic<ExitEvent*> instance{nullptr};
  ExitEvent* event = instance.load(std::memory_order_acquire);
  if (event) return event;
  TLScopedLock lock(TLGetSingletonLock());
  // A second look under the lock: another thread may have built the listener since the first load.
  // The release store pairs with the acquire load above, so a thread that sees the pointer also
  // sees a finished object.
  event = instance.load(std::memory_order_relaxed);
  if (!event) {
    event = ::new (static_cast<void*>(storage)) ExitEvent();
    instance.store(event, std::memory_order_release);
  }
  return event;
}

void TLWLD::RegisterExitEvent() { GetExitEvent()->Register(); }
