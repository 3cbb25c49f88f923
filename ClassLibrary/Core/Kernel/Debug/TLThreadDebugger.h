// The thread debugger: a checker of threading discipline. Threads, sync objects and
// thread messages report their life events; the monitor models who holds, waits for
// and owns what, reports misuse and detects deadlocks when a thread starts an
// unbounded wait. Its memory comes from its own debug heap (id 1028) and its reports
// go to the configuration's callback.
//
// In this configuration the thread debugger is switched off: the event hooks are
// empty and no monitor exists. TLThreadMonitor is what the enabled configuration runs.
#pragma once

#include <iosfwd>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

// Receives the configuration's user value and one report text.
typedef void (*TLThreadDebuggerReportCallback)(void* userValue, const char* text);

struct TLThreadDebuggerConfiguration {
  void* block = nullptr;  // no block, size 0: the debug heap uses the run-time heap
  tl_uint32 blockSize = 0;
  tl_uint32 reserved[2] = {0, 0};
  TLThreadDebuggerReportCallback reportCallback = nullptr;
  void* userValue = nullptr;
};

// Sync-object kinds: 0 an exclusive lock, 1 a lock several threads may hold, others
// are not held (signals, semaphores); kind 3 is ignored by every check.
enum : tl_int32 { kTLSyncKindExclusive = 0, kTLSyncKindShared = 1, kTLSyncKindSignal = 2, kTLSyncKindIgnored = 3 };

namespace TLThreadDebugger {

// Panics unless the thread debugger is on.
void GetDefaultConfiguration(TLThreadDebuggerConfiguration* configuration);
// The memory debugger's heap when the two share it, else heap 1028 (constructed on first use).
TLKR::TLAllocator* GetHeap();
// The name the debugger knows a thread by: "<ThreadDebugger disabled>" while it is off.
const char* GetThreadName(tl_uint32 threadId);
// The calling thread's id; the name is for the enabled debugger and is ignored here.
tl_uint32 GetCurrentThread(const char* name);
// Destroys the monitor, releases the heap and forgets the configuration; runs once.
void Shutdown();
bool IsShutDown();

// Event hooks of the threads, sync objects and messages (empty while switched off).
void OnThreadCreated(tl_uint32 threadId, const char* name);
void OnThreadDestroyed(tl_uint32 threadId);
void OnSyncObjectCreated(const void* object, tl_int32 kind, const char* file, tl_int32 line);
void OnSyncObjectDestroyed(const void* object, const char* file, tl_int32 line);
void OnLockRequest(const void* object, tl_int32 timeout, const char* file, tl_int32 line);
void OnLockResult(const void* object, bool obtained, const char* file, tl_int32 line);
void OnUnlock(const void* object);
void OnSemaphoreRelease(const void* object, tl_int32 count);
void OnSignalChange(const void* object);
void OnMessageCreated(const void* message, const char* file, tl_int32 line);
void OnMessageSent(tl_uint32 recipientId, const void* message);
void OnMessageReceived(const void* message);
void OnMessageDetached(const void* message);
void OnMessageDeleted(const void* message);

}  // namespace TLThreadDebugger

namespace TLKR {

namespace detail {
struct TLThreadMonitorTables;
}

class TLThreadMonitor {
 public:
  // Registers the constructing thread as "Main Thread". Every record comes from heap.
  TLThreadMonitor(const TLThreadDebuggerConfiguration& configuration, TLAllocator* heap);
  ~TLThreadMonitor();
  TLThreadMonitor(const TLThreadMonitor&) = delete;
  TLThreadMonitor& operator=(const TLThreadMonitor&) = delete;

  void RegisterThread(tl_uint32 threadId, const char* name);
  void UnregisterThread(tl_uint32 threadId);
  void OnSyncObjectCreated(const void* object, tl_int32 kind, const char* file, tl_int32 line);
  void OnSyncObjectDestroyed(const void* object, const char* file, tl_int32 line);
  void OnLockRequest(const void* object, tl_int32 timeout, const char* file, tl_int32 line);
  void CheckLock(const void* object);
  // holdType 0 or 1; only type-0 holds are followed by the deadlock check.
  void OnLockResult(const void* object, bool obtained, const char* file, tl_int32 line, tl_int32 holdType = 0);
  void OnUnlock(const void* object);
  void OnSemaphoreRelease(const void* object, tl_int32 count);
  void OnSignalChange(const void* object);
  void OnMessageCreated(const void* message, const char* file, tl_int32 line);
  void OnMessageSent(tl_uint32 recipientId, const void* message);
  void OnMessageReceived(const void* message);
  void OnMessageDetached(const void* message);
  void OnMessageDeleted(const void* message);

  // Every registered thread in id order; detail 1 adds its lock and message counts.
  void Dump(std::ostream& out, tl_int32 detail);

  // Inspection for tests and dumps.
  tl_uint32 CountHolds(tl_uint32 threadId);
  tl_uint32 CountHolders(const void* object);
  bool IsWaiting(tl_uint32 threadId);

 private:
  void Report(const char* format, ...);
  void DetectDeadlock(void* thread, void* object);

  void* configWords_[2];
  TLThreadDebuggerReportCallback callback_;
  void* userValue_;
  TLAllocator* heap_;
  detail::TLThreadMonitorTables* tables_;
};

}  // namespace TLKR
