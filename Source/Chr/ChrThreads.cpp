/*
 * Two message-driven worker threads and a lock that its holder may take again. Each worker is
 * created and started in its owner's constructor, sleeps on its message queue in Run, and is ended
 * by a quit message in the destructor. The proxy worker drains a shared request list, holding the
 * list lock only while it picks or marks an entry. The update worker does one manager update per
 * accepted run message under the world lock, then publishes a done flag and a signal.
 */
#include "Source/Chr/ChrThreads.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Havok/ZarnHavokManImp.h"

namespace NS_ZARN {

// ---- the world lock

void WorldLock::Lock() {
  const tl_uint32 self = TLGetCurrentThreadId();
  // Only the running thread ever stores its own id here, so a match proves it already holds the
  // mutex and may touch count_.
  if (__atomic_load_n(&owner_, __ATOMIC_ACQUIRE) == self) {
    ++count_;
    return;
  }
  mutex_.Lock(-1);
  __atomic_store_n(&owner_, self, __ATOMIC_RELEASE);
  count_ = 1;
}

void WorldLock::Unlock() {
  if (__atomic_load_n(&owner_, __ATOMIC_ACQUIRE) != TLGetCurrentThreadId()) return;
  // After two nested Lock calls count_ is 2: the first Unlock leaves 1 and returns, the second
  // reaches 0 and releases.
  if (--count_ > 0) return;
  // Cleared while the mutex is still held; afterwards it could overwrite the id of the next
  // holder.
  __atomic_store_n(&owner_, 0u, __ATOMIC_RELEASE);
  mutex_.Unlock();
}

tl_uint32 WorldLock::GetOwner() const { return __atomic_load_n(&owner_, __ATOMIC_ACQUIRE); }

WorldLock& GetWorldLock() {
  static WorldLock lock;
  return lock;
}

namespace {

// Posts a message of the id to the thread; false when it could not be made.
bool PostId(TLKR::TLThread* thread, tl_int32 id) {
  if (!thread) return false;
  TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(id);
  if (!message) return false;
  thread->PostMessage(message);
  return true;
}

// Quits the thread, waits for it without time-out and frees it.
void EndThread(TLKR::TLThread*& thread, tl_int32 quitId) {
  if (!thread) return;
  // The wait lets Run return before the thread object is freed and the caller destroys the signals
  // Run uses.
  if (PostId(thread, quitId)) thread->Wait(-1);
  TLDelete(thread);
  thread = nullptr;
}

TLKR::TLThread* MakeThread(TLKR::TLRunnable* runnable, tl_uint32 stackSize, const char* name, tl_int32 userValue) {
  TLKR::TLThread* thread =
      new (16, TLGetDefaultHeap()) TLKR::TLThread(runnable, stackSize, 3, name, userValue);
  if (!thread) return nullptr;
  thread->Start();
  thread->SetPriority(kChrWorkerPriority);
  return thread;
}

}  // namespace

// ---- the physics-proxy worker

ChrProxyThreadMan::ChrProxyThreadMan() {
  // The list and both signals must exist before MakeThread, because the thread starts there and
  // Run may use them before the constructor ends.
  requests_ = static_cast<Request*>(TLAllocate(sizeof(Request) * kMaxRequests, 8, TLGetDefaultHeap()));
  stepDone_.Create(false);
  idle_.Create(false);
  thread_ = MakeThread(this, kStackSize, "ChrProxyThreadMan::Thread", 0x2000);
}

ChrProxyThreadMan::~ChrProxyThreadMan() {
  EndThread(thread_, kMessageQuit);
  stepDone_.Destroy();
  idle_.Destroy();
  TLDeallocate(requests_);
  requests_ = nullptr;
}

bool ChrProxyThreadMan::AddRequest(ChrIns* chr, tl_uint32 word) {
  Lock();
  const bool room = requests_ && requestCount_ < kMaxRequests;
  if (room) requests_[requestCount_++] = Request{chr, word, 0};
  Unlock();
  return room;
}

bool ChrProxyThreadMan::PostWork() { return PostId(thread_, kMessageWork); }

void ChrProxyThreadMan::SetWaitedChr(ChrIns* chr) {
  Lock();
  // Set this before the character's step finishes: Run compares it only at that moment, so a later
  // call gets no signal for that step.
  waited_ = chr;
  Unlock();
}

tl_int32 ChrProxyThreadMan::CountDone() {
  Lock();
  tl_int32 n = 0;
  for (tl_int32 i = 0; i < requestCount_; ++i) n += requests_[i].done ? 1 : 0;
  Unlock();
  return n;
}

ChrIns* ChrProxyThreadMan::GetWaitedChr() {
  Lock();
  ChrIns* chr = waited_;
  Unlock();
  return chr;
}

void ChrProxyThreadMan::Run(TLKR::TLThreadMessageQueue* queue) {
  if (ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance()) physics->AttachChrProxyThreadMemory();
  for (bool running = true; running;) {
    TLKR::TLThreadMessage* message = queue->Receive(true);
    if (!message) continue;
    const tl_int32 id = message->GetId();
    if (id == kMessageWork) {
      idle_.Set(false);
      for (;;) {
        Lock();
        Request* request = nullptr;
        // Each pass searches again from the start, so a request added during a step is served by
        // the same work message. Entries with a null character are passed over.
        for (tl_int32 i = 0; i < requestCount_; ++i) {
          if (!requests_[i].done && requests_[i].chr) {
            request = &requests_[i];
            break;
          }
        }
        ChrIns* chr = request ? request->chr : nullptr;
        Unlock();
        if (!request) break;
        // The step itself runs without the lock.
        GetChrCtrlLinks().UpdatePhysicsProxy(chr->GetCtrl());
        Lock();
        // Entries are marked, not removed or moved, so the pointer found before the step still
        // names the same request.
        request->done = 1;
        // With requests A, B, A and A waited for, the first A sets the signal and clears the mark;
        // the second A sets nothing.
        if (waited_ == chr) {
          waited_ = nullptr;
          stepDone_.Set(true);
        }
        Unlock();
      }
      idle_.Set(true);
    } else if (id == kMessageQuit) {
      running = false;
    }
    queue->Finish(message);
  }
  if (ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance()) {
    if (physics->GetChrProxyThreadMemory()) physics->DetachChrProxyThreadMemory();
  }
}

// ---- the character update worker

ChrInsManThread::ChrInsManThread(WorldChrManImp* manager) : manager_(manager) {
  doneSignal_.Create(false);
  thread_ = MakeThread(this, kStackSize, "ChrInsManThread::Thread", 0x10000);
}

ChrInsManThread::~ChrInsManThread() {
  EndThread(thread_, kMessageQuit);
  doneSignal_.Destroy();
}

bool ChrInsManThread::RequestRun(tl_float32 dt) {
  frameTime = dt;
  __atomic_store_n(&done_, false, __ATOMIC_RELEASE);
  doneSignal_.Set(false);
  // Posted last, so the worker finds the new frame time and a cleared done flag when it takes the
  // message.
  return PostId(thread_, kMessageRun);
}

bool ChrInsManThread::PostMessage(tl_int32 id) { return PostId(thread_, id); }

void ChrInsManThread::Run(TLKR::TLThreadMessageQueue* queue) {
  if (ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance()) physics->AttachChrInsManThreadMemory();
  for (bool running = true; running;) {
    TLKR::TLThreadMessage* message = queue->Receive(true);
    if (!message) continue;
    const tl_int32 id = message->GetId();
    // A run message is skipped while done_ is set. Two RequestRun calls made before the worker
    // wakes thus give one update, with the later frame time.
    if (id == kMessageRun && !__atomic_load_n(&done_, __ATOMIC_ACQUIRE)) {
      WorldLock& lock = GetWorldLock();
      lock.Lock();
      if (manager_) manager_->UpdateCharacters(frameTime);
      lock.Unlock();
      // Stored before the signal, so a thread woken by WaitDone sees IsDone true, and after the
      // unlock, so the world lock is already released by this worker.
      __atomic_store_n(&done_, true, __ATOMIC_RELEASE);
      doneSignal_.Set(true);
    } else if (id == kMessageQuit) {
      running = false;
    }
    queue->Finish(message);
  }
  if (ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance()) {
    if (physics->GetChrInsManThreadMemory()) physics->DetachChrInsManThreadMemory();
  }
}

}  // namespace NS_ZARN
