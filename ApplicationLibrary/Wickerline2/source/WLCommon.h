// The shared foundation of the network middleware: the worker-thread base every middleware
// thread derives from, the configuration record with the title's values, the middleware
// heap, the counter class, the lazily built singletons and the exit listener.
//
// Singletons live in static storage reserved for each; an accessor builds its instance
// under the engine's singleton lock and registers the destroy function with the
// runtime's exit list. Destroying clears the instance pointer and sets the destroyed
// flag, so a manager stopped explicitly is not destroyed twice and the next accessor
// call builds a fresh one.
#pragma once

#include <atomic>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLSY {
class TLTimer;
}

namespace TLWLD {

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> LightMutex;

// The values the title gives the middleware. The game fills the record before the
// middleware's first use (SetTitleValues); without it the defaults below hold. The
// title signature is a secret of the title: it comes from a setting outside the
// repository, is stored only, and is never shown or logged.
struct TitleValues {
  TLKR::TLAllocator* heap = nullptr;  // null: the engine's default heap
  tl_uint16 dataPort = 1412;
  bool heartBeat = true;
  const char* communicationId = "";
  const char* titleSignature = "";
  tl_float32 titleFloat = 10.0f;
  tl_int32 threadPriority = 3;
};

// The record the middleware uses when the game supplied none: the default values, with
// the title signature taken from the environment variable GLOAMWARD_TITLE_SIGNATURE
// (empty when unset, which leaves ranking off).
TitleValues GetDefaultTitleValues();
// Replaces the title record; takes effect for a configuration built afterwards. The
// texts are copied by the configuration, not by this call.
void SetTitleValues(const TitleValues& values);

// The middleware's configuration: fixed values of the title and three temporary-heap
// sizes from system properties. Every getter reads under the record's lock.
class Configuration {
 public:
  // The timer gives the counter frequency and the millisecond clock (the runtime's
  // timer when null).
  explicit Configuration(const TitleValues& title, TLSY::TLTimer* timer = nullptr);
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;
  ~Configuration();

  TLKR::TLAllocator* GetHeap();
  TLTX::TLBasicStringA GetCommunicationId();
  bool HasTitleSignature();
  tl_uint16 GetDataPort();
  tl_uint16 GetSystemLinkPort();
  tl_float32 GetRequestTimeout();
  tl_float32 GetSystemLinkSearchInterval();
  tl_float32 GetMemberTimeout();
  tl_float32 GetMemberCheckInterval();
  tl_float32 GetSystemLinkValueA();
  tl_float32 GetSystemLinkValueB();
  tl_uint32 GetEventThreadStackSize();
  bool IsRankingEnabled();
  bool IsVoiceChatEnabled();
  tl_float32 GetSessionStateTimeout();
  tl_float32 GetLightSessionTime();
  tl_int32 GetThreadPriority();
  // The connection quality of a measured value: 4 below 50, 3 below 100, 2 below 150,
  // 1 below 200, otherwise 0.
  tl_int32 GetConnectionQuality(tl_int32 measured);
  tl_int32 GetMainThreadTempHeapSize();
  tl_int32 GetEventThreadTempHeapSize();
  tl_int32 GetSurveillanceThreadTempHeapSize();
  tl_uint64 GetTicksPerMillisecond();

  // False when the title's heartbeat flag is false; otherwise the system property
  // "Wickerline2.Socket.HeartBeat" (default true).
  bool IsHeartBeatEnabled();
  // The system property "Wickerline2.Matching.MemberSyncCheck" (default true).
  bool IsMemberSyncCheckEnabled();
  // The timer's counter divided by the ticks per millisecond.
  tl_uint64 GetNowMilliseconds();

  void SetCommunicationId(const char* text, tl_uint8 encoding);
  void SetTitleSignature(const char* text, tl_uint8 encoding);

 private:
  TLKR::TLAllocator* heap_;
  TLTX::TLBasicStringA communicationId_;
  TLTX::TLBasicStringA titleSignature_;
  tl_uint16 dataPort_ = 1412;
  tl_uint16 systemLinkPort_ = 0;
  tl_float32 requestTimeout_ = 30.0f;
  tl_float32 systemLinkSearchInterval_ = 3.0f;
  tl_float32 memberTimeout_ = 15.0f;
  tl_float32 memberCheckInterval_ = 4.0f;
  tl_float32 systemLinkValueA_ = 35.0f;
  tl_float32 systemLinkValueB_ = 25.0f;
  tl_uint32 eventThreadStackSize_ = 8192;
  bool rankingEnabled_ = false;
  bool heartBeat_ = true;
  bool voiceChat_ = false;
  tl_float32 sessionStateTimeout_ = 5.0f;
  tl_float32 lightSessionTime_ = 10.0f;
  tl_int32 threadPriority_ = 3;
  tl_int32 quality_[4] = {50, 100, 150, 200};
  tl_int32 mainTempHeap_ = 0;
  tl_int32 eventTempHeap_ = 0;
  tl_int32 surveillanceTempHeap_ = 0;
  tl_uint64 ticksPerMillisecond_ = 1;
  TLSY::TLTimer* timer_;
  LightMutex lock_;
};

Configuration* GetConfiguration();
// Destroys the configuration singleton (the runtime's exit list calls it).
void DestroyConfiguration();
// The heap of every middleware object and container.
TLKR::TLAllocator* GetMiddlewareHeap();

// A lazily built singleton in static storage (see the head of this file).
template <class T>
class Singleton {
 public:
  static T* Get() {
    T* instance = instance_.load(std::memory_order_acquire);
    if (instance) return instance;
    TLScopedLock lock(TLGetSingletonLock());
    instance = instance_.load(std::memory_order_relaxed);
    if (!instance) {
      destroyed_.store(false, std::memory_order_relaxed);
      instance = ::new (static_cast<void*>(storage_)) T();
      instance_.store(instance, std::memory_order_release);
      TLSY::TLGetRuntime()->RegisterExitFunction(&Singleton::Destroy, 1);
    }
    return instance;
  }
  // The instance when it exists; null otherwise (builds nothing).
  static T* Peek() { return instance_.load(std::memory_order_acquire); }
  static void Destroy() {
    T* instance = nullptr;
    {
      TLScopedLock lock(TLGetSingletonLock());
      if (destroyed_.load(std::memory_order_relaxed)) return;
      instance = instance_.load(std::memory_order_relaxed);
      if (!instance) return;
      destroyed_.store(true, std::memory_order_relaxed);
    }
    // The destructor runs outside the singleton lock: it may stop a thread whose cycle
    // uses other singletons.
    instance->~T();
    instance_.store(nullptr, std::memory_order_release);
  }

 private:
  alignas(T) static inline unsigned char storage_[sizeof(T)];
  static inline std::atomic<T*> instance_{nullptr};
  static inline std::atomic<bool> destroyed_{false};
};

// The counter of the request queue and of several session-layer classes. It never
// deletes its object; the owner does when the count tells it to.
class ReferenceCounter {
 public:
  ReferenceCounter() {}
  ReferenceCounter(const ReferenceCounter&) = delete;
  ReferenceCounter& operator=(const ReferenceCounter&) = delete;
  virtual ~ReferenceCounter() {}
  // The count plus one; returns the new count.
  virtual tl_int32 AddRef();
  // The count minus one unless already 0; returns the new count.
  virtual tl_int32 Release();
  virtual tl_int32 GetCount();
  void ResetCount();

 private:
  tl_int32 count_ = 0;
  LightMutex lock_;
};

// The base of every middleware worker thread: Update runs once per cycle, followed by a
// sleep of the period (microseconds, rounded up to whole milliseconds by the engine
// sleep). Start and Stop are serialised by the thread's lock; a cycle must never call
// them on its own thread object.
class Thread : public TLKR::TLRunnable {
 public:
  Thread(const char* name, tl_uint32 stackSize, tl_int32 period);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  ~Thread() override;
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  // One cycle of work.
  virtual void Update() = 0;

  void SetTempHeapSize(tl_int32 size) { tempHeapSize_ = size; }
  // False when an engine thread exists already or cannot be made.
  bool Start();
  // Clears the running flag; the loop ends after the current cycle. Does not wait.
  void RequestStop() { running_.store(false, std::memory_order_release); }
  // Clears the running flag and waits for the engine thread to end, then destroys it.
  void Stop();
  // Whether an engine thread exists. Read without the lock, so a cycle may ask (an event
  // callback that posts does, through the event manager) while Stop waits for it.
  bool IsStarted() const { return started_.load(std::memory_order_acquire); }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }

  const char* GetName() const { return name_.c_str(); }
  tl_uint32 GetStackSize() const { return stackSize_; }
  tl_int32 GetPeriod() const { return period_; }
  // The milliseconds slept after a cycle that ran to its end.
  tl_uint32 GetSleepMilliseconds() const { return TLKR::TLThreadTraits::SleepMilliseconds(period_); }

 private:
  TLTX::TLBasicStringA name_;
  TLKR::TLThread* thread_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> started_{false};
  tl_int32 period_;
  tl_uint32 stackSize_;
  tl_int32 tempHeapSize_ = 0;
  LightMutex lock_;
};

// The middleware's exit listener: at program exit it stops the middleware's threads.
class ExitEvent : public TLSY::TLExitEventListener {
 public:
  ExitEvent() {}
  // Adds itself to the runtime's exit listeners once.
  void Register();
  bool IsRegistered();
  void Notify() override { OnExit(); }
  // Stops the main thread, then the surveillance, then the event thread.
  virtual void OnExit();

 private:
  bool registered_ = false;
  LightMutex lock_;
};

ExitEvent* GetExitEvent();
void RegisterExitEvent();

}  // namespace TLWLD
