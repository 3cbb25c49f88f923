/*
 * Carves tasks out of heap blocks and keeps idle ones on a list linked through the tasks
 * themselves; one mutex guards that list and the chain of blocks. A queue's registry holds
 * pointers to such tasks and finds them by info under its own read lock. Shutdown destroys
 * handed-out tasks too, so none may be in use by then.
 */
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

TLTransferTaskPool::TLTransferTaskPool(TLKR::TLAllocator* allocator, const TLRSD::TransferTaskKind& kind)
    : allocator_(allocator), kind_(kind) {}

TLTransferTaskPool::~TLTransferTaskPool() { Shutdown(); }

// Distance between neighbouring tasks: the size rounded up to the alignment, which is at least 8.
// A size of 100 with alignment 4 gives (100 + 7) / 8 * 8 = 104.
tl_size TLTransferTaskPool::Stride() const {
  const tl_size alignment = kind_.alignment < 8 ? 8 : kind_.alignment;
  return (kind_.size + alignment - 1) / alignment * alignment;
}

void** TLTransferTaskPool::NextLink(void* block) const {
  return reinterpret_cast<void**>(static_cast<tl_uint8*>(block) + Stride() * kTasksPerBlock);
}

TLRSD::TransferTask* TLTransferTaskPool::Acquire() {
  TLScopedLock lock(mutex_);
  if (!freeList_) {
    const tl_size alignment = kind_.alignment < 8 ? 8 : kind_.alignment;
    void* block = TLAllocate(Stride() * kTasksPerBlock + sizeof(void*), alignment, allocator_);
    if (!block) return nullptr;
    TLRSD::TransferTask* previous = nullptr;
    TLRSD::TransferTask* first = nullptr;
    // Task 0 goes to the caller, task 1 becomes the head of the free list and tasks 2 to 31 are
    // chained behind it, so a new block leaves 31 free tasks.
    for (tl_uint32 i = 0; i < kTasksPerBlock; ++i) {
      TLRSD::TransferTask* task = kind_.construct(static_cast<tl_uint8*>(block) + Stride() * i);
      if (i == 0) {
        first = task;
      } else if (i == 1) {
        freeList_ = task;
      } else {
        previous->SetPoolNext(task);
      }
      if (i > 0) previous = task;
    }
    previous->SetPoolNext(nullptr);
    *NextLink(block) = firstBlock_;
    firstBlock_ = block;
    first->SetPoolNext(nullptr);
    return first;
  }
  TLRSD::TransferTask* task = freeList_;
  freeList_ = task->GetPoolNext();
  task->SetPoolNext(nullptr);
  return task;
}

void TLTransferTaskPool::Release(TLRSD::TransferTask* task) {
  if (!task) return;
  TLScopedLock lock(mutex_);
  // Last in, first out: the next Acquire returns this task. Releasing it twice in a row would link
  // it to itself and make a walk of the list endless.
  task->SetPoolNext(freeList_);
  freeList_ = task;
}

void TLTransferTaskPool::Shutdown() {
  TLScopedLock lock(mutex_);
  void* block = firstBlock_;
  while (block) {
    // Read before the block is freed, because the link lives inside it.
    void* next = *NextLink(block);
    for (tl_uint32 i = 0; i < kTasksPerBlock; ++i) {
      reinterpret_cast<TLRSD::TransferTask*>(static_cast<tl_uint8*>(block) + Stride() * i)->~TransferTask();
    }
    allocator_->Free(block);
    block = next;
  }
  // With both heads null, a second call, such as the destructor's after an explicit Shutdown,
  // finds nothing to do.
  firstBlock_ = nullptr;
  freeList_ = nullptr;
}

tl_uint32 TLTransferTaskPool::CountBlocks() {
  TLScopedLock lock(mutex_);
  tl_uint32 count = 0;
  for (void* block = firstBlock_; block; block = *NextLink(block)) ++count;
  return count;
}

tl_uint32 TLTransferTaskPool::CountFree() {
  TLScopedLock lock(mutex_);
  tl_uint32 count = 0;
  for (TLRSD::TransferTask* task = freeList_; task; task = task->GetPoolNext()) ++count;
  return count;
}

bool TLTransferTaskPool::Owns(const TLRSD::TransferTask* task) {
  TLScopedLock lock(mutex_);
  const tl_uint8* at = reinterpret_cast<const tl_uint8*>(task);
  for (void* block = firstBlock_; block; block = *NextLink(block)) {
    const tl_uint8* start = static_cast<const tl_uint8*>(block);
    // The remainder rejects addresses inside a task: with a stride of 104, offset 208 is task 2,
    // while offset 210 is no task.
    if (at >= start && at < start + Stride() * kTasksPerBlock) return (at - start) % Stride() == 0;
  }
  return false;
}

TLTransferTaskRegistry::TLTransferTaskRegistry(TLKR::TLAllocator* registryHeap, tl_uint32 registryCapacity,
                                               tl_int32 limit, tl_uint8 terminate, TLTransferTaskPool* taskPool)
    : heap(registryHeap),
      capacity(registryCapacity),
      activeLimit(limit),
      terminateCacheRequest(terminate),
      lists{TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap)),
            TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap)),
            TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap)),
            TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap)),
            TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap)),
            TaskList(TLKR::TLStdAllocator<TLRSD::TransferTask*>(registryHeap))},
      pool(taskPool) {
  for (TaskList& list : lists) list.reserve(capacity);
}

TLRSD::TransferTask* TLTransferTaskRegistry::FindTask(const TLResourceInfo* info) {
  tl_uint64 transfer = 0;
  return FindTask(info, &transfer);
}

// The transfer number is read in the same locked walk that finds the task. After the unlock the
// task may move on to another transfer, so WithTask passes the number along with its action.
// Without a match, transfer is left unchanged.
TLRSD::TransferTask* TLTransferTaskRegistry::FindTask(const TLResourceInfo* info, tl_uint64* transfer) {
  lock.ReadLock(TLKR::kTLInfinite);
  TLRSD::TransferTask* found = nullptr;
  for (TaskList& list : lists) {
    for (TLRSD::TransferTask* task : list) {
      if (task->GetInfo() == info) {
        found = task;
        *transfer = task->GetTransferId();
        break;
      }
    }
    if (found) break;
  }
  lock.ReadUnlock();
  return found;
}

bool TLTransferTaskRegistry::HasTasks() {
  lock.ReadLock(TLKR::kTLInfinite);
  bool any = false;
  for (TaskList& list : lists) any = any || !list.empty();
  lock.ReadUnlock();
  return any;
}
