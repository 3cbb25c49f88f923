/*
 * Runs start routines on detached pthreads and exposes each one as a waitable kernel object
 * reached through a handle. The creator fills in the object, inserts it in the handle table and
 * passes a second shared reference to the new thread, so closing the handle early doesn't destroy
 * state the thread still uses. The thread adopts its id, waits at its gate until the suspend count
 * is zero, then runs the routine. On leaving, it records the exit code and wakes waiters under the
 * object's lock, which also guards the suspend count and priority.
 */
#include "Platform/Win32/Win32Thread.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Platform/Win32/Win32Debug.h"
#include "Platform/Win32/Win32KernelObject.h"
#include "Platform/Win32/Win32Sync.h"

namespace Win32Detail {
namespace {

class ThreadObject : public KernelObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::kThread;
  ThreadObject() : KernelObject(kKind) {}
  bool IsSignaled(DWORD) const override { return ended; }

  DWORD id = 0;
  unsigned (*start)(void*) = nullptr;
  void* argument = nullptr;
  // The thread may run only while this is 0; changes after the start are made under the object's
  // lock and paired with the gate.
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  DWORD exitCode = STILL_ACTIVE;
  unsigned requestedExit = 0;  // set by _endthreadex before the host thread exits
  bool exitRequested = false;
  bool ended = false;
  std::condition_variable gate;  // waited on under the object's lock while suspended
};

// The calling thread's own object, while it runs a thread made here.
thread_local ThreadObject* t_self = nullptr;

void Trace(const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "[Win32] %s\n", what);
  OutputDebugStringA(line);
}

// Marks the thread ended however its start routine is left (return, _endthreadex).
struct EndMark {
  std::shared_ptr<ThreadObject> self;
  unsigned code = 0;
  ~EndMark() {
    std::lock_guard<std::mutex> lock(self->lock);
    // A flag marks the explicit exit because 0 is a valid code. After _endthreadex(7) the routine
    // never returned, so code is still 0 and requestedExit supplies the 7.
    self->exitCode = self->exitRequested ? self->requestedExit : code;
    self->ended = true;
    self->WakeWaiters();
    t_self = nullptr;
  }
};

void* ThreadMain(void* raw) {
  std::shared_ptr<ThreadObject>* handed = static_cast<std::shared_ptr<ThreadObject>*>(raw);
  // Built before anything else so that its destructor covers the whole run; it takes over the
  // reference, leaving an empty heap holder to delete.
  EndMark mark{std::move(*handed)};
  delete handed;
  ThreadObject* self = mark.self.get();
  AdoptThreadId(self->id);
  t_self = self;
  {
    std::unique_lock<std::mutex> lock(self->lock);
    // The predicate is tested before blocking, so a ResumeThread that comes before this point is
    // not lost.
    self->gate.wait(lock, [&] { return self->suspendCount == 0; });
  }
  mark.code = self->start(self->argument);
  return nullptr;
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
  std::shared_ptr<KernelObject> object = LookupObject(handle);
  if (!object || object->kind != ThreadObject::kKind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<ThreadObject>(std::move(object));
}

}  // namespace
}  // namespace Win32Detail

using namespace Win32Detail;

std::uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned initFlags,
                              unsigned* threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::shared_ptr<ThreadObject> thread = std::make_shared<ThreadObject>();
  thread->id = NewThreadId();
  thread->start = start;
  thread->argument = argument;
  thread->suspendCount = (initFlags & CREATE_SUSPENDED) ? 1 : 0;
  // Inserted before the host thread exists, so a failure here leaves no running thread to undo.
  HANDLE handle = InsertObject(thread);
  if (!handle) return 0;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackSize < kWin32MinimumStackSize ? kWin32MinimumStackSize : stackSize);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* handed = new std::shared_ptr<ThreadObject>(thread);
  pthread_t host;
  const int failed = pthread_create(&host, &attributes, ThreadMain, handed);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete handed;
    CloseHandle(handle);
    // Set after CloseHandle so that the cleanup can't replace the reported error.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (threadId) *threadId = thread->id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode) {
  // Null on threads not made here; they exit without recording a code.
  if (t_self) {
    t_self->requestedExit = exitCode;
    t_self->exitRequested = true;
  }
  // Unwinds the thread's frames (their automatic objects are destroyed) and ends it.
  pthread_exit(nullptr);
}

DWORD ResumeThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread) return 0xFFFFFFFFu;
  std::lock_guard<std::mutex> lock(thread->lock);
  const DWORD previous = thread->suspendCount;
  // Only the step from 1 to 0 opens the gate: with a count of 2 this returns 2, leaves 1 and wakes
  // nobody.
  if (previous > 0 && --thread->suspendCount == 0) thread->gate.notify_all();
  return previous;
}

DWORD SuspendThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread) return 0xFFFFFFFFu;
  if (thread.get() != t_self) {
    Trace("SuspendThread of another thread refused");
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0xFFFFFFFFu;
  }
  std::unique_lock<std::mutex> lock(thread->lock);
  // Waiting releases the lock, which lets another thread call ResumeThread. From a count of 0 this
  // stores 1, blocks until resumed and then returns 0.
  const DWORD previous = thread->suspendCount++;
  thread->gate.wait(lock, [&] { return thread->suspendCount == 0; });
  return previous;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread) return FALSE;
  std::lock_guard<std::mutex> lock(thread->lock);
  thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> lock(thread->lock);
  return thread->priority;
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread) return FALSE;
  // Does not return, so the refusal below is reached only for other threads.
  if (thread.get() == t_self) _endthreadex(exitCode);
  Trace("TerminateThread of another thread refused");
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  if (!thread || !exitCode) return FALSE;
  std::lock_guard<std::mutex> lock(thread->lock);
  *exitCode = thread->exitCode;
  return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = ThreadOf(handle);
  return thread ? thread->id : 0;  // fixed before the thread runs
}

void RaiseException(DWORD code, DWORD, DWORD argumentCount, const ULONG_PTR* arguments) {
  // Nothing is thrown here: a request that isn't a complete thread-naming one is traced and the
  // caller continues.
  if (code != MS_VC_EXCEPTION || argumentCount < 3 || !arguments || arguments[0] != 0x1000) {
    Trace("RaiseException ignored");
    return;
  }
  const char* name = reinterpret_cast<const char*>(arguments[1]);
  const DWORD target = static_cast<DWORD>(arguments[2]);
  // A target of 0xFFFFFFFF means the calling thread; naming a different thread is silently
  // skipped.
  if (!name || (target != 0xFFFFFFFFu && target != GetCurrentThreadId())) return;
  char shortName[16];
  // Linux limits thread names to 16 bytes with the terminator, and strncpy adds none when the name
  // has 15 or more characters.
  std::strncpy(shortName, name, 15);
  shortName[15] = 0;
  pthread_setname_np(pthread_self(), shortName);
}

void Win32GetHostThreadName(char* buffer, unsigned size) {
  if (pthread_getname_np(pthread_self(), buffer, size) != 0 && size > 0) buffer[0] = 0;
}
