#include "ClassLibrary/Core/Resource/TransferTaskManager.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

TLRSD::TransferTaskManager::TransferTaskManager()
    : cacheableLoader_("TL.Core.Resource.Performance.HDD"), fileLoader_("TL.Core.Resource.Performance.BDVD") {}

TLRSD::TransferTaskManager::~TransferTaskManager() {
  if (IsSetUp()) {
    StopThread();
    Shutdown();
  }
}

bool TLRSD::TransferTaskManager::Setup(TLResourceManagerImpl* owner, TLKR::TLAllocator* heap, tl_uint32 fileCapacity,
                                       tl_uint32 streamCapacity, CacheSystem*) {
  if (owner_ || !owner || !heap) return false;
  if (fileCapacity == 0) fileCapacity = 64;
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  maxFileLoadNum_ = static_cast<tl_int32>(properties->GetFloat(u"Core.Resource.MaxFileLoadNum", 16.0f));
  terminateCacheRequest_ = properties->GetBool(u"Core.Resource.TerminateCacheRequest", false) ? 1 : 0;
  void* files = TLAllocate(sizeof(FileQueueList), alignof(FileQueueList), heap);
  void* streams = TLAllocate(sizeof(StreamQueueList), alignof(StreamQueueList), heap);
  if (!files || !streams) {
    TLDeallocateToHeap(files, heap);
    TLDeallocateToHeap(streams, heap);
    return false;
  }
  fileQueues_ = new (files) FileQueueList(TLKR::TLStdAllocator<FileQueueEntry>(heap));
  streamQueues_ = new (streams) StreamQueueList(TLKR::TLStdAllocator<StreamQueueEntry>(heap));
  fileQueues_->reserve(fileCapacity);
  streamQueues_->reserve(streamCapacity);
  loaders_[0] = &cacheableLoader_;
  loaders_[1] = &fileLoader_;
  __atomic_store_n(&terminateWord_, 0, __ATOMIC_SEQ_CST);
  heap_ = heap;
  owner_ = owner;
  return true;
}

void TLRSD::TransferTaskManager::StopThread() {}

bool TLRSD::TransferTaskManager::Shutdown() {
  if (!shutdownAnswer_) return false;
  for (FileLoader*& loader : loaders_) {
    if (loader) loader->Stop();
    loader = nullptr;
  }
  if (streamQueues_) TLDeleteToHeap(streamQueues_, heap_);
  if (fileQueues_) TLDeleteToHeap(fileQueues_, heap_);
  streamQueues_ = nullptr;
  fileQueues_ = nullptr;
  owner_ = nullptr;
  heap_ = nullptr;
  return true;
}

void TLRSD::TransferTaskManager::Terminate() {
  __atomic_fetch_or(&terminateWord_, 1, __ATOMIC_SEQ_CST);
  for (FileLoader* loader : loaders_) {
    if (loader) loader->SetStopWord(1);
  }
}

bool TLRSD::TransferTaskManager::RegisterFileQueue(TLResourceFileLoadEventQueue* queue) {
  if (!IsActive() || !queue) return false;
  TLScopedLock lock(fileQueueLock_);
  for (const FileQueueEntry& entry : *fileQueues_) {
    if (entry.queue == queue) return true;
  }
  fileQueues_->push_back(FileQueueEntry{queue, queue->GetTaskRegistry(), queue->GetPriority()});
  return true;
}

bool TLRSD::TransferTaskManager::RegisterStreamQueue(TLResourceStreamLoadEventQueue* queue) {
  if (!IsActive() || !queue) return false;
  TLScopedLock lock(streamQueueLock_);
  streamQueues_->push_back(StreamQueueEntry{queue, queue->GetTaskRegistry()});
  return true;
}

void TLRSD::TransferTaskManager::RecycleAll(TLTransferTaskRegistry* registry) {
  if (!registry) return;
  registry->lock.WriteLock(TLKR::kTLInfinite);
  for (TLTransferTaskRegistry::TaskList& list : registry->lists) {
    for (TransferTask* task : list) {
      task->RequestSoftCancel();
      TLResourceInfo* info = task->GetInfo();
      task->SetInfo(nullptr);
      registry->pool->Release(task);
      if (info) TLResourceManagerImpl::GetInstance()->OnTransferFinished(info);
    }
    list.clear();
  }
  registry->lock.WriteUnlock();
}

bool TLRSD::TransferTaskManager::UnregisterFileQueue(TLResourceFileLoadEventQueue* queue) {
  if (!fileQueues_) return false;
  TLTransferTaskRegistry* registry = nullptr;
  {
    TLScopedLock lock(fileQueueLock_);
    for (auto it = fileQueues_->begin(); it != fileQueues_->end(); ++it) {
      if (it->queue == queue) {
        registry = it->registry;
        fileQueues_->erase(it);
        break;
      }
    }
  }
  if (!registry) return false;
  RecycleAll(registry);
  queue->SetTakenOver();
  return true;
}

bool TLRSD::TransferTaskManager::UnregisterStreamQueue(TLResourceStreamLoadEventQueue* queue) {
  if (!streamQueues_) return false;
  TLTransferTaskRegistry* registry = nullptr;
  {
    TLScopedLock lock(streamQueueLock_);
    for (auto it = streamQueues_->begin(); it != streamQueues_->end(); ++it) {
      if (it->queue == queue) {
        registry = it->registry;
        streamQueues_->erase(it);
        break;
      }
    }
  }
  if (!registry) return false;
  RecycleAll(registry);
  queue->SetTakenOver();
  return true;
}

void TLRSD::TransferTaskManager::CancelTransfer(TLResourceInfo* info) {
  if (!info) return;
  TLResourceFileLoadEventQueue* queue = info->GetOwnerQueue();
  if (queue) queue->CancelTask(info);
  WakeUp();
}

void TLRSD::TransferTaskManager::Pause() { __atomic_store_n(&paused_, 1, __ATOMIC_SEQ_CST); }

void TLRSD::TransferTaskManager::Resume() {
  if (__atomic_exchange_n(&paused_, 0, __ATOMIC_SEQ_CST)) WakeUp();
}

bool TLRSD::TransferTaskManager::HasFileTasks() {
  if (!fileQueues_) return false;
  TLScopedLock lock(fileQueueLock_);
  for (const FileQueueEntry& entry : *fileQueues_) {
    if (entry.registry && entry.registry->HasTasks()) return true;
  }
  return false;
}

bool TLRSD::TransferTaskManager::HasStreamTasks() {
  if (!streamQueues_) return false;
  TLScopedLock lock(streamQueueLock_);
  for (const StreamQueueEntry& entry : *streamQueues_) {
    if (entry.registry && entry.registry->HasTasks()) return true;
  }
  return false;
}

void TLRSD::TransferTaskManager::SuspendLoaders(bool suspend) {
  for (FileLoader* loader : loaders_) {
    if (loader) loader->Suspend(suspend);
  }
}

void TLRSD::TransferTaskManager::SetLoaderThrottle(bool enable, tl_int32 value) {
  for (FileLoader* loader : loaders_) {
    if (loader) loader->SetThrottle(enable, enable ? value : 0);
  }
}

void TLRSD::TransferTaskManager::SetThreadPriority(tl_int32, tl_int32) {
  // Priority and throttle sleep belong to the manager's thread, which is not run yet.
}

void TLRSD::TransferTaskManager::SetStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value) {
  textA_ = textA ? textA : u"";
  textB_ = textB ? textB : u"";
  textValue_ = value;
}

void TLRSD::TransferTaskManager::ForwardToCacheManager(const tl_wchar* path, bool kind, TLIO::TLWString& out) {
  CacheManager* manager = cacheableLoader_.GetCacheManager();
  if (manager) {
    manager->MakeCachePath(path, kind, out);
    return;
  }
  // The loaders are not set up yet: a name with the default single directory.
  CacheManager fallback(false, 1);
  fallback.MakeCachePath(path, kind, out);
}
