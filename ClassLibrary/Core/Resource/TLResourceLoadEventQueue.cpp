#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/Resource/TransferTasks.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace {

const char kQueueSource[] = "ClassLibrary/Core/Resource/Source/TLResourceLoadEventQueue";

// The failure event of a command whose task could not be set up.
constexpr tl_int32 kSetupFailedCode = -252;

template <class T, class... Args>
T* NewQueuePart(TLKR::TLAllocator* heap, Args&&... args) {
  void* block = TLAllocate(sizeof(T), alignof(T), heap);
  return block ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

// The event's handle refers to the info of the identity, when it is still handed out.
template <class Event>
void BindEventHandle(TLResourceManagerImpl* manager, const TLResourceIdentity& identity, Event& event) {
  manager->LockTable();
  TLResourceInfo* info = manager->FindResourceInfo(identity.name, identity.begin, identity.end, identity.info);
  if (info) event.handle = decltype(event.handle)(info);
  manager->UnlockTable();
}

}  // namespace

// ---- base ----

TLResourceLoadEventQueue::TLResourceLoadEventQueue(TLResourceManagerImpl* manager, TLKR::TLAllocator* allocator)
    : allocator_(allocator), manager_(manager), taskManager_(manager ? manager->GetTransferTaskManager() : nullptr) {
  if (!allocator) TLPanic(kQueueSource, 0, "Given Allocator is NULL.");
}

TLResourceLoadEventQueue::~TLResourceLoadEventQueue() {}

TLTransferTaskRegistry* TLResourceLoadEventQueue::CreateRegistry(tl_uint32 capacity, TLTransferTaskPool* pool) {
  void* block = TLAllocate(sizeof(TLTransferTaskRegistry), alignof(TLTransferTaskRegistry), allocator_);
  if (!block) return nullptr;
  TLTransferTaskRegistry* registry = nullptr;
  // The lists are reserved to the capacity; a heap that cannot hold them refuses the queue.
  const bool made = TLKR::TLAllocationTransaction::Run([&] {
    registry = new (block) TLTransferTaskRegistry(
        allocator_, capacity, taskManager_ ? taskManager_->GetMaxFileLoadNum() : 0,
        taskManager_ ? taskManager_->GetTerminateCacheRequest() : tl_uint8(0), pool);
  });
  if (!made) {
    TLDeallocateToHeap(block, allocator_);
    return nullptr;
  }
  return registry;
}

void TLResourceLoadEventQueue::DestroyRegistry(TLTransferTaskRegistry*& registry) {
  if (registry) TLDeleteToHeap(registry, allocator_);
  registry = nullptr;
}

// ---- file queue ----

TLResourceFileLoadEventQueue::TLResourceFileLoadEventQueue(TLResourceManagerImpl* manager,
                                                           TLKR::TLAllocator* allocator)
    : TLResourceLoadEventQueue(manager, allocator) {}

TLResourceFileLoadEventQueue::~TLResourceFileLoadEventQueue() {
  // Asked whatever the state says: a second Submit racing with the pass that drops the
  // queue can leave it listed while its state reads taken over.
  if (taskManager_) taskManager_->UnregisterFileQueue(this);
  CleanUp();
}

void TLResourceFileLoadEventQueue::CleanUp() {
  if (commands_) {
    TLScopedLock lock(commandLock_);
    // A command never taken up leaves its info with no transfer: the transfer side is
    // done, so the info is recycled once its client lets go.
    for (Command& command : *commands_) {
      command.info->SetOwnerQueue(nullptr);
      if (command.type == kCommandLoad || command.type == kCommandLoadToCache) {
        manager_->OnTransferFinished(command.info);
      }
    }
    commands_->clear();
  }
  TLDeleteToHeap(commands_, allocator_);
  commands_ = nullptr;
  if (events_) {
    TLScopedLock lock(eventLock_);
    events_->clear();
    __atomic_store_n(&eventCount_, 0u, __ATOMIC_RELEASE);
  }
  TLDeleteToHeap(events_, allocator_);
  events_ = nullptr;
  TLDeleteToHeap(spares_, allocator_);
  spares_ = nullptr;
  spareCount_ = 0;
  TLDeleteToHeap(stash_, allocator_);
  stash_ = nullptr;
  DestroyRegistry(registry_);
}

bool TLResourceFileLoadEventQueue::Initialise(tl_uint32 capacity, TLTransferTaskPool* pool) {
  CleanUp();
  registry_ = CreateRegistry(capacity, pool);
  events_ = NewQueuePart<EventList>(allocator_, TLKR::TLStdAllocator<TLResourceFileLoadEvent>(allocator_));
  spares_ = NewQueuePart<EventList>(allocator_, TLKR::TLStdAllocator<TLResourceFileLoadEvent>(allocator_));
  stash_ = NewQueuePart<EventList>(allocator_, TLKR::TLStdAllocator<TLResourceFileLoadEvent>(allocator_));
  commands_ = NewQueuePart<CommandList>(allocator_, TLKR::TLStdAllocator<Command>(allocator_));
  if (!registry_ || !events_ || !commands_ || !spares_ || !stash_) {
    CleanUp();
    return false;
  }
  return true;
}

TLResourceFileHandle& TLResourceFileLoadEventQueue::Request(TLResourceFileHandle& out,
                                                            const TLResourceFileRequest& request, tl_int32 type) {
  out.Release();
  if (!request.IsValid()) return out;
  TLResourceFileRequest copy(request);
  TLResourceInfo* info = manager_->AcquireResourceInfo(copy);
  if (!info) {
    PostEvent(copy.identity, kTLResourceEventNoInfo, copy.userData);
    return out;
  }
  info->SetOwnerQueue(this);
  TLResourceFileHandle local(info);
  {
    // The copy moves into the command: its texts are not copied again.
    TLScopedLock lock(commandLock_);
    commands_->push_back(Command{type, info, static_cast<TLResourceFileRequest&&>(copy)});
  }
  out = static_cast<TLResourceFileHandle&&>(local);
  return out;
}

TLResourceFileHandle& TLResourceFileLoadEventQueue::RequestFile(TLResourceFileHandle& out,
                                                                const TLResourceFileRequest& request) {
  return Request(out, request, kCommandLoad);
}

TLResourceFileHandle& TLResourceFileLoadEventQueue::RequestFileToCache(TLResourceFileHandle& out,
                                                                       const TLResourceFileRequest& request) {
  return Request(out, request, kCommandLoadToCache);
}

bool TLResourceFileLoadEventQueue::Submit() {
  __atomic_store_n(&state_, kSubmitted, __ATOMIC_SEQ_CST);
  return taskManager_ && taskManager_->RegisterFileQueue(this);
}

bool TLResourceFileLoadEventQueue::PeekEvent(TLResourceFileLoadEvent& out) {
  // An empty list is told by the count alone: a client that looks often (a frame loop,
  // a wait for its loads) does not take the lock from under the manager's posts.
  if (__atomic_load_n(&eventCount_, __ATOMIC_ACQUIRE) == 0) return false;
  TLScopedLock lock(eventLock_);
  if (!events_ || events_->empty()) return false;
  const TLResourceFileLoadEvent& front = events_->front();
  out.identity = front.identity;
  out.code = front.code;
  out.userData = front.userData;
  out.handle = front.handle;
  return true;
}

void TLResourceFileLoadEventQueue::PopEvent() {
  // The event leaves the list under the lock and lets go of its info after it: the last
  // reference of an info cancels its transfer and may recycle it, which takes the task's
  // and the table's locks. Nothing is copied while the lock is held. The emptied node is
  // kept for a later event (up to a few dozen), so that posting an event seldom waits
  // on the heap, which every resource thread shares.
  if (!events_) return;
  EventList gone(events_->get_allocator());
  {
    TLScopedLock lock(eventLock_);
    if (events_->empty()) return;
    gone.splice(gone.end(), *events_, events_->begin());
    __atomic_sub_fetch(&eventCount_, 1u, __ATOMIC_RELEASE);
  }
  gone.front().handle.Release();
  TLScopedLock lock(spareLock_);
  if (spareCount_ < kSpareEvents) {
    spares_->splice(spares_->end(), gone);
    __atomic_store_n(&spareCount_, spareCount_ + 1, __ATOMIC_RELAXED);
  }
}

bool TLResourceFileLoadEventQueue::PostEvent(const TLResourceIdentity& identity, tl_int32 code, void* userData) {
  if (!events_) return true;
  // The event is made in a node of its own (a kept one when there is one) and only
  // linked in under the lock, so that a client draining the queue waits for no
  // allocation and no reference count.
  EventList made(events_->get_allocator());
  {
    TLScopedLock lock(stashLock_);
    if (stash_->empty() && __atomic_load_n(&spareCount_, __ATOMIC_RELAXED) != 0) {
      TLScopedLock spares(spareLock_);
      stash_->splice(stash_->end(), *spares_);
      __atomic_store_n(&spareCount_, 0u, __ATOMIC_RELAXED);
    }
    if (!stash_->empty()) made.splice(made.end(), *stash_, stash_->begin());
  }
  if (made.empty()) made.emplace_back();
  TLResourceFileLoadEvent& event = made.back();
  event.identity = identity;
  event.code = code;
  event.userData = userData;
  BindEventHandle(manager_, identity, event);
  TLScopedLock lock(eventLock_);
  events_->splice(events_->end(), made);
  __atomic_add_fetch(&eventCount_, 1u, __ATOMIC_RELEASE);
  return true;
}

void TLResourceFileLoadEventQueue::ProcessCommands() {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  TLScopedLock lock(commandLock_);
  // The tasks set up join the incoming list a group at a time, in command order, under
  // one hold of the registry's write lock; a cancel files the group first, so that it
  // finds every task set up before it.
  constexpr size_t kGroup = 64;
  TLRSD::TransferTask* group[kGroup];
  size_t grouped = 0;
  const auto fileGroup = [&] {
    if (grouped == 0) return;
    registry_->lock.WriteLock(TLKR::kTLInfinite);
    for (size_t i = 0; i < grouped; ++i) registry_->lists[TLTransferTaskRegistry::kIncoming].push_back(group[i]);
    registry_->lock.WriteUnlock();
    grouped = 0;
  };
  for (Command& command : *commands_) {
    switch (command.type) {
      case kCommandLoad:
      case kCommandLoadToCache: {
        TLRSD::TransferTask* task = registry_->pool->Acquire();
        if (!task) {
          PostEvent(command.request.identity, kTLResourceEventNoTask, command.request.userData);
          manager_->OnTransferFinished(command.info);
          break;
        }
        TLRSD::FileTransferTask* fileTask = static_cast<TLRSD::FileTransferTask*>(task);
        if (!fileTask->Setup(this, manager_, taskManager_, command.info, command.request,
                             command.type == kCommandLoadToCache)) {
          registry_->pool->Release(task);
          PostEvent(command.request.identity, kSetupFailedCode, command.request.userData);
          manager_->OnTransferFinished(command.info);
          break;
        }
        group[grouped++] = task;
        if (grouped == kGroup) fileGroup();
        break;
      }
      case kCommandCancel:
        fileGroup();
        registry_->WithTask(command.info, [](TLRSD::TransferTask* task) { task->RequestSoftCancel(); });
        break;
      case 1:
      case 2:
        break;
      default:
        fileGroup();
        TLPanic(kQueueSource, 0, "Logical error. See message above.");
    }
  }
  fileGroup();
  commands_->clear();
}

void TLResourceFileLoadEventQueue::CancelTask(TLResourceInfo* info) {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  registry_->WithTask(info, [](TLRSD::TransferTask* task) { task->RequestSoftCancel(); });
}

tl_uint32 TLResourceFileLoadEventQueue::CountCommands() {
  TLScopedLock lock(commandLock_);
  return commands_ ? static_cast<tl_uint32>(commands_->size()) : 0;
}

// ---- stream queue ----

TLResourceStreamLoadEventQueue::TLResourceStreamLoadEventQueue(TLResourceManagerImpl* manager,
                                                               TLKR::TLAllocator* allocator)
    : TLResourceLoadEventQueue(manager, allocator) {}

TLResourceStreamLoadEventQueue::~TLResourceStreamLoadEventQueue() {
  // Asked whatever the state says: a second Submit racing with the pass that drops the
  // queue can leave it listed while its state reads taken over.
  if (taskManager_) taskManager_->UnregisterStreamQueue(this);
  CleanUp();
}

void TLResourceStreamLoadEventQueue::CleanUp() {
  if (commands_) {
    TLScopedLock lock(commandLock_);
    for (Command& command : *commands_) {
      command.info->SetOutputBufferHost(nullptr);
      if (command.type == kCommandLoad) manager_->OnTransferFinished(command.info);
    }
    commands_->clear();
  }
  TLDeleteToHeap(commands_, allocator_);
  commands_ = nullptr;
  if (events_) {
    TLScopedLock lock(eventLock_);
    events_->clear();
    __atomic_store_n(&eventCount_, 0u, __ATOMIC_RELEASE);
  }
  TLDeleteToHeap(events_, allocator_);
  events_ = nullptr;
  DestroyRegistry(registry_);
  ReleaseBufferPool();
}

bool TLResourceStreamLoadEventQueue::Initialise(tl_uint32 capacity, TLTransferTaskPool* pool) {
  CleanUp();
  registry_ = CreateRegistry(capacity, pool);
  events_ = NewQueuePart<EventList>(allocator_, TLKR::TLStdAllocator<TLResourceStreamLoadEvent>(allocator_));
  commands_ = NewQueuePart<CommandList>(allocator_, TLKR::TLStdAllocator<Command>(allocator_));
  if (!registry_ || !events_ || !commands_) {
    CleanUp();
    return false;
  }
  return true;
}

TLResourceStreamHandle& TLResourceStreamLoadEventQueue::RequestStream(TLResourceStreamHandle& out,
                                                                      const TLResourceStreamRequest& request) {
  out.Release();
  if (!request.IsValid()) return out;
  TLResourceStreamRequest copy(request);
  copy.loop = request.loop;
  TLResourceInfo* info = manager_->AcquireResourceInfo(copy);
  if (!info) {
    PostEvent(copy.identity, kTLResourceEventNoInfo, copy.userData);
    return out;
  }
  TLResourceStreamHandle local(info, this);
  {
    TLScopedLock lock(commandLock_);
    commands_->push_back(Command{kCommandLoad, info, copy});
  }
  out = local;
  return out;
}

bool TLResourceStreamLoadEventQueue::Submit() {
  __atomic_store_n(&state_, kSubmitted, __ATOMIC_SEQ_CST);
  return taskManager_ && taskManager_->RegisterStreamQueue(this);
}

bool TLResourceStreamLoadEventQueue::PeekEvent(TLResourceStreamLoadEvent& out) {
  // As the file queue's: an empty list is told by the count alone.
  if (__atomic_load_n(&eventCount_, __ATOMIC_ACQUIRE) == 0) return false;
  TLScopedLock lock(eventLock_);
  if (!events_ || events_->empty()) return false;
  const TLResourceStreamLoadEvent& front = events_->front();
  out.identity = front.identity;
  out.code = front.code;
  out.userData = front.userData;
  out.handle = front.handle;
  return true;
}

void TLResourceStreamLoadEventQueue::PopEvent() {
  // As the file queue's: the event is destroyed after the lock.
  if (!events_) return;
  EventList gone(events_->get_allocator());
  TLScopedLock lock(eventLock_);
  if (events_->empty()) return;
  gone.splice(gone.end(), *events_, events_->begin());
  __atomic_sub_fetch(&eventCount_, 1u, __ATOMIC_RELEASE);
}

bool TLResourceStreamLoadEventQueue::PostEvent(const TLResourceIdentity& identity, tl_int32 code, void* userData) {
  if (!events_) return true;
  EventList made(events_->get_allocator());
  made.emplace_back();
  TLResourceStreamLoadEvent& event = made.back();
  event.identity = identity;
  event.code = code;
  event.userData = userData;
  manager_->LockTable();
  TLResourceInfo* info = manager_->FindResourceInfo(identity.name, identity.begin, identity.end, identity.info);
  if (info) event.handle = TLResourceStreamHandle(info, this);
  manager_->UnlockTable();
  TLScopedLock lock(eventLock_);
  events_->splice(events_->end(), made);
  __atomic_add_fetch(&eventCount_, 1u, __ATOMIC_RELEASE);
  return true;
}

void TLResourceStreamLoadEventQueue::ProcessCommands() {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  TLScopedLock lock(commandLock_);
  for (Command& command : *commands_) {
    if (command.type != kCommandLoad) {
      if (command.type == 1 || command.type == 2 || command.type == kCommandCancel) continue;
      TLPanic(kQueueSource, 0, "Logical error. See message above.");
    }
    TLRSD::TransferTask* task = registry_->pool->Acquire();
    if (!task) {
      PostEvent(command.request.identity, kTLResourceEventNoTask, command.request.userData);
      manager_->OnTransferFinished(command.info);
      continue;
    }
    TLRSD::StreamTransferTask* streamTask = static_cast<TLRSD::StreamTransferTask*>(task);
    if (!streamTask->Setup(this, manager_, taskManager_, command.info, command.request)) {
      registry_->pool->Release(task);
      PostEvent(command.request.identity, kSetupFailedCode, command.request.userData);
      manager_->OnTransferFinished(command.info);
      continue;
    }
    registry_->lock.WriteLock(TLKR::kTLInfinite);
    registry_->lists[TLTransferTaskRegistry::kIncoming].push_back(task);
    registry_->lock.WriteUnlock();
  }
  commands_->clear();
}

tl_uint32 TLResourceStreamLoadEventQueue::CountCommands() {
  TLScopedLock lock(commandLock_);
  return commands_ ? static_cast<tl_uint32>(commands_->size()) : 0;
}

void TLResourceStreamLoadEventQueue::ReleaseBufferPool() {
  TLScopedLock lock(TLGetResourceLock());
  TLDeleteToHeap(freeBuffers_, allocator_);
  TLDeleteToHeap(usedBuffers_, allocator_);
  freeBuffers_ = nullptr;
  usedBuffers_ = nullptr;
  if (blockBase_) blockAllocator_->Free(blockBase_);
  blockBase_ = nullptr;
  blockBytes_ = 0;
}

bool TLResourceStreamLoadEventQueue::SetupBufferPool(tl_uint32 size, tl_uint32 count, TLKR::TLAllocator* allocator) {
  ReleaseBufferPool();
  TLScopedLock lock(TLGetResourceLock());
  bufferSize_ = size;
  bufferCount_ = count;
  blockAllocator_ = allocator ? allocator : allocator_;
  const tl_uint64 total = static_cast<tl_uint64>(size) * count;
  if (size == 0 || count == 0 || total > 0xFFFFFFFFull) return false;
  freeBuffers_ = NewQueuePart<BufferList>(allocator_, TLKR::TLStdAllocator<void*>(blockAllocator_));
  usedBuffers_ = NewQueuePart<BufferList>(allocator_, TLKR::TLStdAllocator<void*>(blockAllocator_));
  if (!freeBuffers_ || !usedBuffers_) return false;
  if (!TLKR::TLAllocationTransaction::Run([&] {
        freeBuffers_->reserve(count);
        usedBuffers_->reserve(count);
      })) {
    return false;
  }
  blockBase_ = static_cast<tl_uint8*>(blockAllocator_->Allocate(static_cast<tl_size>(total)));
  if (!blockBase_) return false;
  blockBytes_ = static_cast<tl_uint32>(total);
  for (tl_uint32 i = 0; i < count; ++i) freeBuffers_->push_back(blockBase_ + static_cast<tl_size>(size) * i);
  return true;
}

void* TLResourceStreamLoadEventQueue::TakeBuffer() {
  TLScopedLock lock(TLGetResourceLock());
  if (!freeBuffers_ || freeBuffers_->empty()) return nullptr;
  void* buffer = freeBuffers_->back();
  freeBuffers_->pop_back();
  usedBuffers_->push_back(buffer);
  return buffer;
}

void TLResourceStreamLoadEventQueue::ReturnBuffer(void* buffer) {
  TLScopedLock lock(TLGetResourceLock());
  const tl_uint8* at = static_cast<const tl_uint8*>(buffer);
  // Only the start of a buffer: the block's end would later be handed out past it.
  if (!blockBase_ || at < blockBase_ || at >= blockBase_ + blockBytes_ ||
      static_cast<tl_size>(at - blockBase_) % bufferSize_ != 0) {
    TLPanic(kQueueSource, 0, "Given Pointer is Out Of Range...");
  }
  for (auto it = usedBuffers_->begin(); it != usedBuffers_->end(); ++it) {
    if (*it == buffer) {
      usedBuffers_->erase(it);
      freeBuffers_->push_back(buffer);
      return;
    }
  }
  // Not handed out (returned twice): listed again, it would later go to two chunks.
  TLTrace("TLResourceStreamLoadEventQueue: buffer %p returned twice, refused.\n", buffer);
}

tl_uint32 TLResourceStreamLoadEventQueue::CountFreeBuffers() {
  TLScopedLock lock(TLGetResourceLock());
  return freeBuffers_ ? static_cast<tl_uint32>(freeBuffers_->size()) : 0;
}

void TLResourceStreamLoadEventQueue::CancelStream(TLResourceInfo* info) {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  registry_->WithTask(info, [](TLRSD::TransferTask* task) { task->RequestCancel(false); });
  if (taskManager_) taskManager_->WakeUp();
}

void TLResourceStreamLoadEventQueue::PauseStream(TLResourceInfo* info) {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  registry_->WithTask(info, [](TLRSD::TransferTask* task) { static_cast<TLRSD::StreamTransferTask*>(task)->RequestPause(); });
  if (taskManager_) taskManager_->WakeUp();
}

void TLResourceStreamLoadEventQueue::ResumeStream(TLResourceInfo* info) {
  if (!registry_) TLPanic(kQueueSource, 0, "Invalid Parameter...");
  registry_->WithTask(info, [](TLRSD::TransferTask* task) { static_cast<TLRSD::StreamTransferTask*>(task)->RequestResume(); });
  if (taskManager_) taskManager_->WakeUp();
}
