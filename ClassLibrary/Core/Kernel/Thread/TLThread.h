// Threads and thread messages. Every engine thread is a TLKR::TLThread that runs one
// TLKR::TLRunnable and owns a message queue. A thread is created suspended with its
// own lock held; Start resumes it and releases the lock, so its body does not run,
// and other threads cannot post to it, before the start. Other threads talk to it
// with TLKR::TLThreadMessage objects, posted (fire and forget) or sent (the sender
// blocks until the receiver finishes the message).
//
// Messages live on the system heap: the poster allocates the message's
// size, constructs it there with its id and calls SetParameter with the block's own
// address (TLNewThreadMessage does all three). Whoever finishes a message frees it:
// the receiver for a posted message (TLThreadMessageQueue::Finish), the sender for a
// sent one.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {

class TLAllocator;
class TLThread;
class TLThreadMessageQueue;

// The body a thread runs. Run receives the queue of the thread that runs it.
class TLRunnable {
 public:
  virtual void Run(TLThreadMessageQueue* queue) = 0;
  virtual ~TLRunnable() {}
};

// The heap thread messages live on: the system heap.
TLAllocator* TLGetThreadMessageHeap();

class TLThreadMessage {
 public:
  explicit TLThreadMessage(tl_int32 id);
  virtual ~TLThreadMessage();

  tl_int32 GetId() const { return id_; }
  TLThread* GetTargetThread() const { return target_; }
  void SetTargetThread(TLThread* thread) { target_ = thread; }
  // The memory block that holds this message.
  void SetParameter(void* block) { block_ = block; }
  bool IsSynchronous() const { return (flags_ & kSynchronous) != 0; }
  // Runs the destructor without freeing, then frees the block to the message heap.
  void DestroyAndFree();

 private:
  friend class TLThread;
  friend class TLThreadMessageQueue;
  enum : tl_uint32 { kSynchronous = 1 };

  struct Link {
    Link* prev;
    Link* next;
    TLThreadMessage* message;  // null in a thread's sentinel
  };
  static TLThreadMessage* FromLink(Link* link) { return link->message; }

  TLThread* target_ = nullptr;
  tl_uint32 flags_ = 0;
  tl_int32 id_;
  TLPlainConditionSignal completion_;  // created only for a send
  void* block_ = nullptr;
  Link link_;  // self-linked when not queued
};

// Allocates a message of type M on the message heap, constructs it with the
// arguments (its id first) and records its block. Null when the heap is exhausted.
template <class M, class... Args>
M* TLNewThreadMessage(Args&&... args);

// The face of a thread's message list that its runnable receives. All operations run
// under the owning thread's lock.
class TLThreadMessageQueue {
 public:
  explicit TLThreadMessageQueue(TLThread* thread) : thread_(thread) {}

  void Post(TLThreadMessage* message);
  // Blocks until the receiver finishes the message, then frees it.
  void Send(TLThreadMessage* message);
  // The oldest message, unlinked; null when empty and not waiting.
  TLThreadMessage* Receive(bool wait);
  // The oldest message, left queued; null when empty and not waiting.
  TLThreadMessage* Peek(bool wait);
  // Unlinks the oldest message whose id lies in [id, id + count) (count 1: equals id;
  // count 0 or less: none). Null when there is none.
  TLThreadMessage* TakeById(tl_int32 id, tl_int32 count);
  // A sent message gets its completion signalled (its sender frees it); any other
  // message is destroyed and freed.
  void Finish(TLThreadMessage* message);

  TLThread* GetThread() const { return thread_; }

 private:
  TLThreadMessage* Take(bool wait, bool unlink);

  TLThread* thread_;
};

// One operating-system thread handle (null when none).
class TLWin32ThreadHandle {
 public:
  TLWin32ThreadHandle() {}
  TLWin32ThreadHandle(const TLWin32ThreadHandle& other) : handle_(other.handle_) {}
  TLWin32ThreadHandle& operator=(const TLWin32ThreadHandle& other) {
    handle_ = other.handle_;
    return *this;
  }
  bool operator==(const TLWin32ThreadHandle& other) const { return handle_ == other.handle_; }

  // Creates the thread (suspended when asked); returns its id, 0 on failure.
  tl_uint32 Create(tl_uint32 stackSize, unsigned (*entry)(void*), void* argument, bool suspended);
  void Resume();
  void Suspend();
  // Level 0 to 6: idle, lowest, below normal, normal, above normal, highest, time critical.
  void SetPriority(tl_int32 level);
  void Terminate();
  // True when the thread ended within the time-out (milliseconds, -1 without limit).
  bool Wait(tl_int32 milliseconds);
  bool IsRunning();
  void Close();
  void Clear() { handle_ = nullptr; }
  bool IsValid() const { return handle_ != nullptr; }
  void* GetHandle() const { return handle_; }

  // The procedure of every engine thread; its argument is the TLKR::TLThread.
  static unsigned ThreadEntry(void* thread);
  // Names the thread for a debugger (and for the host).
  static void SetDebuggerThreadName(tl_uint32 threadId, const char* name);

 private:
  void* handle_ = nullptr;
};

class TLThread {
 public:
  TLThread(TLRunnable* runnable, tl_int32 platformA, tl_uint32 stackSize, tl_int32 platformB, const char* name,
           tl_int32 temporaryHeapSize);
  TLThread(TLRunnable* runnable, tl_uint32 stackSize, tl_int32 platformB, const char* name,
           tl_int32 temporaryHeapSize);
  TLThread(TLRunnable* runnable, tl_int32 platformB, const char* name, tl_int32 temporaryHeapSize);
  TLThread(const TLThread&) = delete;
  TLThread& operator=(const TLThread&) = delete;

  // Under the thread's lock, finishes every message still queued (blocked senders
  // are released, posted messages freed).
  virtual void FlushMessages(bool ignored);
  // A thread never started is started here and waited for, so its body runs once.
  // A started thread must have ended (Wait) before it is destroyed.
  virtual ~TLThread();

  void Start();
  void Suspend();
  void Terminate();
  bool Wait(tl_int32 milliseconds);
  void SetPriority(tl_int32 level);
  void SetRunnable(TLRunnable* runnable) { runnable_ = runnable; }
  bool IsStarted() const { return started_; }
  tl_uint32 GetThreadId() const { return threadId_; }
  const char* GetName() const { return name_.c_str(); }
  tl_int32 GetTemporaryHeapSize() const { return temporaryHeapSize_; }
  TLThreadMessageQueue* GetQueue() { return &queue_; }
  void Lock();
  void Unlock();
  void PostMessage(TLThreadMessage* message) { queue_.Post(message); }
  void SendMessage(TLThreadMessage* message) { queue_.Send(message); }

 protected:
  // For classes that are their own runnable: they call SetRunnable before Start.
  TLThread(tl_uint32 stackSize, const char* name, tl_int32 temporaryHeapSize);

 private:
  friend class TLThreadMessageQueue;
  friend class TLWin32ThreadHandle;

  void Construct(tl_uint32 stackSize, const char* name);
  void EnqueueMessage(TLThreadMessage* message);
  void SendMessageAndWait(TLThreadMessage* message);
  bool ListEmpty() const { return list_.next == &list_; }

  TLWin32ThreadHandle handle_;
  tl_uint32 threadId_ = 0;
  TLRunnable* runnable_;
  tl_int32 temporaryHeapSize_;
  TLPlainLightMutex lock_;
  TLPlainConditionSignal queueSignal_;
  TLThreadMessageQueue queue_;
  TLTX::TLBasicStringA name_;
  TLThreadMessage::Link list_;  // sentinel: oldest message at next
  bool started_ = false;
};

// Thread services.
struct TLThreadTraits {
  // Sleeps (microseconds + 999) / 1000 milliseconds; panics "invalid parameter"
  // when the time is not positive.
  static void Sleep(tl_int32 microseconds);
  // The milliseconds Sleep waits for a time in microseconds.
  static tl_uint32 SleepMilliseconds(tl_int32 microseconds) {
    return static_cast<tl_uint32>((static_cast<tl_int64>(microseconds) + 999) / 1000);
  }
  // Gives up the rest of the time slice.
  static void Yield();
  // Ends the calling thread at once with exit code 0.
  [[noreturn]] static void ExitCurrentThread();
};

}  // namespace TLKR

void TLSleepMicroseconds(tl_int32 microseconds);
void TLSleep();
tl_uint32 TLGetCurrentThreadId();
// The engine-thread marker: set on entry of every engine thread (and on the main
// thread at start-up); clear on threads the engine did not create.
void TLThreadMarkerSet();
bool TLThreadMarkerIsClear();
// Frees the calling thread's engine memory: its thread-local blocks.
void TLThreadExitCleanup();

void* TLThreadMessageAllocate(tl_size size);

template <class M, class... Args>
M* TLKR::TLNewThreadMessage(Args&&... args) {
  void* block = TLThreadMessageAllocate(sizeof(M));
  if (!block) return nullptr;
  M* message = ::new (block) M(static_cast<Args&&>(args)...);
  message->SetParameter(block);
  return message;
}
