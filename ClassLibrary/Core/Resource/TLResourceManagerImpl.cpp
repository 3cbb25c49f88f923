/*
 * Builds and tears down what resource loading shares: the heaps, the transfer task manager, the
 * task pools and a fixed table of resource infos. Setup makes these in order of dependence and
 * raises the set-up flag last; Shutdown stops the transfer thread before it releases them. A
 * request takes an info from the free list, and the info returns there once its transfer has
 * finished, its client has released it and no load event refers to it. The table lock guards that
 * cycle; it must be re-entrant, because the finish and release calls hold it while
 * RecycleResourceInfo takes it again.
 */
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"

#include <algorithm>
#include <functional>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTasks.h"
#include "ClassLibrary/Core/System/TLAssertEvent.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace {

const tl_wchar kManagerSourceWide[] = u"ClassLibrary/Core/Resource/Source/TLResourceManagerImpl";

// Raw storage, so that the manager's lifetime runs from GetInstance to DestroyInstance instead of
// following static construction and destruction.
alignas(8) unsigned char gInstanceStorage[sizeof(TLResourceManagerImpl)];
bool gConstructed = false;

// Constructs a T in the heap, or returns null without running the constructor when the block
// cannot be had. The caller must later free the part to the same heap.
template <class T, class... Args>
T* NewManagerPart(TLKR::TLAllocator* heap, Args&&... args) {
  void* block = TLAllocate(sizeof(T), alignof(T), heap);
  return block ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

TLIO::TLFileOperator* OpenCachedHook(TLIO::TLWString& path, const tl_wchar* pathText, void* owner,
                                     TLKR::TLAllocator* heap) {
  // Peeks so that opening a file never constructs a manager; null means that there is no cached
  // operator to use.
  TLResourceManagerImpl* manager = TLResourceManagerImpl::PeekInstance();
  return manager ? manager->OpenCached(path, pathText, owner, heap) : nullptr;
}

}  // namespace

TLResourceManagerImpl::TLResourceManagerImpl() {}

TLResourceManagerImpl::~TLResourceManagerImpl() {
  if (IsSetUp()) Shutdown();
}

TLResourceManagerImpl* TLResourceManagerImpl::GetInstance() {
  // Neither the test nor the construction is locked, so the first call must not run beside
  // another.
  if (!gConstructed) {
    new (gInstanceStorage) TLResourceManagerImpl();
    gConstructed = true;
  }
  return reinterpret_cast<TLResourceManagerImpl*>(gInstanceStorage);
}

TLResourceManagerImpl* TLResourceManagerImpl::PeekInstance() {
  return gConstructed ? reinterpret_cast<TLResourceManagerImpl*>(gInstanceStorage) : nullptr;
}

void TLResourceManagerImpl::DestroyInstance() {
  if (!gConstructed) return;
  reinterpret_cast<TLResourceManagerImpl*>(gInstanceStorage)->~TLResourceManagerImpl();
  gConstructed = false;
}

// Raises an assert event and returns false when the manager is not set up. The line argument is
// only reported in the event and has no bearing on the result.
bool TLResourceManagerImpl::CheckSetUp(tl_int32 line) const {
  if (IsSetUp()) return true;
  TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, u"TLResourceManagerが未初期化です", kManagerSourceWide, line, 0};
  TLSY::TLGetRuntime()->GetAssertEventManager()->RaiseAssert(&event);
  return false;
}

bool TLResourceManagerImpl::Setup(TLKR::TLAllocator* allocator, tl_uint32 dataHeapSize, tl_uint32 managerHeapSize,
                                  tl_uint32 infoCount, tl_uint32 fileCapacity, tl_uint32 streamCapacity) {
  if (IsSetUp()) return true;
  TLScopedLock lock(setupLock_);
  // Tested again under the lock: another thread may have completed the set-up while this one
  // waited.
  if (IsSetUp()) return true;
  // Clears the terminated flag too, so the loader throttle and suspend calls work again after a
  // new set-up.
  __atomic_store_n(&flags_, 0u, __ATOMIC_SEQ_CST);
  if (!allocator) return false;
  bool ok = true;
  // A size of 0 means no separate heap: the caller's allocator is used directly and no holder
  // exists, which is why GetDataHeapSize then reports 0. The manager heap below follows the same
  // rule.
  if (dataHeapSize > 0) {
    dataHeapHolder_ = NewManagerPart<DataHeap>(allocator);
    ok = dataHeapHolder_ && dataHeapHolder_->Setup(allocator, dataHeapSize);
    dataHeap_ = dataHeapHolder_ ? dataHeapHolder_->GetAllocator() : nullptr;
  } else {
    dataHeap_ = allocator;
  }
  if (ok && managerHeapSize > 0) {
    managerHeapHolder_ = NewManagerPart<ManagerHeap>(allocator);
    ok = managerHeapHolder_ && managerHeapHolder_->Setup(allocator, managerHeapSize);
    managerHeap_ = managerHeapHolder_ ? managerHeapHolder_->GetAllocator() : nullptr;
  } else if (ok) {
    managerHeap_ = allocator;
  }
  if (ok) {
    // The cache system, the task pools and the queues are given the address of backAllocator_, so
    // it must point at the manager heap before any of them is made, and must keep doing so until
    // they are deleted.
    backAllocator_.SetAllocator(managerHeap_);
    TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
    // The property is a float cut to an integer: 1.0 and 1.9 both turn the cache on, while 0.9 and
    // the default 0.0 leave it off. If the cache system cannot be allocated, the set-up goes on
    // with a null one.
    if (static_cast<tl_int32>(properties->GetFloat(u"Core.Resource.CacheType", 0.0f)) == 1) {
      cacheSystem_ = NewManagerPart<TLRSD::CacheSystem>(&backAllocator_);
      if (cacheSystem_) cacheSystem_->Init(&backAllocator_);
    }
    fileCapacity_ = fileCapacity;
    streamCapacity_ = streamCapacity;
    ok = taskManager_.Setup(this, managerHeap_, fileCapacity, streamCapacity, cacheSystem_);
  }
  if (ok) {
    fileTaskPool_ = NewManagerPart<TLTransferTaskPool>(&backAllocator_, &backAllocator_,
                                              TLRSD::MakeTransferTaskKind<TLRSD::FileTransferTask>());
    streamTaskPool_ = NewManagerPart<TLTransferTaskPool>(&backAllocator_, &backAllocator_,
                                                TLRSD::MakeTransferTaskKind<TLRSD::StreamTransferTask>());
    ok = fileTaskPool_ && streamTaskPool_ && BuildTables(infoCount);
  }
  if (!ok) {
    // Nothing made by a failed set-up is kept: a later call starts afresh.
    if (taskManager_.IsSetUp()) {
      taskManager_.StopThread();
      taskManager_.Shutdown();
    }
    ReleaseTables();
    return false;
  }
  // Installed once everything is built, since file opens reach the cache system through it. The
  // flag comes last because IsSetUp is tested without the lock, and whoever sees it raised must
  // find the tables complete.
  TLIO::TLSetFileCacheOpener(&OpenCachedHook);
  __atomic_fetch_or(&flags_, static_cast<tl_uint32>(kSetUp), __ATOMIC_SEQ_CST);
  return true;
}

bool TLResourceManagerImpl::BuildTables(tl_uint32 infoCount) {
  if (infoCount == 0) infoCount = kDefaultInfoCount;
  // Runs as one transaction, so a failed allocation anywhere inside makes the whole build return
  // false, and Setup then releases the partial tables.
  return TLKR::TLAllocationTransaction::Run([&] {
    table_ = NewManagerPart<InfoTable>(managerHeap_, TLKR::TLStdAllocator<InfoEntry>(managerHeap_));
    freeList_ = NewManagerPart<FreeList>(managerHeap_, TLKR::TLStdAllocator<InfoEntry*>(managerHeap_));
    factories_ = NewManagerPart<FactoryList>(managerHeap_, TLKR::TLStdAllocator<TLInterpreterFactory*>(managerHeap_));
    infoIndex_ = NewManagerPart<InfoIndex>(managerHeap_, TLKR::TLStdAllocator<InfoIndexEntry>(managerHeap_));
    if (!table_ || !freeList_ || !factories_ || !infoIndex_) TLKR::TLAllocationTransaction::Fail();
    factories_->push_back(&defaultFactory_);
    // The free list and the index hold addresses of table entries, so the table must not move once
    // they are filled. It gets its full size here and is not grown afterwards.
    table_->reserve(infoCount);
    freeList_->reserve(infoCount);
    for (tl_uint32 i = 0; i < infoCount; ++i) {
      TLResourceInfo* info = NewManagerPart<TLResourceInfo>(managerHeap_, managerHeap_);
      if (!info) TLKR::TLAllocationTransaction::Fail();
      table_->push_back(InfoEntry{nullptr, 0, 0, info, 0, TLIO::TLMakeWString(managerHeap_)});
    }
    // Acquiring takes from the back, so with 1024 infos entry 1023 goes out first, and later the
    // entry recycled last is reused first.
    for (InfoEntry& entry : *table_) freeList_->push_back(&entry);
    infoIndex_->reserve(table_->size());
    for (InfoEntry& entry : *table_) infoIndex_->push_back(InfoIndexEntry{entry.info, &entry});
    // Sorted by info address for the binary search in EntryOf. std::less gives a total order even
    // for pointers to separate blocks, which the plain operator does not promise.
    std::sort(infoIndex_->begin(), infoIndex_->end(), [](const InfoIndexEntry& a, const InfoIndexEntry& b) {
      return std::less<const TLResourceInfo*>()(a.info, b.info);
    });
  });
}

// Serves both Shutdown and a failed Setup, so parts may be missing. Order matters: the infos go
// before the table that lists them, and everything living in the manager heap goes before that
// heap's holder. The caller holds the set-up lock and has stopped the transfer thread if it was
// running.
void TLResourceManagerImpl::ReleaseTables() {
  if (table_) {
    for (InfoEntry& entry : *table_) {
      entry.info->Destroy();
      TLDeleteToHeap(entry.info, managerHeap_);
    }
  }
  if (cacheSystem_) {
    cacheSystem_->Shutdown();
    TLDeleteToHeap(cacheSystem_, &backAllocator_);
    cacheSystem_ = nullptr;
  }
  TLDeleteToHeap(fileTaskPool_, &backAllocator_);
  TLDeleteToHeap(streamTaskPool_, &backAllocator_);
  fileTaskPool_ = nullptr;
  streamTaskPool_ = nullptr;
  TLDeleteToHeap(table_, managerHeap_);
  TLDeleteToHeap(freeList_, managerHeap_);
  TLDeleteToHeap(factories_, managerHeap_);
  TLDeleteToHeap(infoIndex_, managerHeap_);
  infoIndex_ = nullptr;
  table_ = nullptr;
  freeList_ = nullptr;
  factories_ = nullptr;
  if (dataHeapHolder_) {
    dataHeapHolder_->Shutdown();
    // Unlike the parts above, the holder lies in the allocator passed to Setup and not in the
    // manager heap, so no heap is named.
    TLDelete(dataHeapHolder_);
    dataHeapHolder_ = nullptr;
  }
  if (managerHeapHolder_) {
    managerHeapHolder_->Shutdown();
    TLDelete(managerHeapHolder_);
    managerHeapHolder_ = nullptr;
  }
  dataHeap_ = nullptr;
  managerHeap_ = nullptr;
  backAllocator_.SetAllocator(nullptr);
}

bool TLResourceManagerImpl::Shutdown() {
  if (!IsSetUp()) return true;
  TLScopedLock lock(setupLock_);
  if (!IsSetUp()) return true;
  // The thread must stop first, as its transfers use the infos and pools released below. If the
  // task manager refuses, the tables and the set-up flag stay, and a later call goes through the
  // same steps again.
  taskManager_.StopThread();
  if (!taskManager_.Shutdown()) return false;
  TLIO::TLSetFileCacheOpener(nullptr);
  ReleaseTables();
  __atomic_fetch_and(&flags_, ~static_cast<tl_uint32>(kSetUp), __ATOMIC_SEQ_CST);
  return true;
}

// Releases nothing; Shutdown is still needed. The flag goes up before the task manager is told,
// and from then on the loader throttle and suspend calls return at once.
void TLResourceManagerImpl::Terminate() {
  __atomic_fetch_or(&flags_, static_cast<tl_uint32>(kTerminated), __ATOMIC_SEQ_CST);
  taskManager_.Terminate();
}

TLResourceFileLoadEventQueue* TLResourceManagerImpl::CreateFileLoadEventQueue() {
  if (!CheckSetUp(470)) return nullptr;
  TLResourceFileLoadEventQueue* queue = NewManagerPart<TLResourceFileLoadEventQueue>(managerHeap_, this, &backAllocator_);
  if (!queue) return nullptr;
  // A capacity of 0 given to Setup means that no file queue can be created. The queue object lies
  // in the manager heap itself, while its contents are allocated through backAllocator_.
  if (fileCapacity_ == 0 || !queue->Initialise(fileCapacity_, fileTaskPool_)) {
    TLDeleteToHeap(queue, managerHeap_);
    return nullptr;
  }
  return queue;
}

TLResourceStreamLoadEventQueue* TLResourceManagerImpl::CreateStreamLoadEventQueue() {
  if (!CheckSetUp(510)) return nullptr;
  TLResourceStreamLoadEventQueue* queue = NewManagerPart<TLResourceStreamLoadEventQueue>(managerHeap_, this, &backAllocator_);
  if (!queue) return nullptr;
  if (streamCapacity_ == 0 || !queue->Initialise(streamCapacity_, streamTaskPool_)) {
    TLDeleteToHeap(queue, managerHeap_);
    return nullptr;
  }
  return queue;
}

// Takes a free info for the request and writes the identity into both the info and the request.
// Returns null when all infos are in use; the table never grows to meet demand.
TLResourceInfo* TLResourceManagerImpl::AcquireResourceInfo(TLResourceRequest& request) {
  if (!CheckSetUp(0)) return nullptr;
  TLScopedLock lock(tableLock_);
  if (freeList_->empty()) return nullptr;
  InfoEntry* entry = freeList_->back();
  entry->name.assign(request.path.data(), request.path.size());
  entry->begin = static_cast<tl_uint32>(request.begin);
  entry->end = static_cast<tl_uint32>(request.end);
  // Bit 1 marks the entry as in use. With the key set below, it is what separates a live entry
  // from one on the free list.
  entry->flags |= 1;
  entry->key = entry->info;
  entry->info->Reset();
  const TLResourceIdentity identity{entry->name.c_str(), entry->begin, entry->end, entry->info};
  entry->info->SetIdentity(identity);
  request.identity = identity;
  freeList_->pop_back();
  return entry->info;
}

// Binary search by address in the sorted index, about ten steps for 1024 infos. The pointer is
// compared but never dereferenced, so an address that belongs to no entry simply gives null.
// Callers hold the table lock.
TLResourceManagerImpl::InfoEntry* TLResourceManagerImpl::EntryOf(const TLResourceInfo* info) const {
  if (!infoIndex_ || !info) return nullptr;
  const auto it = std::lower_bound(infoIndex_->begin(), infoIndex_->end(), info,
                                   [](const InfoIndexEntry& e, const TLResourceInfo* key) {
                                     return std::less<const TLResourceInfo*>()(e.info, key);
                                   });
  return it != infoIndex_->end() && it->info == info ? it->entry : nullptr;
}

TLResourceInfo* TLResourceManagerImpl::FindResourceInfo(const tl_wchar* name, tl_uint32 begin, tl_uint32 end,
                                                        const TLResourceInfo* key) {
  if (!name || !key) return nullptr;
  TLScopedLock lock(tableLock_);
  if (!table_) return nullptr;
  // An entry's key is its own info while it is in use (null while free), so only the
  // key's own entry can match.
  const InfoEntry* entry = EntryOf(key);
  // The key alone is not enough, because an entry keeps the same info when reused: an identity
  // from an earlier request for another path or range fails on the name, begin or end. Names are
  // compared without regard to case.
  if (entry && entry->key == key && entry->begin == begin && entry->end == end &&
      TLWcsicmp(entry->name.c_str(), name) == 0) {
    return entry->info;
  }
  return nullptr;
}

// Lets a caller hold the table across several steps, such as finding an info and binding a handle
// to it, so that it cannot be recycled in between.
void TLResourceManagerImpl::LockTable() { tableLock_.Lock(TLKR::kTLInfinite); }

void TLResourceManagerImpl::UnlockTable() { tableLock_.Unlock(); }

tl_uint32 TLResourceManagerImpl::CountFreeInfos() {
  TLScopedLock lock(tableLock_);
  return freeList_ ? static_cast<tl_uint32>(freeList_->size()) : 0;
}

// Returns the info to the free list once both the finished and the released flag are set.
// Whichever side comes second does the work: if the transfer ends first, its call returns false
// and the client's release recycles the info. True also comes back when the entry was already
// free.
bool TLResourceManagerImpl::RecycleResourceInfo(TLResourceInfo* info) {
  const tl_uint8 flags = info->GetFlags();
  if (!(flags & TLResourceInfo::kTransferFinished) || !(flags & TLResourceInfo::kClientReleased)) return false;
  TLScopedLock lock(tableLock_);
  if (!table_) return false;
  // A load event still holding the info keeps it: an event's handle is bound under the
  // table lock, and its release tries again.
  if (info->IsReferenced()) return false;
  // The in-use bit keeps a repeated call from listing the entry twice, which would hand one info
  // to two requests.
  if (InfoEntry* entry = EntryOf(info); entry && (entry->flags & 1)) {
    entry->name.clear();
    entry->begin = 0;
    entry->end = 0;
    entry->key = nullptr;
    entry->flags &= ~1u;
    freeList_->push_back(entry);
    // Still under the table lock, so no new request can take the entry before its old buffer is
    // let go.
    info->ReleaseOutputBuffer();
  }
  return true;
}

bool TLResourceManagerImpl::OnTransferFinished(TLResourceInfo* info) {
  TLScopedLock lock(tableLock_);
  // Set under the lock, as in OnClientReleased, so that when both sides arrive together the later
  // one sees both flags.
  info->SetFlags(TLResourceInfo::kTransferFinished);
  return RecycleResourceInfo(info);
}

bool TLResourceManagerImpl::OnClientReleased(TLResourceInfo* info) {
  TLScopedLock lock(tableLock_);
  info->SetFlags(TLResourceInfo::kClientReleased);
  return RecycleResourceInfo(info);
}

bool TLResourceManagerImpl::ReleaseResourceInfo(TLResourceInfo* info) {
  if (!CheckSetUp(0)) return false;
  // An unfinished transfer is cancelled first, without the table lock held here. The result may
  // then be false: the info stays in use until the transfer reports its end, and
  // OnTransferFinished recycles it.
  if (!(info->GetFlags() & TLResourceInfo::kTransferFinished)) taskManager_.CancelTransfer(info);
  return OnClientReleased(info);
}

TLResourceInterpreter* TLResourceManagerImpl::CreateInterpreter(tl_uint8 kind) {
  if (!CheckSetUp(0)) return nullptr;
  // Factories are asked in order of registration and the first non-null answer wins. The default
  // factory is first in the list, so a registered one serves only the kinds that the default
  // declines.
  for (TLInterpreterFactory* factory : *factories_) {
    TLResourceInterpreter* interpreter = factory->CreateInterpreter(kind);
    if (interpreter) return interpreter;
  }
  return nullptr;
}

// Returns false, without an assert, before set-up. A factory registered twice is listed twice, and
// each unregister call removes one listing.
bool TLResourceManagerImpl::RegisterInterpreterFactory(TLInterpreterFactory* factory) {
  if (!factories_ || !factory) return false;
  return TLKR::TLAllocationTransaction::Run([&] { factories_->push_back(factory); });
}

bool TLResourceManagerImpl::UnregisterInterpreterFactory(TLInterpreterFactory* factory) {
  if (!CheckSetUp(0)) return false;
  for (auto it = factories_->begin(); it != factories_->end(); ++it) {
    if (*it == factory) {
      factories_->erase(it);
      return true;
    }
  }
  return false;
}

tl_uint32 TLResourceManagerImpl::GetResourceInfoMemorySize() {
  // Computed from the table's full size, free entries included, at a fixed size per record; names
  // and output buffers are not measured.
  return table_ ? static_cast<tl_uint32>(table_->size()) * kInfoRecordSize : 0;
}

tl_uint32 TLResourceManagerImpl::GetDataHeapSize() { return dataHeapHolder_ ? dataHeap_->GetSize() : 0; }

void TLResourceManagerImpl::PauseTransfers() {
  if (CheckSetUp(380)) taskManager_.Pause();
}

void TLResourceManagerImpl::ResumeTransfers() {
  if (CheckSetUp(398)) taskManager_.Resume();
}

bool TLResourceManagerImpl::IsBusy() { return taskManager_.IsBusy(); }

bool TLResourceManagerImpl::HasFileTasks() { return taskManager_.HasFileTasks(); }

bool TLResourceManagerImpl::HasStreamTasks() { return taskManager_.HasStreamTasks(); }

void TLResourceManagerImpl::SetThreadPriority(tl_int32 level, tl_int32 sleep) {
  if (CheckSetUp(829)) taskManager_.SetThreadPriority(level, sleep);
}

tl_int32 TLResourceManagerImpl::SetTaskManagerStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value) {
  taskManager_.SetStrings(textA, textB, value);
  // Hands back the caller's own value, not a result from the task manager.
  return value;
}

void TLResourceManagerImpl::MakeCachePath(const tl_wchar* path, bool kind, TLIO::TLWString& out) {
  // Before set-up, out is left as the caller passed it and no assert is raised.
  if (!IsSetUp()) return;
  taskManager_.ForwardToCacheManager(path, kind, out);
}

void TLResourceManagerImpl::SetLoaderThrottle(bool enable, tl_int32 value) {
  if (IsTerminated()) return;
  taskManager_.SetLoaderThrottle(enable, value);
}

void TLResourceManagerImpl::SuspendLoaders(bool suspend) {
  if (IsTerminated()) return;
  taskManager_.SuspendLoaders(suspend);
}

TLIO::TLFileOperator* TLResourceManagerImpl::OpenCached(TLIO::TLWString& path, const tl_wchar* pathText, void* owner,
                                                        TLKR::TLAllocator* heap) {
  if (!cacheSystem_) return nullptr;
  return cacheSystem_->CreateOperator(path, pathText, owner, heap, false);
}
