// The single owner of the background loading machinery: two heaps, a fixed table of
// resource infos with a free list, the interpreter factories, the two task pools, the
// transfer task manager and, when "Core.Resource.CacheType" is 1, the on-disk cache.
// Clients never talk to it for single loads: they take load-event queues from it.
//
// An operation that needs the manager set up raises the assertion
// "TLResourceManagerが未初期化です" when it is not, and then returns its failure result.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectHeapWrapper.h"
#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLTransferTaskPool;

namespace TLIO {
class TLFileOperator;
}

class TLResourceManagerImpl {
 public:
  enum : tl_uint32 { kSetUp = 0x01, kTerminated = 0x02 };
  enum : tl_uint32 { kDefaultInfoCount = 1024, kInfoRecordSize = 84 };

  typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>>
      DataHeap;
  typedef TLKR::TLDynamicHeap<TLKR::TLBiHeapStrategy<TLKR::TLSmallObjectHeapWrapper<TLKR::TLRobustHeap, 0, 2048, 128, 16>,
                                                     TLKR::TLMultiThreadingPolicy>>
      ManagerHeap;

  struct InfoEntry {
    TLResourceInfo* key;
    tl_uint32 begin;
    tl_uint32 end;
    TLResourceInfo* info;
    tl_uint32 flags;  // bit 0 in use
    TLIO::TLWString name;
  };

  TLResourceManagerImpl();
  ~TLResourceManagerImpl();
  TLResourceManagerImpl(const TLResourceManagerImpl&) = delete;
  TLResourceManagerImpl& operator=(const TLResourceManagerImpl&) = delete;

  // The one instance, constructed in static storage on first use.
  static TLResourceManagerImpl* GetInstance();
  // The instance when it is constructed, else null; constructs nothing.
  static TLResourceManagerImpl* PeekInstance();
  // Runs the instance's destructor; the next GetInstance constructs it again.
  static void DestroyInstance();

  bool Setup(TLKR::TLAllocator* allocator, tl_uint32 dataHeapSize, tl_uint32 managerHeapSize, tl_uint32 infoCount,
             tl_uint32 fileCapacity, tl_uint32 streamCapacity);
  bool Shutdown();
  void Terminate();
  bool IsSetUp() const { return (GetFlags() & kSetUp) != 0; }
  bool IsTerminated() const { return (GetFlags() & kTerminated) != 0; }
  // False, after the assertion "TLResourceManagerが未初期化です", when not set up.
  bool CheckSetUp(tl_int32 line) const;

  TLResourceFileLoadEventQueue* CreateFileLoadEventQueue();
  TLResourceStreamLoadEventQueue* CreateStreamLoadEventQueue();

  // Hands out a free info for the request and writes its identity into the request.
  TLResourceInfo* AcquireResourceInfo(TLResourceRequest& request);
  TLResourceInfo* FindResourceInfo(const tl_wchar* name, tl_uint32 begin, tl_uint32 end, const TLResourceInfo* key);
  bool OnTransferFinished(TLResourceInfo* info);
  bool OnClientReleased(TLResourceInfo* info);
  bool ReleaseResourceInfo(TLResourceInfo* info);
  // The table lock, for callers that must hold an info found by FindResourceInfo.
  void LockTable();
  void UnlockTable();
  tl_uint32 CountFreeInfos();

  TLResourceInterpreter* CreateInterpreter(tl_uint8 kind);
  bool RegisterInterpreterFactory(TLInterpreterFactory* factory);
  bool UnregisterInterpreterFactory(TLInterpreterFactory* factory);

  TLKR::TLAllocator* GetDataAllocator() const { return dataHeap_; }
  TLKR::TLAllocator* GetAllocator() const { return managerHeap_; }
  TLKR::TLAllocator* GetBackAllocator() { return &backAllocator_; }
  TLRSD::TransferTaskManager* GetTransferTaskManager() { return &taskManager_; }
  TLTransferTaskPool* GetFileTaskPool() const { return fileTaskPool_; }
  TLTransferTaskPool* GetStreamTaskPool() const { return streamTaskPool_; }
  TLRSD::CacheSystem* GetCacheSystem() const { return cacheSystem_; }
  tl_uint32 GetResourceInfoMemorySize();
  tl_uint32 GetDataHeapSize();

  void PauseTransfers();
  void ResumeTransfers();
  bool IsBusy();
  bool HasFileTasks();
  bool HasStreamTasks();
  void SetThreadPriority(tl_int32 level, tl_int32 sleep);
  tl_int32 SetTaskManagerStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value);
  void MakeCachePath(const tl_wchar* path, bool kind, TLIO::TLWString& out);
  void SetLoaderThrottle(bool enable, tl_int32 value);
  void SuspendLoaders(bool suspend);
  // The cached copy of the file as an operator, when a cache system exists; else null.
  TLIO::TLFileOperator* OpenCached(TLIO::TLWString& path, const tl_wchar* pathText, void* owner,
                                   TLKR::TLAllocator* heap);

 private:
  typedef std::vector<InfoEntry, TLKR::TLStdAllocator<InfoEntry>> InfoTable;
  typedef std::vector<InfoEntry*, TLKR::TLStdAllocator<InfoEntry*>> FreeList;
  typedef std::vector<TLInterpreterFactory*, TLKR::TLStdAllocator<TLInterpreterFactory*>> FactoryList;
  // The table's entries ordered by their info (an info belongs to one entry for the
  // table's whole life): an info's entry is found without a walk through the table.
  struct InfoIndexEntry {
    const TLResourceInfo* info;
    InfoEntry* entry;
  };
  typedef std::vector<InfoIndexEntry, TLKR::TLStdAllocator<InfoIndexEntry>> InfoIndex;

  tl_uint32 GetFlags() const { return __atomic_load_n(&flags_, __ATOMIC_SEQ_CST); }
  bool RecycleResourceInfo(TLResourceInfo* info);
  // The table entry that owns the info, or null (table lock held).
  InfoEntry* EntryOf(const TLResourceInfo* info) const;
  bool BuildTables(tl_uint32 infoCount);
  void ReleaseTables();

  tl_uint32 flags_ = 0;
  DataHeap* dataHeapHolder_ = nullptr;
  TLKR::TLAllocator* dataHeap_ = nullptr;
  ManagerHeap* managerHeapHolder_ = nullptr;
  TLKR::TLAllocator* managerHeap_ = nullptr;
  TLKR::TLBackAllocator backAllocator_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> tableLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> setupLock_;
  tl_uint32 fileCapacity_ = 0;
  tl_uint32 streamCapacity_ = 0;
  TLRSD::TransferTaskManager taskManager_;
  InfoTable* table_ = nullptr;
  FreeList* freeList_ = nullptr;
  InfoIndex* infoIndex_ = nullptr;
  FactoryList* factories_ = nullptr;
  DefaultInterpreterFactory defaultFactory_;
  TLTransferTaskPool* fileTaskPool_ = nullptr;
  TLTransferTaskPool* streamTaskPool_ = nullptr;
  TLRSD::CacheSystem* cacheSystem_ = nullptr;
};
