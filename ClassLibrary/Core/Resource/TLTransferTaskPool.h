// Transfer tasks are never allocated per request: a pool hands them out from blocks of
// 32 tasks constructed in place (followed by the link to the next block) and takes
// them back on its free list. Blocks go back to the heap only at Shutdown.
//
// The task registry is a load-event queue's record of its tasks: six lists that the
// transfer task manager moves the tasks through, under a read/write lock.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLRSD {

// What a pool needs to know of the tasks it holds.
struct TransferTaskKind {
  tl_size size;
  tl_size alignment;
  TransferTask* (*construct)(void* at);
};

template <class Task>
TransferTaskKind MakeTransferTaskKind() {
  return TransferTaskKind{sizeof(Task), alignof(Task), [](void* at) -> TransferTask* { return new (at) Task(); }};
}

}  // namespace TLRSD

class TLTransferTaskPool {
 public:
  enum : tl_uint32 { kTasksPerBlock = 32 };

  TLTransferTaskPool(TLKR::TLAllocator* allocator, const TLRSD::TransferTaskKind& kind);
  ~TLTransferTaskPool();
  TLTransferTaskPool(const TLTransferTaskPool&) = delete;
  TLTransferTaskPool& operator=(const TLTransferTaskPool&) = delete;

  // The head of the free list; a new block when the list is empty. Null (the pool
  // unchanged) when no block can be had.
  TLRSD::TransferTask* Acquire();
  // Puts a task of this pool back on the free list.
  void Release(TLRSD::TransferTask* task);
  // Destroys every task of every block and frees the blocks.
  void Shutdown();

  tl_uint32 CountBlocks();
  tl_uint32 CountFree();
  bool Owns(const TLRSD::TransferTask* task);

 private:
  tl_size Stride() const;
  void** NextLink(void* block) const;

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  TLKR::TLAllocator* allocator_;
  TLRSD::TransferTaskKind kind_;
  void* firstBlock_ = nullptr;
  TLRSD::TransferTask* freeList_ = nullptr;
};

struct TLTransferTaskRegistry {
  enum : tl_uint32 {
    kIncoming = 0,
    kWaiting = 1,
    kWaitingBackground = 2,
    kActive = 3,
    kActiveBackground = 4,
    kFinished = 5,
    kListCount = 6,
  };
  typedef std::vector<TLRSD::TransferTask*, TLKR::TLStdAllocator<TLRSD::TransferTask*>> TaskList;

  TLTransferTaskRegistry(TLKR::TLAllocator* heap, tl_uint32 capacity, tl_int32 activeLimit,
                         tl_uint8 terminateCacheRequest, TLTransferTaskPool* pool);
  // The first task of the lists, in list order, whose info is the given one.
  TLRSD::TransferTask* FindTask(const TLResourceInfo* info);
  // The same, with the transfer the task serves for that info, read under the lock.
  TLRSD::TransferTask* FindTask(const TLResourceInfo* info, tl_uint64* transfer);
  // Runs the action on the task of the info, if it still serves that info's transfer.
  template <class Action>
  bool WithTask(const TLResourceInfo* info, Action action) {
    tl_uint64 transfer = 0;
    TLRSD::TransferTask* task = FindTask(info, &transfer);
    return task && task->WithTransfer(transfer, [&] { action(task); });
  }
  bool HasTasks();

  TLKR::TLAllocator* heap;
  tl_uint32 capacity;
  tl_int32 activeLimit;
  tl_uint8 terminateCacheRequest;
  TaskList lists[kListCount];
  TLUT::TLLifecycleAdapter<TLKR::TLPlainReadWriteLock> lock;
  TLTransferTaskPool* pool;
};
