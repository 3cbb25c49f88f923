// The world character manager's two worker threads and the world lock.
//
// ChrProxyThreadMan ("ChrProxyThreadMan::Thread") runs characters' physics-proxy steps
// from a request list when sent a work message; ChrInsManThread
// ("ChrInsManThread::Thread") runs one character update of the manager per run request
// under the world lock. The manager makes both with itself and ends both with itself;
// it never sends them work, so every character step runs on the main thread.
//
// Message ids: 0 work (the proxy worker) or run one update (the update worker), 1 quit;
// any other id is finished and ignored.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace NS_ZARN {

class ChrIns;
class WorldChrManImp;

// The recursive lock the world update runs under (owner thread, count, mutex).
class WorldLock {
 public:
  void Lock();
  void Unlock();
  // 0 when no thread holds it.
  tl_uint32 GetOwner() const;

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  tl_uint32 owner_ = 0;
  tl_int32 count_ = 0;
};
WorldLock& GetWorldLock();

// The priority level of both workers: one step above normal.
constexpr tl_int32 kChrWorkerPriority = 4;

class ChrProxyThreadMan : public TLKR::TLRunnable {
 public:
  enum : tl_int32 { kMessageWork = 0, kMessageQuit = 1 };
  static constexpr tl_uint32 kStackSize = 0xC000;

  struct Request {
    ChrIns* chr;
    tl_uint32 word;
    tl_uint8 done;
  };

  ChrProxyThreadMan();
  ~ChrProxyThreadMan() override;
  ChrProxyThreadMan(const ChrProxyThreadMan&) = delete;
  ChrProxyThreadMan& operator=(const ChrProxyThreadMan&) = delete;

  void Run(TLKR::TLThreadMessageQueue* queue) override;

  void Lock() { lock_.Lock(-1); }
  void Unlock() { lock_.Unlock(); }
  // Appends a request for the character under the lock; false when no room is left.
  bool AddRequest(ChrIns* chr, tl_uint32 word = 0);
  // Posts a work message; false when the message could not be made.
  bool PostWork();
  // Marks the character as waited for (under the lock).
  void SetWaitedChr(ChrIns* chr);
  // Waits (without time-out) for the waited character's step, or for the idle signal.
  void WaitStepDone() { stepDone_.Lock(-1); }
  void WaitIdle() { idle_.Lock(-1); }
  // True when the signal is set now.
  bool IsIdle() { return idle_.TryLock() == 0; }
  bool IsStepDone() { return stepDone_.TryLock() == 0; }
  // Requests with the done byte set, and the waited character (under the lock).
  tl_int32 CountDone();
  ChrIns* GetWaitedChr();
  // Resets the step-done signal before a new wait.
  void ResetStepDone() { stepDone_.Set(false); }
  TLKR::TLThread* GetThread() const { return thread_; }

 private:
  static constexpr tl_int32 kMaxRequests = 256;

  TLKR::TLThread* thread_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLKR::TLPlainConditionSignal stepDone_;
  TLKR::TLPlainConditionSignal idle_;
  ChrIns* waited_ = nullptr;
  Request* requests_ = nullptr;  // kMaxRequests, in the order added
  tl_int32 requestCount_ = 0;
};

class ChrInsManThread : public TLKR::TLRunnable {
 public:
  enum : tl_int32 { kMessageRun = 0, kMessageQuit = 1 };
  static constexpr tl_uint32 kStackSize = 0x18000;

  // The manager whose UpdateCharacters a run request runs (may be null: nothing runs).
  explicit ChrInsManThread(WorldChrManImp* manager);
  ~ChrInsManThread() override;
  ChrInsManThread(const ChrInsManThread&) = delete;
  ChrInsManThread& operator=(const ChrInsManThread&) = delete;

  void Run(TLKR::TLThreadMessageQueue* queue) override;

  // The caller's side of a run: frame time, done cleared, signal reset, message 0 posted.
  bool RequestRun(tl_float32 dt);
  // Posts a message of any id (for callers that keep the protocol themselves).
  bool PostMessage(tl_int32 id);
  void WaitDone() { doneSignal_.Lock(-1); }
  bool IsDoneSignalled() { return doneSignal_.TryLock() == 0; }
  bool IsDone() const { return __atomic_load_n(&done_, __ATOMIC_ACQUIRE); }
  TLKR::TLThread* GetThread() const { return thread_; }

  tl_float32 frameTime = 0.0f;

 private:
  WorldChrManImp* manager_;
  TLKR::TLThread* thread_ = nullptr;
  TLKR::TLPlainConditionSignal doneSignal_;
  bool done_ = false;
};

}  // namespace NS_ZARN
