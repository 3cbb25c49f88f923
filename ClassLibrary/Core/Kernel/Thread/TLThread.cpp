/*
 * Runs engine threads and passes messages between them through one linked list per thread, guarded
 * by that thread's lock. Construct makes the thread suspended with the lock held; Start lets it
 * go, and ThreadEntry prepares per-thread state, calls the runnable, then flushes the queue and
 * frees that state. Senders append at the tail and receivers unlink from the list. queueSignal_
 * changes only under the lock once the thread is built, and is set while messages are queued.
 */
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Thread.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

const char kThreadSource[] = "ClassLibrary/Core/Kernel/Source/TLThread";
const char kTraitsSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLThreadTraits";
const char kHandleSource[] = "ClassLibrary/Core/Kernel/Source/Win32/TLWin32ThreadHandle";

// The engine-thread marker: the first byte of a 4-byte thread-local value.
TLTls::Slot<tl_uint32> g_threadMarker;

}  // namespace

namespace TLKR {

TLAllocator* TLGetThreadMessageHeap() { return TLGetSystemHeap(); }

// ---- messages ----

TLThreadMessage::TLThreadMessage(tl_int32 id) : id_(id) {
  link_.prev = link_.next = &link_;
  link_.message = this;
}

TLThreadMessage::~TLThreadMessage() {
  if (completion_.IsCreated()) completion_.Destroy();
}

void TLThreadMessage::DestroyAndFree() {
  // Copied out first because block_ is a member and may not be read after the destructor. With a
  // null block only the destructor runs.
  void* block = block_;
  this->~TLThreadMessage();
  if (block) TLGetThreadMessageHeap()->Free(block);
}

// ---- queue ----

void TLThreadMessageQueue::Post(TLThreadMessage* message) {
  message->SetTargetThread(thread_);
  thread_->EnqueueMessage(message);
}

void TLThreadMessageQueue::Send(TLThreadMessage* message) {
  message->SetTargetThread(thread_);
  thread_->SendMessageAndWait(message);
}

TLThreadMessage* TLThreadMessageQueue::Take(bool wait, bool unlink) {
  thread_->Lock();
  while (thread_->ListEmpty()) {
    if (!wait) {
      thread_->Unlock();
      return nullptr;
    }
    // The lock must be free during the wait, since a poster needs it to link a message and set the
    // signal. The loop then tests the list again, as another receiver may have emptied it.
    thread_->Unlock();
    thread_->queueSignal_.Lock(-1);
    thread_->Lock();
  }
  TLThreadMessage::Link* first = thread_->list_.next;
  if (unlink) {
    first->prev->next = first->next;
    first->next->prev = first->prev;
    first->prev = first->next = first;
    // Test and reset share one hold of the lock; otherwise a message posted between them would
    // have its signal wiped and a receiver could sleep on.
    if (thread_->ListEmpty()) thread_->queueSignal_.Set(false);
  }
  thread_->Unlock();
  return TLThreadMessage::FromLink(first);
}

TLThreadMessage* TLThreadMessageQueue::Receive(bool wait) { return Take(wait, true); }

TLThreadMessage* TLThreadMessageQueue::Peek(bool wait) { return Take(wait, false); }

TLThreadMessage* TLThreadMessageQueue::TakeById(tl_int32 id, tl_int32 count) {
  if (count <= 0) return nullptr;
  thread_->Lock();
  TLThreadMessage* found = nullptr;
  for (TLThreadMessage::Link* link = thread_->list_.next; link != &thread_->list_; link = link->next) {
    TLThreadMessage* message = TLThreadMessage::FromLink(link);
    // With id 10 and count 3, ids 10 to 12 match. The 64-bit difference cannot wrap: id 2147483647
    // against a message id of -2147483648 gives -4294967295, where 32 bits would give 1.
    const tl_int64 offset = static_cast<tl_int64>(message->GetId()) - id;
    if (offset >= 0 && offset < count) {
      link->prev->next = link->next;
      link->next->prev = link->prev;
      link->prev = link->next = link;
      found = message;
      break;
    }
  }
  if (found && thread_->ListEmpty()) thread_->queueSignal_.Set(false);
  thread_->Unlock();
  return found;
}

void TLThreadMessageQueue::Finish(TLThreadMessage* message) {
  // The message must already be unlinked, as the list is not touched here. The caller may not use
  // it afterwards: either it is freed here or the woken sender frees it.
  if (message->IsSynchronous()) {
    message->completion_.Set(true);  // the sender wakes and frees it
  } else {
    message->DestroyAndFree();
  }
}

// ---- thread handle ----

tl_uint32 TLWin32ThreadHandle::Create(tl_uint32 stackSize, unsigned (*entry)(void*), void* argument, bool suspended) {
  unsigned id = 0;
  handle_ = reinterpret_cast<void*>(
      _beginthreadex(nullptr, stackSize, entry, argument, suspended ? CREATE_SUSPENDED : 0, &id));
  return handle_ ? id : 0;
}

void TLWin32ThreadHandle::Resume() { ResumeThread(handle_); }

void TLWin32ThreadHandle::Suspend() { SuspendThread(handle_); }

void TLWin32ThreadHandle::SetPriority(tl_int32 level) {
  static const int kPriorities[7] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                                     THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL,
                                     THREAD_PRIORITY_HIGHEST,      THREAD_PRIORITY_TIME_CRITICAL};
  // The level is not range-checked by the engine; a level outside the table is ignored
  // here rather than read past it.
  if (level < 0 || level > 6) return;
  SetThreadPriority(handle_, kPriorities[level]);
}

void TLWin32ThreadHandle::Terminate() { TerminateThread(handle_, 0); }

bool TLWin32ThreadHandle::Wait(tl_int32 milliseconds) {
  const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  return WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
}

// A zero wait on a thread handle times out while the thread exists, even suspended. A null handle
// makes the wait fail and counts as not running.
bool TLWin32ThreadHandle::IsRunning() { return WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

void TLWin32ThreadHandle::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

void TLWin32ThreadHandle::SetDebuggerThreadName(tl_uint32 threadId, const char* name) {
  const ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>(name), threadId, 0};
  RaiseException(MS_VC_EXCEPTION, 0, 4, info);
}

unsigned TLWin32ThreadHandle::ThreadEntry(void* argument) {
  if (!argument) TLPanic(kHandleSource, 0, "Thread Execution failure");
  TLThread* thread = static_cast<TLThread*>(argument);
  TLThreadMarkerSet();
  TLKR::TLTemporaryHeap::SetThreadSize(static_cast<tl_uint32>(thread->GetTemporaryHeapSize()));
  SetDebuggerThreadName(TLGetCurrentThreadId(), thread->GetName());
  if (!thread->runnable_) TLPanic(kHandleSource, 0, "Runtime error. Thread has no runnable target on execution.");
  thread->runnable_->Run(thread->GetQueue());
  // Senders whose messages the runnable never took are still blocked; finishing those messages
  // here wakes them.
  thread->FlushMessages(true);
  TLKR::TLTemporaryHeap::Destroy();
  TLTls::FreeThreadBlocks();
  return 0;
}

// ---- thread ----

TLThread::TLThread(TLRunnable* runnable, tl_int32, tl_uint32 stackSize, tl_int32, const char* name,
                   tl_int32 temporaryHeapSize)
    : runnable_(runnable), temporaryHeapSize_(temporaryHeapSize), queue_(this) {
  Construct(stackSize, name);
}

TLThread::TLThread(TLRunnable* runnable, tl_uint32 stackSize, tl_int32, const char* name, tl_int32 temporaryHeapSize)
    : runnable_(runnable), temporaryHeapSize_(temporaryHeapSize), queue_(this) {
  Construct(stackSize, name);
}

TLThread::TLThread(TLRunnable* runnable, tl_int32, const char* name, tl_int32 temporaryHeapSize)
    : runnable_(runnable), temporaryHeapSize_(temporaryHeapSize), queue_(this) {
  Construct(0, name);
}

TLThread::TLThread(tl_uint32 stackSize, const char* name, tl_int32 temporaryHeapSize)
    : runnable_(nullptr), temporaryHeapSize_(temporaryHeapSize), queue_(this) {
  Construct(stackSize, name);
}

void TLThread::Construct(tl_uint32 stackSize, const char* name) {
  list_.prev = list_.next = &list_;
  list_.message = nullptr;
  lock_.Create();
  queueSignal_.Create(false);
  lock_.Lock(-1);  // held until Start
  // Suspended creation matters: name_ is assigned after this call, and a derived class sets
  // runnable_ later still, yet ThreadEntry reads both.
  threadId_ = handle_.Create(stackSize, &TLWin32ThreadHandle::ThreadEntry, this, true);
  name_ = name ? name : "unnamed";
  if (!threadId_) TLPanic(kThreadSource, 0, "Thread creation fault");
  if (!lock_.IsCreated()) TLPanic(kThreadSource, 0, "Sync object creation fault");
  if (!queueSignal_.IsCreated()) TLPanic(kThreadSource, 0, "Sync object creation fault");
}

TLThread::~TLThread() {
  if (handle_.IsValid() && !started_) {
    handle_.Resume();
    lock_.Unlock();
    // The thread uses this object's queue, lock and name until it ends, so the members must
    // outlive it.
    handle_.Wait(-1);
  }
  handle_.Close();
  queueSignal_.Destroy();
  lock_.Destroy();
}

void TLThread::Start() {
  started_ = true;
  handle_.Resume();
  lock_.Unlock();
}

void TLThread::Suspend() { handle_.Suspend(); }

void TLThread::Terminate() {
  handle_.Terminate();
  // The ended thread cannot reach the flush in ThreadEntry, so the caller does it.
  FlushMessages(false);
}

bool TLThread::Wait(tl_int32 milliseconds) { return handle_.Wait(milliseconds); }

void TLThread::SetPriority(tl_int32 level) { handle_.SetPriority(level); }

void TLThread::Lock() { lock_.Lock(-1); }

void TLThread::Unlock() { lock_.Unlock(); }

void TLThread::FlushMessages(bool) {
  Lock();
  while (!ListEmpty()) {
    TLThreadMessage::Link* first = list_.next;
    first->prev->next = first->next;
    first->next->prev = first->prev;
    first->prev = first->next = first;
    // Runs with the lock held, so the destructor of a posted message must not wait for another
    // thread that needs this queue.
    queue_.Finish(TLThreadMessage::FromLink(first));
  }
  queueSignal_.Set(false);
  Unlock();
}

void TLThread::EnqueueMessage(TLThreadMessage* message) {
  Lock();
  TLThreadMessage::Link* link = &message->link_;
  // Inserts just before the sentinel, which keeps the oldest message at list_.next and delivery in
  // posting order.
  link->prev = list_.prev;
  link->next = &list_;
  list_.prev->next = link;
  list_.prev = link;
  queueSignal_.Set(true);
  Unlock();
}

void TLThread::SendMessageAndWait(TLThreadMessage* message) {
  // The event must exist before the message is linked, because the receiver may finish it as soon
  // as the lock is released.
  message->completion_.Create(false);
  Lock();
  // Finish reads this flag to decide who frees the message; set after linking, it could come too
  // late and the receiver would free it under the sender.
  message->flags_ |= TLThreadMessage::kSynchronous;
  TLThreadMessage::Link* link = &message->link_;
  link->prev = list_.prev;
  link->next = &list_;
  list_.prev->next = link;
  list_.prev = link;
  queueSignal_.Set(true);
  Unlock();
  // The lock is already released so the receiver can take the message. A thread sending to itself
  // blocks here unless another thread finishes the message.
  message->completion_.Lock(-1);
  message->completion_.Destroy();
  message->DestroyAndFree();
}

// ---- services ----

void TLThreadTraits::Sleep(tl_int32 microseconds) {
  // Zero is refused, as ::Sleep(0) would only yield. Positive times round up: 1 and 1000
  // microseconds both give 1 millisecond, 1001 gives 2.
  if (microseconds <= 0) TLPanic(kTraitsSource, 0, "invalid parameter");
  ::Sleep(SleepMilliseconds(microseconds));
}

void TLThreadTraits::Yield() { ::Sleep(0); }

// The rest of ThreadEntry does not run, so queued messages stay unfinished, and the temporary heap
// and thread blocks remain unless TLThreadExitCleanup ran first.
void TLThreadTraits::ExitCurrentThread() { _endthreadex(0); }

}  // namespace TLKR

void TLSleepMicroseconds(tl_int32 microseconds) { TLKR::TLThreadTraits::Sleep(microseconds); }

void TLSleep() { TLKR::TLThreadTraits::Yield(); }

tl_uint32 TLGetCurrentThreadId() { return GetCurrentThreadId(); }

void TLThreadMarkerSet() { *reinterpret_cast<tl_uint8*>(g_threadMarker.Get()) = 1; }

bool TLThreadMarkerIsClear() {
  // Looked at without making a block: a thread that never set its marker has none.
  const tl_uint32 index = g_threadMarker.GetIndex();
  if (index == 0) return true;
  TLTls::BlockHeader* block = TLTls::GetValue(index);
  // The slot's value lies directly after the block header, so block + 1 is its address.
  return !block || *reinterpret_cast<const tl_uint8*>(block + 1) == 0;
}

void TLThreadExitCleanup() {
  TLKR::TLTemporaryHeap::Destroy();
  TLTls::FreeThreadBlocks();
}

// Blocks are aligned to 16 bytes, so a message type that needs stricter alignment cannot be made
// with TLNewThreadMessage.
void* TLThreadMessageAllocate(tl_size size) { return TLKR::TLGetThreadMessageHeap()->AllocateAligned(size, 16); }
