#include "ClassLibrary/Core/Resource/TransferTaskManager.h"

#include <algorithm>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLRSD {

namespace {

const char kManagerSource[] = "ClassLibrary/Core/Resource/Source/TransferTaskManager";

typedef TLTransferTaskRegistry Registry;

// A list change, made under the registry's write lock.
template <class Change>
void Locked(Registry* registry, Change change) {
  registry->lock.WriteLock(TLKR::kTLInfinite);
  change();
  registry->lock.WriteUnlock();
}

bool IsEmpty(Registry* registry) { return !registry->HasTasks(); }

}  // namespace

TransferTaskManager::TransferTaskManager()
    : cacheableLoader_("TL.Core.Resource.Performance.HDD"), fileLoader_("TL.Core.Resource.Performance.BDVD") {}

TransferTaskManager::~TransferTaskManager() {
  StopThread();
  if (IsSetUp()) Shutdown();
}

bool TransferTaskManager::Setup(TLResourceManagerImpl* owner, TLKR::TLAllocator* heap, tl_uint32 fileCapacity,
                                tl_uint32 streamCapacity, CacheSystem* cache) {
  if (owner_ || !owner || !heap) return false;
  if (fileCapacity == 0) fileCapacity = 64;
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  maxFileLoadNum_ = static_cast<tl_int32>(properties->GetFloat(u"Core.Resource.MaxFileLoadNum", 16.0f));
  const tl_int32 bufferNum = static_cast<tl_int32>(properties->GetFloat(u"Core.Resource.WorkBufferNum", 2.0f));
  const tl_int32 onceReadSize = properties->GetInt(u"Core.Resource.OnceReadSize", 0x10000);
  terminateCacheRequest_ = properties->GetBool(u"Core.Resource.TerminateCacheRequest", false) ? 1 : 0;
  if (bufferNum <= 0 || onceReadSize <= 0) return false;
  if (!pool_.Setup(heap, static_cast<tl_uint32>(onceReadSize), static_cast<tl_uint32>(2 * bufferNum))) return false;
  if (!postProcessor_.Initialize(heap)) return false;
  const bool useSystemCache = properties->GetBool(u"Core.Resource.UseSystemCache", false);
  const tl_int32 directories = properties->GetInt(u"Core.Resource.SystemCacheSubDirNum", 16);
  useSystemCache_ = useSystemCache && TLSY::TLGetRuntime()->GetOptionFlag() ? 1 : 0;
  forceHddFileCache_ = properties->GetBool(u"Core.Resource.ForceHDDFileCache", false) ? 1 : 0;
  if (!cacheableLoader_.SetupCache(heap, useSystemCache_ != 0, static_cast<tl_uint32>(directories), &postProcessor_,
                                   &pool_, cache)) {
    return false;
  }
  if (!fileLoader_.Setup(heap, &postProcessor_, &cacheableLoader_, &pool_, cache)) return false;
  loaders_[0] = &cacheableLoader_;
  loaders_[1] = &fileLoader_;
  for (FileLoader* loader : loaders_) loader->SetProgressSignal(&progressSignal_);
  postProcessor_.SetProgressSignal(&progressSignal_);
  void* files = TLAllocate(sizeof(FileQueueList), alignof(FileQueueList), heap);
  void* streams = TLAllocate(sizeof(StreamQueueList), alignof(StreamQueueList), heap);
  if (!files || !streams) {
    TLDeallocateToHeap(files, heap);
    TLDeallocateToHeap(streams, heap);
    return false;
  }
  owner_ = owner;
  heap_ = heap;
  fileQueues_ = new (files) FileQueueList(TLKR::TLStdAllocator<FileQueueEntry>(heap));
  streamQueues_ = new (streams) StreamQueueList(TLKR::TLStdAllocator<StreamQueueEntry>(heap));
  fileQueues_->reserve(fileCapacity);
  streamQueues_->reserve(streamCapacity);
  const tl_int32 group = properties->GetInt(u"Core.Resource.TaskManagerWorkGroup", 0);
  __atomic_store_n(&running_, 1, __ATOMIC_SEQ_CST);
  thread_ = new (4, TLGetSystemHeap()) TLKR::TLThread(this, 0x2000, group, "Core.Res.TaskManager", 0);
  if (!thread_) {
    __atomic_store_n(&running_, 0, __ATOMIC_SEQ_CST);
    return false;
  }
  thread_->Start();
  __atomic_store_n(&terminateWord_, 0, __ATOMIC_SEQ_CST);
  return true;
}

void TransferTaskManager::StopThread() {
  if (!thread_) return;
  // The thread cancels every task before it ends and waits for each to close: a
  // suspended loader would hold them for ever.
  for (FileLoader* loader : loaders_) {
    if (loader) loader->Resume();
  }
  __atomic_store_n(&running_, 0, __ATOMIC_SEQ_CST);
  WakeUp();
  thread_->Wait(-1);
  TLDeleteToHeap(thread_, TLGetSystemHeap());
  thread_ = nullptr;
}

bool TransferTaskManager::Shutdown() {
  postProcessor_.Shutdown();
  for (FileLoader*& loader : loaders_) {
    if (loader) loader->Stop();
    loader = nullptr;
  }
  pool_.Release();
  if (streamQueues_) TLDeleteToHeap(streamQueues_, heap_);
  if (fileQueues_) TLDeleteToHeap(fileQueues_, heap_);
  streamQueues_ = nullptr;
  fileQueues_ = nullptr;
  owner_ = nullptr;
  heap_ = nullptr;
  return true;
}

void TransferTaskManager::Terminate() {
  __atomic_fetch_or(&terminateWord_, 1, __ATOMIC_SEQ_CST);
  // The stop word also resumes a suspended loader: its work ends at once with error 18,
  // so that every transfer can end and queue destruction, StopThread and Shutdown return.
  for (FileLoader* loader : loaders_) {
    if (loader) loader->SetStopWord(loader->GetStopWord() | 1);
  }
  WakeUp();
}

void TransferTaskManager::WakeUp() {
  // New work (a registration, a resume, a cancel) is progress too: the pass that takes
  // it up does not wait out the throttle.
  progressSignal_.Notify();
  workSignal_.Set(true);
}

bool TransferTaskManager::IsIdle() { return __atomic_load_n(&idle_, __ATOMIC_SEQ_CST) != 0; }

bool TransferTaskManager::RegisterFileQueue(TLResourceFileLoadEventQueue* queue) {
  if (!IsActive() || !queue) return false;
  TLScopedLock lock(fileQueueLock_);
  bool listed = false;
  for (const FileQueueEntry& entry : *fileQueues_) listed = listed || entry.queue == queue;
  if (!listed) fileQueues_->push_back(FileQueueEntry{queue, queue->GetTaskRegistry(), queue->GetPriority()});
  WakeUp();
  return true;
}

bool TransferTaskManager::RegisterStreamQueue(TLResourceStreamLoadEventQueue* queue) {
  if (!IsActive() || !queue) return false;
  TLScopedLock lock(streamQueueLock_);
  // A queue submitted again while listed stays listed once.
  bool listed = false;
  for (const StreamQueueEntry& entry : *streamQueues_) listed = listed || entry.queue == queue;
  if (!listed) streamQueues_->push_back(StreamQueueEntry{queue, queue->GetTaskRegistry()});
  WakeUp();
  return true;
}

void TransferTaskManager::RecycleTask(Registry* registry, TransferTask* task) {
  task->SetScheduled(false);
  task->Recycle(registry->heap);
  registry->pool->Release(task);
}

void TransferTaskManager::CancelRegistry(Registry* registry) {
  if (!registry) return;
  Registry::TaskList& finished = registry->lists[Registry::kFinished];
  // Cache-only tasks that are running are cancelled as well: left behind, they would
  // keep a queue that is about to go.
  static const tl_uint32 kCancelled[] = {Registry::kActive, Registry::kWaiting, Registry::kWaitingBackground,
                                         Registry::kActiveBackground};
  for (tl_uint32 list : kCancelled) {
    for (TransferTask* task : registry->lists[list]) task->RequestCancel(false);
  }
  for (TransferTask* task : registry->lists[Registry::kIncoming]) task->Finish();
  Locked(registry, [&] {
    static const tl_uint32 kMoved[] = {Registry::kActive, Registry::kWaiting, Registry::kWaitingBackground,
                                       Registry::kActiveBackground, Registry::kIncoming};
    for (tl_uint32 list : kMoved) {
      Registry::TaskList& from = registry->lists[list];
      finished.insert(finished.end(), from.begin(), from.end());
      from.clear();
    }
  });
  size_t at = 0;
  while (!finished.empty()) {
    if (at >= finished.size()) at = 0;
    TransferTask* task = finished[at];
    if (task->IsDone()) {
      RecycleTask(registry, task);
      Locked(registry, [&] { finished.erase(finished.begin() + static_cast<std::ptrdiff_t>(at)); });
      at = 0;
      continue;
    }
    task->Step();
    if (task->BypassesLimit()) {
      ++at;
    } else {
      at = 0;
      if (!task->IsDone()) TLSleep();
    }
  }
}

bool TransferTaskManager::UnregisterFileQueue(TLResourceFileLoadEventQueue* queue) {
  if (!fileQueues_) return false;
  TLScopedLock lock(fileQueueLock_);
  // Every entry of the queue goes: none may outlive it.
  bool found = false;
  for (size_t i = 0; i < fileQueues_->size();) {
    if ((*fileQueues_)[i].queue != queue) {
      ++i;
      continue;
    }
    if (!found) CancelRegistry((*fileQueues_)[i].registry);
    found = true;
    (*fileQueues_)[i] = fileQueues_->back();
    fileQueues_->pop_back();
  }
  if (found) queue->SetTakenOver();
  return found;
}

bool TransferTaskManager::UnregisterStreamQueue(TLResourceStreamLoadEventQueue* queue) {
  if (!streamQueues_) return false;
  TLScopedLock lock(streamQueueLock_);
  bool found = false;
  for (size_t i = 0; i < streamQueues_->size();) {
    if ((*streamQueues_)[i].queue != queue) {
      ++i;
      continue;
    }
    if (!found) CancelRegistry((*streamQueues_)[i].registry);
    found = true;
    (*streamQueues_)[i] = streamQueues_->back();
    streamQueues_->pop_back();
  }
  if (found) queue->SetTakenOver();
  return found;
}

void TransferTaskManager::CancelAll() {
  if (fileQueues_) {
    for (FileQueueEntry& entry : *fileQueues_) CancelRegistry(entry.registry);
  }
  if (streamQueues_) {
    for (StreamQueueEntry& entry : *streamQueues_) CancelRegistry(entry.registry);
  }
}

void TransferTaskManager::CancelTransfer(TLResourceInfo* info) {
  if (!info) return;
  TLResourceFileLoadEventQueue* queue = info->GetOwnerQueue();
  if (queue) queue->CancelTask(info);
  WakeUp();
}

void TransferTaskManager::Pause() { __atomic_store_n(&paused_, 1, __ATOMIC_SEQ_CST); }

void TransferTaskManager::Resume() {
  if (__atomic_exchange_n(&paused_, 0, __ATOMIC_SEQ_CST)) WakeUp();
}

bool TransferTaskManager::HasFileTasks() {
  if (!fileQueues_) return false;
  TLScopedLock lock(fileQueueLock_);
  for (const FileQueueEntry& entry : *fileQueues_) {
    if (entry.registry && entry.registry->HasTasks()) return true;
  }
  return false;
}

bool TransferTaskManager::HasStreamTasks() {
  if (!streamQueues_) return false;
  TLScopedLock lock(streamQueueLock_);
  for (const StreamQueueEntry& entry : *streamQueues_) {
    if (entry.registry && entry.registry->HasTasks()) return true;
  }
  return false;
}

FileLoader* TransferTaskManager::SelectLoader(const tl_wchar* path, bool query) {
  const tl_int32 medium = TLQueryFileStatus(path, query ? 1u : 0u);
  return loaders_[medium == 0 ? 0 : 1];
}

void TransferTaskManager::SuspendLoaders(bool suspend) {
  for (FileLoader* loader : loaders_) {
    if (loader) loader->Suspend(suspend);
  }
}

void TransferTaskManager::SetLoaderThrottle(bool enable, tl_int32 value) {
  for (FileLoader* loader : loaders_) {
    if (loader) loader->SetThrottle(enable, enable ? value : 0);
  }
}

void TransferTaskManager::SetThreadPriority(tl_int32 level, tl_int32 sleep) {
  if (!thread_) return;
  thread_->SetPriority(level);
  __atomic_store_n(&throttleSleep_, sleep, __ATOMIC_SEQ_CST);
}

void TransferTaskManager::SetStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value) {
  textA_ = textA ? textA : u"";
  textB_ = textB ? textB : u"";
  textValue_ = value;
}

void TransferTaskManager::ForwardToCacheManager(const tl_wchar* path, bool kind, TLIO::TLWString& out) {
  CacheManager* manager = cacheableLoader_.GetCacheManager();
  if (manager) {
    manager->MakeCachePath(path, kind, out);
    return;
  }
  // The loaders are not set up: a name with the default single directory.
  CacheManager fallback(false, 1);
  fallback.MakeCachePath(path, kind, out);
}

// ---- the thread ----

void TransferTaskManager::Run(TLKR::TLThreadMessageQueue*) {
  // The notice count at the start of the last pass: a later one ends the throttle wait.
  tl_uint32 progressSeen = progressSignal_.GetCount();
  HandOffLook look;
  while (__atomic_load_n(&running_, __ATOMIC_SEQ_CST)) {
    if (workSignal_.TryLock() == 0) {
      // The throttle paces passes that would find the workers still busy: it ends as
      // soon as a loader or the post-processor has moved a task on (or at once when
      // that happened during the last pass), and never lasts longer than its sleep,
      // rounded up to whole milliseconds as a sleep is. Work is in flight here, so the
      // wait first looks for the workers' notice for a hand-off's while, and sleeps only
      // for what is left of it.
      progressSignal_.WaitPaced(progressSeen, GetThrottleSleep(), look);
    } else {
      __atomic_store_n(&idle_, 1, __ATOMIC_SEQ_CST);
      workSignal_.Lock(TLKR::kTLInfinite);
      __atomic_store_n(&idle_, 0, __ATOMIC_SEQ_CST);
    }
    if (!__atomic_load_n(&running_, __ATOMIC_SEQ_CST)) break;
    TLScopedLock files(fileQueueLock_);
    TLScopedLock streams(streamQueueLock_);
    // The signal is taken before the queues are looked at: a wake-up that arrives while
    // this pass runs (a resume, a cancel, a queue's new command) stays set for the next
    // pass instead of being cleared along with a pass that found nothing.
    workSignal_.Set(false);
    // Progress made from here on wakes the next pass early.
    progressSeen = progressSignal_.GetCount();
    progressSignal_.Reset();
    PollCommands();
    if (HasWork()) {
      std::stable_sort(fileQueues_->begin(), fileQueues_->end(),
                       [](const FileQueueEntry& a, const FileQueueEntry& b) { return a.priority > b.priority; });
      ProcessTasks();
      workSignal_.Set(true);
    }
    __atomic_fetch_add(&passes_, 1u, __ATOMIC_SEQ_CST);
  }
  TLScopedLock files(fileQueueLock_);
  TLScopedLock streams(streamQueueLock_);
  CancelAll();
}

void TransferTaskManager::PollCommands() {
  if (!IsPaused()) {
    for (FileQueueEntry& entry : *fileQueues_) entry.queue->ProcessCommands();
  }
  for (StreamQueueEntry& entry : *streamQueues_) entry.queue->ProcessCommands();
}

bool TransferTaskManager::HasWork() {
  // Every listed queue counts: an empty registry at the head of the list must not hide
  // the tasks of the queues behind it (a pass drops the empty entry).
  for (FileQueueEntry& entry : *fileQueues_) {
    if (entry.registry->HasTasks()) return true;
  }
  for (StreamQueueEntry& entry : *streamQueues_) {
    if (entry.registry->HasTasks()) return true;
  }
  return false;
}

void TransferTaskManager::ProcessTasks() {
  if (!fileQueues_->empty()) {
    FileQueueEntry& entry = fileQueues_->front();
    if (!RunRegistryPass(entry.registry)) {
      if (!entry.queue) TLPanic(kManagerSource, __LINE__, "Invalid Parameter...");
      entry.queue->SetTakenOver();
      entry = fileQueues_->back();
      fileQueues_->pop_back();
    }
  }
  for (size_t i = 0; i < streamQueues_->size();) {
    StreamQueueEntry& entry = (*streamQueues_)[i];
    if (RunRegistryPass(entry.registry)) {
      ++i;
      continue;
    }
    if (!entry.queue) TLPanic(kManagerSource, __LINE__, "Invalid Parameter...");
    entry.queue->SetTakenOver();
    entry = streamQueues_->back();
    streamQueues_->pop_back();
  }
}

void TransferTaskManager::Admit(Registry* registry, tl_uint32 from, tl_uint32 to, bool limitOnly) {
  Registry::TaskList& source = registry->lists[from];
  Registry::TaskList& target = registry->lists[to];
  // One hold of the write lock for the whole admission: the tasks move in source order,
  // those left behind keep theirs, and readers see the lists before or after it.
  registry->lock.WriteLock(TLKR::kTLInfinite);
  size_t kept = 0;
  size_t i = 0;
  for (; i < source.size(); ++i) {
    TransferTask* task = source[i];
    if (!limitOnly && task->BypassesLimit()) {
      task->SetScheduled(true);
      target.push_back(task);
      continue;
    }
    if (static_cast<tl_int32>(target.size()) >= registry->activeLimit) {
      if (limitOnly) break;
      source[kept++] = task;
      continue;
    }
    if (target.empty()) {
      task->SetMayAllocate(true);
    } else {
      TransferTask* last = target.back();
      last->SetNextTask(task);
      task->SetMayAllocate(last->IsBufferAllocated());
    }
    task->SetScheduled(true);
    target.push_back(task);
  }
  // Whatever a stop at the limit did not look at stays, in its order.
  for (; i < source.size(); ++i) source[kept++] = source[i];
  source.resize(kept);
  registry->lock.WriteUnlock();
}

void TransferTaskManager::StepActive(Registry* registry, tl_uint32 list) {
  bool running = true;
  for (TransferTask* task : registry->lists[list]) {
    if (running) task->SetMayAllocate(true);
    const tl_int32 state = task->GetState();
    const tl_uint32 status = task->GetStatusFlags();
    const bool stepped = task->Step();
    // A task that moved on may move again at once: the next pass need not wait out the
    // throttle. A pass that only finds tasks waiting on the workers still does.
    if (task->GetState() != state || task->GetStatusFlags() != status) progressSignal_.NotifyFromWaiter();
    if (!stepped) break;
    running = running && task->IsBufferAllocated();
  }
}

void TransferTaskManager::Announce(Registry* registry, tl_uint32 list) {
  for (TransferTask* task : registry->lists[list]) {
    if (!task->IsLoaded()) break;
    if (!task->IsLoadAnnounced()) task->NotifyLoaded();
  }
}

void TransferTaskManager::Retire(Registry* registry, tl_uint32 list) {
  Registry::TaskList& tasks = registry->lists[list];
  Registry::TaskList& finished = registry->lists[Registry::kFinished];
  if (tasks.empty() || !tasks.front()->IsDone()) return;
  // The done tasks at the front move together, under one hold of the write lock.
  Locked(registry, [&] {
    size_t done = 0;
    while (done < tasks.size() && tasks[done]->IsDone()) {
      tasks[done]->SetScheduled(false);
      finished.push_back(tasks[done]);
      ++done;
    }
    tasks.erase(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(done));
  });
}

bool TransferTaskManager::RunRegistryPass(Registry* registry) {
  Registry::TaskList* lists = registry->lists;
  // 1. Begin the new tasks. They are begun outside the lock and filed a group at a time,
  // in their order, under one hold of it; the incoming list empties last.
  {
    Registry::TaskList& incoming = lists[Registry::kIncoming];
    constexpr size_t kGroup = 64;
    tl_uint32 destination[kGroup];
    for (size_t first = 0; first < incoming.size(); first += kGroup) {
      const size_t count = std::min(kGroup, incoming.size() - first);
      for (size_t k = 0; k < count; ++k) {
        TransferTask* task = incoming[first + k];
        if (task->Begin()) {
          destination[k] = task->IsCacheOnly() ? Registry::kWaitingBackground : Registry::kWaiting;
        } else {
          task->Finish();
          destination[k] = Registry::kFinished;
        }
      }
      Locked(registry, [&] {
        for (size_t k = 0; k < count; ++k) lists[destination[k]].push_back(incoming[first + k]);
      });
    }
  }
  Locked(registry, [&] { lists[Registry::kIncoming].clear(); });
  // 2, 3. Admit waiting tasks up to the limit; cache-only ones only while no regular
  // task is active.
  Admit(registry, Registry::kWaiting, Registry::kActive, false);
  const bool regular = !lists[Registry::kActive].empty();
  if (!regular) Admit(registry, Registry::kWaitingBackground, Registry::kActiveBackground, true);
  // 4, 5, 6. Step and announce in request order.
  StepActive(registry, Registry::kActive);
  Announce(registry, Registry::kActive);
  if (lists[Registry::kActive].empty()) StepActive(registry, Registry::kActiveBackground);
  Announce(registry, Registry::kActiveBackground);
  // 7. Retire from the front.
  Retire(registry, Registry::kActive);
  if (lists[Registry::kActive].empty()) Retire(registry, Registry::kActiveBackground);
  // 8, 9. Back into the pool.
  for (TransferTask* task : lists[Registry::kFinished]) RecycleTask(registry, task);
  Locked(registry, [&] { lists[Registry::kFinished].clear(); });
  return !IsEmpty(registry);
}

}  // namespace TLRSD
