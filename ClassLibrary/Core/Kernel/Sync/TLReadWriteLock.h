// A lock for many readers or one writer, over one auto-reset event (held by one writer
// or, together, by the readers), a writer mutex and a guard of the reader count.
// Lock/TryLock/Unlock are the writer side. Neither side may be taken twice by one thread.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLKR {

class TLPlainReadWriteLock : public TLSyncObject {
 public:
  TLPlainReadWriteLock() {}
  ~TLPlainReadWriteLock() override;
  bool IsCreated() override { return writerEvent_ != nullptr; }
  tl_int32 Lock(tl_int32 milliseconds) override { return WriteLock(milliseconds); }
  tl_int32 TryLock() override { return TryWriteLock(); }
  tl_int32 Unlock() override { return WriteUnlock(); }
  tl_int32 Create();
  tl_int32 Destroy();

  // A timed writer may wait up to twice the time-out (writer mutex, then event).
  tl_int32 WriteLock(tl_int32 milliseconds);
  tl_int32 TryWriteLock();
  tl_int32 WriteUnlock();
  tl_int32 ReadLock(tl_int32 milliseconds);
  tl_int32 TryReadLock();
  tl_int32 ReadUnlock();

 private:
  tl_int32 TakeWriter(tl_int32 milliseconds, tl_int32 failure);
  tl_int32 TakeReader(tl_int32 milliseconds, tl_int32 failure);

  void* writerEvent_ = nullptr;
  void* writerMutex_ = nullptr;
  void* readerGuard_ = nullptr;
  tl_int32 readerCount_ = -1;  // -1 when no reader is inside
};

}  // namespace TLKR
