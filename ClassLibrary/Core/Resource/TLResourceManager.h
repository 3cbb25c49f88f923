// The entry points through which the program reaches the one resource manager. None
// takes a lock of its own; Setup and Shutdown must not run beside any other entry point.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

class TLResourceManagerImpl;
class TLResourceFileLoadEventQueue;
class TLResourceStreamLoadEventQueue;

namespace TLResourceManager {

// The instance's storage, constructed or not.
TLResourceManagerImpl* GetInstance();
// Constructs the instance when needed and sets it up (an info count of 0 means 1024);
// true when it was set up already or is now.
bool Setup(TLKR::TLAllocator* allocator, tl_uint32 dataHeapSize, tl_uint32 managerHeapSize, tl_uint32 infoCount,
           tl_uint32 fileQueueCapacity, tl_uint32 streamQueueCapacity);
// True without an instance. False, keeping everything, when the manager refuses to
// shut down; otherwise the instance is destroyed.
bool Shutdown();
void Pause();
void Resume();
tl_int32 IsBusy();
bool HasPendingFileTransfers();
bool HasPendingStreamTransfers();
TLResourceFileLoadEventQueue* CreateFileLoadEventQueue();
TLResourceStreamLoadEventQueue* CreateStreamLoadEventQueue();
tl_int32 SetTransferStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value);
tl_uint32 GetResourceHeapFreeSize();
tl_int32 GetRecordMemorySize();
void SetTransferThreadPriority(tl_int32 priority, tl_int32 value);
TLKR::TLAllocator* GetResourceAllocator();
void GetCacheFileName(const tl_wchar* path, tl_int32 kind, TLIO::TLWString& out);
// Makes later transfers end at once and stops the loaders; the loader hold and pause
// do nothing afterwards.
void Stop();
void SetLoaderHold(tl_uint32 hold, tl_int32 value);
void SetLoaderPause(tl_int32 pause);

}  // namespace TLResourceManager
