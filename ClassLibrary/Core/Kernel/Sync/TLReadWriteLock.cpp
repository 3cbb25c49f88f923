/*
 * Builds a shared and exclusive lock from three Win32 objects. Writers queue on the writer mutex
 * and then take the event; the first reader takes the same event on behalf of all readers, and the
 * last one out gives it back. The reader count changes only under the guard mutex once the lock is
 * in use. Create must precede any locking, and each successful lock needs the unlock of its own
 * side.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"

#include "ClassLibrary/Core/Kernel/Sync/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLReadWriteLockSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLReadWriteLock";
}  // namespace

namespace TLKR {

TLPlainReadWriteLock::~TLPlainReadWriteLock() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainReadWriteLock::Create() {
  if (IsCreated()) return kTLSyncSuccess;
  // Auto-reset and initially set: set means free, and a successful wait takes it. An event has no
  // owning thread, so the last reader may set it although another thread took it; a mutex would
  // not allow that.
  writerEvent_ = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  readerGuard_ = CreateMutexW(nullptr, FALSE, nullptr);
  writerMutex_ = CreateMutexW(nullptr, FALSE, nullptr);
  readerCount_ = -1;
  if (writerEvent_ == nullptr) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object creation fault");
  if (readerGuard_ == nullptr) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object creation fault");
  if (writerMutex_ == nullptr) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object creation fault");
  return kTLSyncSuccess;
}

tl_int32 TLPlainReadWriteLock::Destroy() {
  if (IsCreated()) {
    CloseHandle(writerMutex_);
    CloseHandle(readerGuard_);
    CloseHandle(writerEvent_);
    writerMutex_ = readerGuard_ = writerEvent_ = nullptr;
  }
  return kTLSyncSuccess;
}

// Writer mutex, then the event, each with the full time-out; a writer that gets the
// mutex but not the event leaves the mutex free again.
tl_int32 TLPlainReadWriteLock::TakeWriter(tl_int32 milliseconds, tl_int32 failure) {
  DWORD wait = TLWaitTime(milliseconds);
  if (WaitForSingleObject(writerMutex_, wait) != WAIT_OBJECT_0) return failure;
  if (WaitForSingleObject(writerEvent_, wait) != WAIT_OBJECT_0) {
    // Without this release, later writers would stay blocked behind a writer that gave up.
    ReleaseMutex(writerMutex_);
    return failure;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainReadWriteLock::WriteLock(tl_int32 milliseconds) {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  if (milliseconds == 0) TLPanic(kTLReadWriteLockSource, __LINE__, "Illigual timeout value");
  return TakeWriter(milliseconds, kTLSyncTimedOut);
}

tl_int32 TLPlainReadWriteLock::TryWriteLock() {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  // Passes zero straight to TakeWriter, since WriteLock panics on a zero time-out.
  return TakeWriter(0, kTLSyncBusy);
}

tl_int32 TLPlainReadWriteLock::WriteUnlock() {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  // Must run on the thread that took the write lock, because the mutex released next belongs to
  // that thread.
  SetEvent(writerEvent_);
  ReleaseMutex(writerMutex_);
  return kTLSyncSuccess;
}

// The first reader in takes the event for all readers, holding the guard meanwhile,
// so later readers queue behind it.
tl_int32 TLPlainReadWriteLock::TakeReader(tl_int32 milliseconds, tl_int32 failure) {
  DWORD wait = TLWaitTime(milliseconds);
  if (WaitForSingleObject(readerGuard_, wait) != WAIT_OBJECT_0) return failure;
  tl_int32 result = kTLSyncSuccess;
  // Only the step from -1 to 0 waits for the event; a second reader raises the count to 1 and
  // enters at once. A timed first reader can wait the full time-out twice, for the guard and then
  // for the event.
  if (++readerCount_ == 0 && WaitForSingleObject(writerEvent_, wait) != WAIT_OBJECT_0) {
    // Undoes the increment. No other reader can have counted itself in meanwhile, as the guard is
    // still held.
    readerCount_ = -1;
    result = failure;
  }
  ReleaseMutex(readerGuard_);
  return result;
}

tl_int32 TLPlainReadWriteLock::ReadLock(tl_int32 milliseconds) {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  if (milliseconds == 0) TLPanic(kTLReadWriteLockSource, __LINE__, "Illigual timeout value");
  return TakeReader(milliseconds, kTLSyncTimedOut);
}

tl_int32 TLPlainReadWriteLock::TryReadLock() {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  return TakeReader(0, kTLSyncBusy);
}

tl_int32 TLPlainReadWriteLock::ReadUnlock() {
  if (!IsCreated()) TLPanic(kTLReadWriteLockSource, __LINE__, "Sync object isn't created");
  // A reader that holds the guard while waiting for the event is the first one in, so no reader
  // inside is kept from leaving by that wait.
  WaitForSingleObject(readerGuard_, INFINITE);
  // With two readers the count goes from 1 to 0 and then to -1, and only the second exit frees the
  // event.
  if (--readerCount_ < 0) SetEvent(writerEvent_);
  ReleaseMutex(readerGuard_);
  return kTLSyncSuccess;
}

}  // namespace TLKR
