/*
 * Holds two separate parts: the thread debugger's global hooks, which do nothing in this
 * configuration, and a monitor that records threads, sync objects and messages to report their
 * misuse. The monitor's hooks look up the calling thread and the object in maps under one lock,
 * check the operation, then update linked records of holds, waits and message ownership. An
 * untimed lock request also starts a deadlock search over those records. Threads and sync objects
 * must be registered before they are used, and a lock request is expected before its result. All
 * records live in the heap given to the constructor.
 */
#include "ClassLibrary/Core/Kernel/Debug/TLThreadDebugger.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <set>

#include "ClassLibrary/Core/Kernel/Heap/TLDebugHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLDebugStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Debug/TLMemoryDebugger.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

// ---- the switched-off debugger ----

namespace {

// Set, the hooks would stop in the debugger on every event.
constexpr bool kBreakOnEvent = false;

// With the switch false this does nothing, so the event hooks below discard their arguments and
// return.
void EventHook() {
  if (kBreakOnEvent) TLDebuggerBreakHook();
}

// Constructed on the first call, so a program that never asks for the heap never sets it up.
TLKRD::HeapAllocator<TLKR::TLDebugHeap>& Heap1028() {
  static TLKRD::HeapAllocator<TLKR::TLDebugHeap> heap(TLKR::kThreadDebuggerHeapId);
  return heap;
}

bool shutDown = false;

}  // namespace

namespace TLThreadDebugger {

void GetDefaultConfiguration(TLThreadDebuggerConfiguration* configuration) {
  if (!kTLThreadDebuggerEnabled) {
    TL_PANIC("Logical error. Default thread debugger configuration called while it is disabled.");
  }
  *configuration = TLThreadDebuggerConfiguration();
}

TLKR::TLAllocator* GetHeap() {
  if (kTLThreadDebuggerSharesMemoryDebuggerHeap) return TLMemoryDebugger::GetHeap();
  return &Heap1028();
}

const char* GetThreadName(tl_uint32) { return "<ThreadDebugger disabled>"; }

// Gives the plain system thread id; the name is ignored and nothing is registered.
tl_uint32 GetCurrentThread(const char*) { return TLGetCurrentThreadId(); }

void Shutdown() {
  // No monitor and no heap were set up while the debugger is off.
  shutDown = true;
}

bool IsShutDown() { return shutDown; }

void OnThreadCreated(tl_uint32, const char*) { EventHook(); }
void OnThreadDestroyed(tl_uint32) { EventHook(); }
void OnSyncObjectCreated(const void*, tl_int32, const char*, tl_int32) { EventHook(); }
void OnSyncObjectDestroyed(const void*, const char*, tl_int32) { EventHook(); }
void OnLockRequest(const void*, tl_int32, const char*, tl_int32) { EventHook(); }
void OnLockResult(const void*, bool, const char*, tl_int32) { EventHook(); }
void OnUnlock(const void*) { EventHook(); }
void OnSemaphoreRelease(const void*, tl_int32) { EventHook(); }
void OnSignalChange(const void*) { EventHook(); }
void OnMessageCreated(const void*, const char*, tl_int32) { EventHook(); }
void OnMessageSent(tl_uint32, const void*) { EventHook(); }
void OnMessageReceived(const void*) { EventHook(); }
void OnMessageDetached(const void*) { EventHook(); }
void OnMessageDeleted(const void*) { EventHook(); }

}  // namespace TLThreadDebugger

// ---- the monitor ----

namespace TLKR {
namespace detail {

struct SyncRecord;
struct ThreadRecord;

// One acquisition of a lock. The link sits in two lists at once, the thread's holds and the sync
// object's holders, so either side can find and remove it without searching the other. A shared
// lock taken twice by one thread has two links.
struct HoldLink {
  // Either 0 or 1. It selects the counter holds0 or holds1, and the deadlock search follows type 0
  // alone.
  tl_int32 type;
  SyncRecord* sync;
  ThreadRecord* thread;
  // The pointer is stored as passed, here and in the other records, so the text must outlive the
  // record.
  const char* file;
  tl_int32 line;
  HoldLink* threadPrev;
  HoldLink* threadNext;
  HoldLink* syncPrev;
  HoldLink* syncNext;
};

// A thread blocked without a timeout on a sync object. A thread has at most one, reachable from
// its record and from the object's waiters.
struct WaitLink {
  SyncRecord* sync;
  ThreadRecord* thread;
  const char* file;
  tl_int32 line;
  WaitLink* prev;
  WaitLink* next;
};

struct MessageRecord {
  const void* address;
  tl_int32 owner;  // -1: none
  // 0 after creation, 1 after sending, 2 after receipt.
  tl_int32 state;
  const char* file;
  tl_int32 line;
  MessageRecord* prev;
  MessageRecord* next;
};

struct ThreadRecord {
  tl_uint32 id;
  // A copy in the monitor's heap, or null when the thread was registered without a name.
  char* name;
  HoldLink* holds;  // most recent first
  // The messages this thread owns: those it created and those sent to it, until they are sent on
  // or deleted.
  MessageRecord* messages;
  // The message last received and not yet detached, sent on or deleted; it also stays in the
  // messages list.
  MessageRecord* current;
  WaitLink* wait;
};

struct SyncRecord {
  const void* object;
  tl_int32 kind;
  tl_uint32 creator;
  const char* file;
  tl_int32 line;
  HoldLink* holders;
  WaitLink* waiters;
  // For locks, holds0 and holds1 count the links in holders by type, so they must change together
  // with that list.
  tl_int32 holds0;
  tl_int32 holds1;
};

// A map whose nodes come from the debug heap handed to its allocator.
template <class K, class V>
using DebugMap = std::map<K, V, std::less<K>, TLDebugStdAllocator<std::pair<const K, V>>>;

// The lock covers the three maps and also the records and links they lead to. The maps store bare
// pointers, so erasing an entry does not free its record; the monitor does that itself.
struct TLThreadMonitorTables {
  explicit TLThreadMonitorTables(TLAllocator* heap)
      : threads(TLDebugStdAllocator<std::pair<const tl_uint32, ThreadRecord*>>(heap)),
        messages(TLDebugStdAllocator<std::pair<const void* const, MessageRecord*>>(heap)),
        syncs(TLDebugStdAllocator<std::pair<const void* const, SyncRecord*>>(heap)) {}
  TLUT::TLLifecycleAdapter<TLPlainLightMutex> lock;
  DebugMap<tl_uint32, ThreadRecord*> threads;
  DebugMap<const void*, MessageRecord*> messages;
  DebugMap<const void*, SyncRecord*> syncs;
};

}  // namespace detail

namespace {

using detail::HoldLink;
using detail::MessageRecord;
using detail::SyncRecord;
using detail::ThreadRecord;
using detail::WaitLink;

constexpr tl_int32 kReportSize = 1024;
const char kUnknown[] = "<Unknown>";

// Accepts null, so a report can name a thread that was never registered.
const char* NameOf(const ThreadRecord* thread) {
  return thread && thread->name && thread->name[0] ? thread->name : "No name";
}
const char* FileOf(const char* file) { return file ? file : kUnknown; }
// Other kinds never get hold links, so their holders list stays empty.
bool IsLock(const SyncRecord* sync) { return sync->kind == kTLSyncKindExclusive || sync->kind == kTLSyncKindShared; }
tl_int32 Id(tl_uint32 id) { return static_cast<tl_int32>(id); }

// The value-initialisation T() zeroes the plain record types. Callers rely on it: links, lists and
// counters they do not set start as null or 0.
template <class T>
T* New(TLAllocator* heap) {
  void* p = heap->AllocateAligned(sizeof(T), alignof(T));
  if (!p) TL_PANIC("out of memory");
  return new (p) T();
}

// Puts the link at the head, which gives the most-recent-first order: after taking A and then B
// the list reads B, A. The counters are left to OnLockResult.
void LinkHoldToThread(HoldLink* link) {
  ThreadRecord* t = link->thread;
  link->threadPrev = nullptr;
  link->threadNext = t->holds;
  if (t->holds) t->holds->threadPrev = link;
  t->holds = link;
}
void LinkHoldToSync(HoldLink* link) {
  SyncRecord* s = link->sync;
  link->syncPrev = nullptr;
  link->syncNext = s->holders;
  if (s->holders) s->holders->syncPrev = link;
  s->holders = link;
}
// The link must be in both lists. It is taken out of each and its counter lowered, but the memory
// stays with the caller, who frees it.
void UnlinkHold(HoldLink* link) {
  // No predecessor means the link is the head, so the list's owner must be pointed at the next
  // link instead.
  if (link->threadPrev) link->threadPrev->threadNext = link->threadNext;
  else link->thread->holds = link->threadNext;
  if (link->threadNext) link->threadNext->threadPrev = link->threadPrev;
  if (link->syncPrev) link->syncPrev->syncNext = link->syncNext;
  else link->sync->holders = link->syncNext;
  if (link->syncNext) link->syncNext->syncPrev = link->syncPrev;
  if (link->type == 0) --link->sync->holds0;
  else --link->sync->holds1;
}
void UnlinkWait(WaitLink* link) {
  if (link->prev) link->prev->next = link->next;
  else link->sync->waiters = link->next;
  if (link->next) link->next->prev = link->prev;
  // Clears the thread's side as well, otherwise its record would keep a pointer to a wait the
  // caller is about to free.
  if (link->thread->wait == link) link->thread->wait = nullptr;
}
void LinkMessage(ThreadRecord* thread, MessageRecord* message) {
  message->prev = nullptr;
  message->next = thread->messages;
  if (thread->messages) thread->messages->prev = message;
  thread->messages = message;
}
// A null thread is allowed: a message created on an unregistered thread was never put in a list,
// so its neighbours are null and nothing else needs changing.
void UnlinkMessage(ThreadRecord* thread, MessageRecord* message) {
  if (message->prev) message->prev->next = message->next;
  else if (thread) thread->messages = message->next;
  if (message->next) message->next->prev = message->prev;
  message->prev = message->next = nullptr;
  // A thread's current message is one it owns, so losing the message must also end its being
  // current.
  if (thread && thread->current == message) thread->current = nullptr;
}

}  // namespace

#define TABLES (*tables_)

// The constructing thread is entered as the main thread. Registering that thread again afterwards
// is reported as an id conflict.
TLThreadMonitor::TLThreadMonitor(const TLThreadDebuggerConfiguration& configuration, TLAllocator* heap)
    : configWords_{configuration.block, nullptr},
      callback_(configuration.reportCallback),
      userValue_(configuration.userValue),
      heap_(heap) {
  void* memory = heap_->AllocateAligned(sizeof(detail::TLThreadMonitorTables), alignof(detail::TLThreadMonitorTables));
  if (!memory) TL_PANIC("out of memory");
  tables_ = new (memory) detail::TLThreadMonitorTables(heap_);
  RegisterThread(TLGetCurrentThreadId(), "Main Thread");
}

// Takes no lock, so no hook may still be running. Sync objects go first because unlinking their
// holds and waits writes to the thread records, which must still exist. Messages are freed without
// unlinking, since the lists they sit in are dropped too.
TLThreadMonitor::~TLThreadMonitor() {
  for (auto& [object, sync] : TABLES.syncs) {
    while (sync->holders) {
      HoldLink* link = sync->holders;
      UnlinkHold(link);
      heap_->Free(link);
    }
    while (sync->waiters) {
      WaitLink* link = sync->waiters;
      UnlinkWait(link);
      heap_->Free(link);
    }
    heap_->Free(sync);
  }
  for (auto& [address, message] : TABLES.messages) heap_->Free(message);
  for (auto& [id, thread] : TABLES.threads) {
    if (thread->name) heap_->Free(thread->name);
    heap_->Free(thread);
  }
  // The tables were built by placement new, so their destructor is called by hand; it gives the
  // map nodes back before the block itself is freed.
  tables_->~TLThreadMonitorTables();
  heap_->Free(tables_);
}

// The callers hold the tables' lock, so the callback runs under it and other threads' hooks wait
// until it returns. The text is valid only during the callback.
void TLThreadMonitor::Report(const char* format, ...) {
  char* block = static_cast<char*>(heap_->Allocate(kReportSize));
  char local[kReportSize];
  // When the heap cannot supply the buffer the report still goes out from the stack. Both buffers
  // have 1024 bytes: 1023 characters and the terminator.
  char* text = block ? block : local;
  va_list args;
  va_start(args, format);
  TLVFormatA(text, kReportSize - 1, format, args);  // the terminator follows the capacity
  va_end(args);
  if (callback_) callback_(userValue_, text);
  if (block) heap_->Free(block);
}

// An id already in the table keeps its first record and name; the conflict is reported and nothing
// else changes.
void TLThreadMonitor::RegisterThread(tl_uint32 threadId, const char* name) {
  TLScopedLock guard(TABLES.lock);
  auto it = TABLES.threads.find(threadId);
  if (it != TABLES.threads.end()) {
    Report("Detected thread ID confliction\nThread ID : %d <%s>\n", Id(threadId), NameOf(it->second));
    return;
  }
  ThreadRecord* thread = New<ThreadRecord>(heap_);
  thread->id = threadId;
  if (name && name[0]) {
    const tl_size n = std::strlen(name) + 1;
    thread->name = static_cast<char*>(heap_->Allocate(n));
    if (!thread->name) TL_PANIC("out of memory");
    std::memcpy(thread->name, name, n);
  }
  TABLES.threads.emplace(threadId, thread);
}

// Reports what the thread leaves behind first, while the records can still be read, and then
// removes its holds, wait and messages from the lists of the objects they refer to.
void TLThreadMonitor::UnregisterThread(tl_uint32 threadId) {
  TLScopedLock guard(TABLES.lock);
  auto it = TABLES.threads.find(threadId);
  if (it == TABLES.threads.end()) {
    Report("Tried todestroy nonexistent thread\nThread : %d\n", Id(threadId));
    return;
  }
  ThreadRecord* thread = it->second;
  // Reported for the first lock taken that is still held.
  HoldLink* first = nullptr;
  // The loop runs to the end on purpose. The newest hold comes first, so the last match is the
  // oldest: with A taken before B it meets B, then A, and keeps A.
  for (HoldLink* link = thread->holds; link; link = link->threadNext) {
    if (IsLock(link->sync)) first = link;
  }
  if (first) {
    Report("Thread terminated leaving lock\nThread      : %d <%s>\nSync Object : %p\n", Id(threadId), NameOf(thread),
           first->sync->object);
  }
  if (thread->wait) {
    Report("Thread terminated during sync\nThread      : %d <%s>\nSync Object : %p\n", Id(threadId), NameOf(thread),
           thread->wait->sync->object);
  }
  for (MessageRecord* m = thread->messages; m; m = m->next) {
    Report("Thread terminated holding message yet\nThread   : %d\nMessage  : %p\nMessage created : %s\n"
           "           line : %d\n",
           Id(threadId), m->address, FileOf(m->file), m->line);
  }
  // Unlinking moves the head on, so the head is read afresh on each pass.
  while (thread->holds) {
    HoldLink* link = thread->holds;
    UnlinkHold(link);
    heap_->Free(link);
  }
  if (thread->wait) {
    WaitLink* link = thread->wait;
    UnlinkWait(link);
    heap_->Free(link);
  }
  while (thread->messages) {
    MessageRecord* m = thread->messages;
    UnlinkMessage(thread, m);
    // The key is read from the record, so the entry must be erased before the record is freed. A
    // later hook for this message finds it nonexistent.
    TABLES.messages.erase(m->address);
    heap_->Free(m);
  }
  if (thread->name) heap_->Free(thread->name);
  heap_->Free(thread);
  TABLES.threads.erase(it);
}

// A repeated creation keeps the first record, including its kind and creator. It passes silently
// on the creating thread and is reported on another one.
void TLThreadMonitor::OnSyncObjectCreated(const void* object, tl_int32 kind, const char* file, tl_int32 line) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto it = TABLES.syncs.find(object);
  if (it != TABLES.syncs.end()) {
    if (it->second->creator != self) {
      Report("Tried tore-create sync object by secondary thread\nPrimary thread   : %d\nSecondary thread : %d\n"
             "Object : %p\nFile   : %s\nLine   : %d\n",
             Id(it->second->creator), Id(self), object, FileOf(file), line);
    }
    return;
  }
  SyncRecord* sync = New<SyncRecord>(heap_);
  sync->object = object;
  sync->kind = kind;
  sync->creator = self;
  sync->file = file;
  sync->line = line;
  TABLES.syncs.emplace(object, sync);
}

// An unknown object is ignored without a report, unlike in the lock and unlock hooks.
void TLThreadMonitor::OnSyncObjectDestroyed(const void* object, const char* file, tl_int32 line) {
  TLScopedLock guard(TABLES.lock);
  auto it = TABLES.syncs.find(object);
  if (it == TABLES.syncs.end()) return;
  SyncRecord* sync = it->second;
  // The head of holders is the most recent acquisition, so that is the file and line shown.
  if (IsLock(sync) && sync->holders) {
    Report("Tried todestroy sync obj locked yet\nObject      : %p\nFile        : %s\nLine        : %d\n"
           "Locked File : %s\nLocked Line : %d\n",
           object, FileOf(file), line, FileOf(sync->holders->file), sync->holders->line);
  }
  // Holds and waits are removed from their threads too, so no thread record still points at the
  // sync record when it is freed.
  while (sync->holders) {
    HoldLink* link = sync->holders;
    UnlinkHold(link);
    heap_->Free(link);
  }
  while (sync->waiters) {
    WaitLink* link = sync->waiters;
    UnlinkWait(link);
    heap_->Free(link);
  }
  heap_->Free(sync);
  TABLES.syncs.erase(it);
}

namespace {

// The two checks of a lock request: false when the request goes no further.
template <class ReportFn>
bool CheckRequest(detail::TLThreadMonitorTables& tables, const void* object, ThreadRecord** threadOut,
                  SyncRecord** syncOut, ReportFn report) {
  // The outputs are set only when the result is true, and even then the thread may be null: an
  // unregistered caller passes the checks.
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = tables.threads.find(self);
  ThreadRecord* thread = t == tables.threads.end() ? nullptr : t->second;
  auto s = tables.syncs.find(object);
  if (s == tables.syncs.end()) {
    report("Tried tolock nonexistent sync object\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self), NameOf(thread), object);
    return false;
  }
  SyncRecord* sync = s->second;
  // Objects of the ignored kind end the request silently, so no wait is ever recorded for them.
  if (sync->kind == kTLSyncKindIgnored) return false;
  // An exclusive lock the thread already holds is reported before it would block on itself. Shared
  // locks may be taken repeatedly and go through.
  if (sync->kind == kTLSyncKindExclusive && thread) {
    for (HoldLink* link = thread->holds; link; link = link->threadNext) {
      if (link->sync == sync) {
        report("Tried tolock same sync-obj multiply\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self), NameOf(thread),
               object);
        return false;
      }
    }
  }
  *threadOut = thread;
  *syncOut = sync;
  return true;
}

}  // namespace

// Report is a member function, so this lambda passes it to the free function CheckRequest.
#define REPORTER [this](const char* format, auto... args) { Report(format, args...); }

// Records a wait that may never end and looks for a deadlock before the caller blocks.
// OnLockResult removes the wait again.
void TLThreadMonitor::OnLockRequest(const void* object, tl_int32 timeout, const char* file, tl_int32 line) {
  TLScopedLock guard(TABLES.lock);
  ThreadRecord* thread = nullptr;
  SyncRecord* sync = nullptr;
  if (!CheckRequest(TABLES, object, &thread, &sync, REPORTER)) return;
  // Only a timeout of -1 is tracked: a request with a time limit ends by itself.
  if (timeout != -1 || !thread) return;
  // A wait left from an earlier request is dropped, which keeps the one-wait-per-thread rule.
  if (thread->wait) {
    WaitLink* old = thread->wait;
    UnlinkWait(old);
    heap_->Free(old);
  }
  WaitLink* wait = New<WaitLink>(heap_);
  wait->sync = sync;
  wait->thread = thread;
  wait->file = file;
  wait->line = line;
  wait->next = sync->waiters;
  if (sync->waiters) sync->waiters->prev = wait;
  sync->waiters = wait;
  // The wait must stay in place after the search below: another thread's later request follows it
  // to discover the other half of a cycle.
  thread->wait = wait;
  DetectDeadlock(thread, sync);
}

// Runs the checks of a lock request for their reports alone; no wait is recorded and no deadlock
// search is made.
void TLThreadMonitor::CheckLock(const void* object) {
  TLScopedLock guard(TABLES.lock);
  ThreadRecord* thread = nullptr;
  SyncRecord* sync = nullptr;
  CheckRequest(TABLES, object, &thread, &sync, REPORTER);
}

// Ends the thread's wait whatever the outcome, then records a hold if a known lock was obtained.
// Calls from unregistered threads leave the tables unchanged.
void TLThreadMonitor::OnLockResult(const void* object, bool obtained, const char* file, tl_int32 line,
                                   tl_int32 holdType) {
  TLScopedLock guard(TABLES.lock);
  auto t = TABLES.threads.find(TLGetCurrentThreadId());
  if (t == TABLES.threads.end()) return;
  ThreadRecord* thread = t->second;
  if (thread->wait) {
    WaitLink* wait = thread->wait;
    UnlinkWait(wait);
    heap_->Free(wait);
  }
  auto s = TABLES.syncs.find(object);
  if (!obtained || s == TABLES.syncs.end() || !IsLock(s->second)) return;
  HoldLink* link = New<HoldLink>(heap_);
  // Any hold type other than 1 is stored as 0, so it takes part in the deadlock search.
  link->type = holdType == 1 ? 1 : 0;
  link->sync = s->second;
  link->thread = thread;
  link->file = file;
  link->line = line;
  LinkHoldToThread(link);
  LinkHoldToSync(link);
  // Balances the decrement in UnlinkHold, whichever route removes the link later.
  if (link->type == 0) ++link->sync->holds0;
  else ++link->sync->holds1;
}

// The hold must belong to the calling thread: unlocking a lock held by another thread is reported
// as not locked. Objects that are not locks are ignored.
void TLThreadMonitor::OnUnlock(const void* object) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  ThreadRecord* thread = t == TABLES.threads.end() ? nullptr : t->second;
  auto s = TABLES.syncs.find(object);
  if (s == TABLES.syncs.end()) {
    Report("Tried tounlock nonexistent sync object\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self), NameOf(thread),
           object);
    return;
  }
  SyncRecord* sync = s->second;
  if (!IsLock(sync)) return;
  HoldLink* held = nullptr;
  // Stops at the most recent hold. A shared lock taken twice therefore loses one link per unlock.
  for (HoldLink* link = thread ? thread->holds : nullptr; link && !held; link = link->threadNext) {
    if (link->sync == sync) held = link;
  }
  if (!held) {
    Report("Tried tounlock sync-obj isn't locked\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self), NameOf(thread),
           object);
    return;
  }
  UnlinkHold(held);
  heap_->Free(held);
}

void TLThreadMonitor::OnSemaphoreRelease(const void* object, tl_int32 count) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto s = TABLES.syncs.find(object);
  if (s == TABLES.syncs.end()) {
    auto t = TABLES.threads.find(self);
    Report("Tried torelease nonexistent semaphore\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self),
           NameOf(t == TABLES.threads.end() ? nullptr : t->second), object);
    return;
  }
  s->second->holds0 -= count;
}

// Checks only that the object is known; the signal state itself is not recorded.
void TLThreadMonitor::OnSignalChange(const void* object) {
  TLScopedLock guard(TABLES.lock);
  if (TABLES.syncs.count(object)) return;
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  Report("Tried tomanupulate nonexistent sync obj\nThread   : %d <%s>\nSync-Obj : %p\n", Id(self),
         NameOf(t == TABLES.threads.end() ? nullptr : t->second), object);
}

// On an unregistered thread the record still notes the caller's id as owner but joins no list. A
// known address keeps its old record and is reported.
void TLThreadMonitor::OnMessageCreated(const void* message, const char* file, tl_int32 line) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  ThreadRecord* thread = t == TABLES.threads.end() ? nullptr : t->second;
  if (TABLES.messages.count(message)) {
    Report("Detected message object confliction\nThread ID : %d <%s>\nMessage   : %p\n", Id(self), NameOf(thread),
           message);
    return;
  }
  MessageRecord* record = New<MessageRecord>(heap_);
  record->address = message;
  record->owner = Id(self);
  record->state = 0;
  record->file = file;
  record->line = line;
  if (thread) LinkMessage(thread, record);
  TABLES.messages.emplace(message, record);
}

// Moves the message from its owner's list to the recipient's. The sender need not be the owner. If
// the message, the recipient or the owner is unknown, the report is made and the record stays as
// it was.
void TLThreadMonitor::OnMessageSent(tl_uint32 recipientId, const void* message) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto find = [&](tl_uint32 id) -> ThreadRecord* {
    auto t = TABLES.threads.find(id);
    return t == TABLES.threads.end() ? nullptr : t->second;
  };
  ThreadRecord* thread = find(self);
  ThreadRecord* recipient = find(recipientId);
  auto m = TABLES.messages.find(message);
  if (m == TABLES.messages.end()) {
    Report("Tried tosend nonexistent message\nThread ID : %d <%s>\nMessage   : %p\nRecipient thread : %d <%s>\n",
           Id(self), NameOf(thread), message, Id(recipientId), NameOf(recipient));
    return;
  }
  if (!recipient) {
    Report("Tried tosend message to nonexistent thread\nThread ID : %d <%s>\nMessage   : %p\n"
           "Recipient thread : %d (nonexistent)\n",
           Id(self), NameOf(thread), message, Id(recipientId));
    return;
  }
  MessageRecord* record = m->second;
  ThreadRecord* owner = record->owner >= 0 ? find(static_cast<tl_uint32>(record->owner)) : nullptr;
  if (!owner) {
    Report("Message owner lost in sending message\nThread ID : %d <%s>\nMessage   : %p\nRecipient thread : %d <%s>\n"
           "Owner thread : %d (lost)\n",
           Id(self), NameOf(thread), message, Id(recipientId), NameOf(recipient), record->owner);
    return;
  }
  // Unlinking must come first, because linking overwrites the neighbours that unlinking needs.
  // Sending from thread 5 to thread 7 leaves owner 7 and state 1.
  UnlinkMessage(owner, record);
  LinkMessage(recipient, record);
  record->owner = Id(recipientId);
  record->state = 1;
}

void TLThreadMonitor::OnMessageReceived(const void* message) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  ThreadRecord* thread = t == TABLES.threads.end() ? nullptr : t->second;
  auto m = TABLES.messages.find(message);
  if (m == TABLES.messages.end()) {
    Report("Nonexistent message received\nThread ID : %d <%s>\nMessage   : %p\n", Id(self), NameOf(thread), message);
    return;
  }
  if (!thread) {
    Report("Receive message operation in unregistered thread\nThread ID : %d (unregistered)\nMessage   : %p\n",
           Id(self), message);
    return;
  }
  MessageRecord* record = m->second;
  // The previous message was neither detached, sent on nor deleted. This is reported, but the new
  // message is still processed.
  if (thread->current && thread->current != record) {
    Report("Detected message object leak\nThread ID : %d <%s>\nLeak message : %p\nNext message : %p\n", Id(self),
           NameOf(thread), thread->current->address, message);
  }
  // The message must already belong to this thread, through sending or creation; otherwise the
  // current message stays unchanged.
  if (record->owner != Id(self)) {
    auto o = record->owner >= 0 ? TABLES.threads.find(static_cast<tl_uint32>(record->owner)) : TABLES.threads.end();
    Report("Message owner link broken in debugger\nThread ID : %d <%s>\nMessage   : %p\nOwner thread : %d <%s>\n",
           Id(self), NameOf(thread), message, record->owner, NameOf(o == TABLES.threads.end() ? nullptr : o->second));
    return;
  }
  thread->current = record;
  record->state = 2;
}

void TLThreadMonitor::OnMessageDetached(const void* message) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  ThreadRecord* thread = t == TABLES.threads.end() ? nullptr : t->second;
  auto m = TABLES.messages.find(message);
  if (m == TABLES.messages.end()) {
    Report("Tried to detach nonexistent message\nThread ID : %d <%s>\nMessage   : %p\n", Id(self), NameOf(thread),
           message);
    return;
  }
  if (!thread) {
    Report("Receive message operation in unregistered thread\nThread ID : %d (unregistered)\nMessage   : %p\n",
           Id(self), message);
    return;
  }
  MessageRecord* record = m->second;
  if (thread->current != record) {
    Report("Tried to detach non-current message\nThread ID : %d <%s>\nMessage   : %p\n", Id(self), NameOf(thread),
           message);
    return;
  }
  if (record->owner != Id(self)) {
    auto o = record->owner >= 0 ? TABLES.threads.find(static_cast<tl_uint32>(record->owner)) : TABLES.threads.end();
    Report("Tried to detach not-owning message\nThread ID : %d <%s>\nMessage   : %p\nOwner thread : %d <%s>\n",
           Id(self), NameOf(thread), message, record->owner, NameOf(o == TABLES.threads.end() ? nullptr : o->second));
    return;
  }
  // The thread still owns the message, which stays in its list. If the thread ends before the
  // message is deleted or sent on, that is still reported.
  thread->current = nullptr;
}

// Any thread may delete a message, not just its owner. A missing owner is reported, yet the record
// is removed all the same.
void TLThreadMonitor::OnMessageDeleted(const void* message) {
  TLScopedLock guard(TABLES.lock);
  const tl_uint32 self = TLGetCurrentThreadId();
  auto t = TABLES.threads.find(self);
  ThreadRecord* thread = t == TABLES.threads.end() ? nullptr : t->second;
  auto m = TABLES.messages.find(message);
  if (m == TABLES.messages.end()) {
    Report("Tried todelete nonexistent message\nThread ID : %d <%s>\nMessage   : %p\n", Id(self), NameOf(thread),
           message);
    return;
  }
  MessageRecord* record = m->second;
  ThreadRecord* owner = nullptr;
  if (record->owner >= 0) {
    auto o = TABLES.threads.find(static_cast<tl_uint32>(record->owner));
    if (o != TABLES.threads.end()) owner = o->second;
  }
  if (record->owner >= 0 && !owner) {
    // The message is an address: printed as one.
    Report("Message owner thread unregistered\nThread ID : %d <%s>\nMessage   : %p\nRecipient thread : %d (unregistered)\n",
           Id(self), NameOf(thread), message, record->owner);
  }
  UnlinkMessage(owner, record);
  heap_->Free(record);
  TABLES.messages.erase(m);
}

// Expects a ThreadRecord and a SyncRecord, with the lock held. It collects the objects reachable
// from the target and reports if the thread holds one of them with type 0. Example: T1 holds A and
// waits for B; T2 holds B and requests A. From A the search reaches holder T1 and its wait on B,
// which T2 holds, so a deadlock is reported.
void TLThreadMonitor::DetectDeadlock(void* threadPointer, void* objectPointer) {
  ThreadRecord* thread = static_cast<ThreadRecord*>(threadPointer);
  SyncRecord* target = static_cast<SyncRecord*>(objectPointer);
  // A lock nobody holds cannot block the request, and other kinds have no holders to follow.
  if (!IsLock(target) || !target->holders) return;
  // A thread that already holds this shared lock is taking it again, which is not searched.
  if (target->kind == kTLSyncKindShared) {
    for (HoldLink* link = thread->holds; link; link = link->threadNext) {
      if (link->sync == target) return;
    }
  }
  typedef std::set<SyncRecord*, std::less<SyncRecord*>, TLDebugStdAllocator<SyncRecord*>> Set;
  // V: the objects reachable from the target, through each holder's wait and its type-0 holds.
  Set visited{TLDebugStdAllocator<SyncRecord*>(heap_)};
  Set work{TLDebugStdAllocator<SyncRecord*>(heap_)};
  // An object enters the work set only when it is new to visited, so the search ends even when the
  // objects form a ring.
  auto visit = [&](SyncRecord* s) {
    if (s && visited.insert(s).second) work.insert(s);
  };
  visit(target);
  while (!work.empty()) {
    SyncRecord* s = *work.begin();
    work.erase(work.begin());
    for (HoldLink* holder = s->holders; holder; holder = holder->syncNext) {
      ThreadRecord* h = holder->thread;
      if (h->wait) visit(h->wait->sync);
      for (HoldLink* link = h->holds; link; link = link->threadNext) {
        if (link->type == 0) visit(link->sync);
      }
    }
  }
  // The first match is enough: one request gives at most one deadlock report.
  for (HoldLink* link = thread->holds; link; link = link->threadNext) {
    if (link->type == 0 && visited.count(link->sync)) {
      Report("Dead lock detected\nThread   : %d <%s>\nSync-obj : %p\n", Id(thread->id), NameOf(thread),
             target->object);
      return;
    }
  }
}

// Threads appear in ascending id order, the order of the map. A detail of 1 adds the counts, found
// by walking each list; other values print names only. The lock is held while writing.
void TLThreadMonitor::Dump(std::ostream& out, tl_int32 detail) {
  TLScopedLock guard(TABLES.lock);
  for (const auto& [id, thread] : TABLES.threads) {
    out << "Thread " << id << " : <" << NameOf(thread) << ">" << '\n';
    if (detail == 1) {
      tl_uint32 holds = 0, messages = 0;
      for (HoldLink* link = thread->holds; link; link = link->threadNext) ++holds;
      for (MessageRecord* m = thread->messages; m; m = m->next) ++messages;
      out << "\tLocking objects : " << holds << "\tOwning messages : " << messages << '\n';
    }
  }
  out.flush();
}

// Counts acquisitions of both types, so a shared lock taken twice counts as two. An unknown thread
// gives 0.
tl_uint32 TLThreadMonitor::CountHolds(tl_uint32 threadId) {
  TLScopedLock guard(TABLES.lock);
  auto t = TABLES.threads.find(threadId);
  if (t == TABLES.threads.end()) return 0;
  tl_uint32 n = 0;
  for (HoldLink* link = t->second->holds; link; link = link->threadNext) ++n;
  return n;
}

// Reads the two counters instead of walking the holders; an unknown object gives 0.
tl_uint32 TLThreadMonitor::CountHolders(const void* object) {
  TLScopedLock guard(TABLES.lock);
  auto s = TABLES.syncs.find(object);
  if (s == TABLES.syncs.end()) return 0;
  return static_cast<tl_uint32>(s->second->holds0 + s->second->holds1);
}

// True only for a wait recorded by an untimed request; a thread blocked with a time limit is not
// seen as waiting.
bool TLThreadMonitor::IsWaiting(tl_uint32 threadId) {
  TLScopedLock guard(TABLES.lock);
  auto t = TABLES.threads.find(threadId);
  return t != TABLES.threads.end() && t->second->wait != nullptr;
}

#undef TABLES
#undef REPORTER

}  // namespace TLKR
