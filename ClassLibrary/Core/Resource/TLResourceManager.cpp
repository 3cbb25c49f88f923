/*
 * Forwards the program's calls to the one TLResourceManagerImpl and holds no state of its own.
 * Every call but Shutdown goes through GetInstance, which constructs the manager on first use, so
 * a call made before Setup meets a constructed manager that is not set up rather than a null
 * pointer. Shutdown looks without constructing and destroys the instance once the manager has shut
 * down; a later call constructs a fresh one, which needs Setup again.
 */
#include "ClassLibrary/Core/Resource/TLResourceManager.h"

#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"

namespace TLResourceManager {

TLResourceManagerImpl* GetInstance() { return TLResourceManagerImpl::GetInstance(); }

bool Setup(TLKR::TLAllocator* allocator, tl_uint32 dataHeapSize, tl_uint32 managerHeapSize, tl_uint32 infoCount,
           tl_uint32 fileQueueCapacity, tl_uint32 streamQueueCapacity) {
  return TLResourceManagerImpl::GetInstance()->Setup(allocator, dataHeapSize, managerHeapSize, infoCount,
                                                     fileQueueCapacity, streamQueueCapacity);
}

bool Shutdown() {
  // Peeks, since GetInstance would construct a manager merely to destroy it.
  TLResourceManagerImpl* manager = TLResourceManagerImpl::PeekInstance();
  if (!manager) return true;
  if (!manager->Shutdown()) return false;
  // Reached only after a successful shutdown, so the destructor finds the manager not set up and
  // releases nothing twice.
  TLResourceManagerImpl::DestroyInstance();
  return true;
}

void Pause() { TLResourceManagerImpl::GetInstance()->PauseTransfers(); }

void Resume() { TLResourceManagerImpl::GetInstance()->ResumeTransfers(); }

tl_int32 IsBusy() { return TLResourceManagerImpl::GetInstance()->IsBusy() ? 1 : 0; }

bool HasPendingFileTransfers() { return TLResourceManagerImpl::GetInstance()->HasFileTasks(); }

bool HasPendingStreamTransfers() { return TLResourceManagerImpl::GetInstance()->HasStreamTasks(); }

TLResourceFileLoadEventQueue* CreateFileLoadEventQueue() {
  return TLResourceManagerImpl::GetInstance()->CreateFileLoadEventQueue();
}

TLResourceStreamLoadEventQueue* CreateStreamLoadEventQueue() {
  return TLResourceManagerImpl::GetInstance()->CreateStreamLoadEventQueue();
}

tl_int32 SetTransferStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value) {
  return TLResourceManagerImpl::GetInstance()->SetTaskManagerStrings(textA, textB, value);
}

tl_uint32 GetResourceHeapFreeSize() {
  TLKR::TLAllocator* heap = TLResourceManagerImpl::GetInstance()->GetDataAllocator();
  return heap ? heap->GetFreeBytes() : 0;
}

tl_int32 GetRecordMemorySize() {
  return static_cast<tl_int32>(TLResourceManagerImpl::GetInstance()->GetResourceInfoMemorySize());
}

void SetTransferThreadPriority(tl_int32 priority, tl_int32 value) {
  TLResourceManagerImpl::GetInstance()->SetThreadPriority(priority, value);
}

TLKR::TLAllocator* GetResourceAllocator() { return TLResourceManagerImpl::GetInstance()->GetDataAllocator(); }

void GetCacheFileName(const tl_wchar* path, tl_int32 kind, TLIO::TLWString& out) {
  // Only the low byte of kind counts: 0x100 passes false, 0x101 passes true.
  TLResourceManagerImpl::GetInstance()->MakeCachePath(path, (kind & 0xFF) != 0, out);
}

void Stop() { TLResourceManagerImpl::GetInstance()->Terminate(); }

void SetLoaderHold(tl_uint32 hold, tl_int32 value) {
  // The whole of hold is tested, so 0x100 enables the hold, whereas SetLoaderPause looks at the
  // low byte alone.
  TLResourceManagerImpl::GetInstance()->SetLoaderThrottle(hold != 0, value);
}

void SetLoaderPause(tl_int32 pause) { TLResourceManagerImpl::GetInstance()->SuspendLoaders((pause & 0xFF) != 0); }

}  // namespace TLResourceManager
