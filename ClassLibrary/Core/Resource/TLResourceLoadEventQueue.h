// A client's channel to the background loader. The client sends requests into a queue
// and gets a handle back at once; each request becomes a command that the transfer
// task manager's thread turns into a transfer task; the task posts load events into
// the same queue, which the client drains on its own thread. File queues serve whole
// files, stream queues chunked loads through a pool of output buffers.
//
// Lock order: the command lock before the registry's lock before the task pool's; the
// event lock is taken alone.
#pragma once

#include <list>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLResourceManagerImpl;
class TLTransferTaskPool;
struct TLTransferTaskRegistry;

namespace TLRSD {
class TransferTaskManager;
}

// Event codes.
enum : tl_int32 {
  kTLResourceEventCompleted = 1,
  kTLResourceEventStarted = 2,
  kTLResourceEventChunk = 3,
  kTLResourceEventCached = 5,
  kTLResourceEventNotice = 6,
  kTLResourceEventHeaderRefused = -246,
  kTLResourceEventNoBuffer = -247,
  kTLResourceEventNoInfo = -248,
  kTLResourceEventNoTask = -250,
};

class TLResourceLoadEvent {
 public:
  virtual ~TLResourceLoadEvent() {}
  TLResourceIdentity identity;
  tl_int32 code = 0;
  void* userData = nullptr;
};

class TLResourceFileLoadEvent : public TLResourceLoadEvent {
 public:
  TLResourceFileHandle handle;
};

class TLResourceStreamLoadEvent : public TLResourceLoadEvent {
 public:
  TLResourceStreamHandle handle;
};

class TLResourceLoadEventQueue {
 public:
  enum : tl_int32 { kCreated = 0, kSubmitted = 1, kTakenOver = 2 };
  enum : tl_int32 { kCommandLoad = 0, kCommandCancel = 3, kCommandLoadToCache = 4 };

  // Raises "Given Allocator is NULL." without an allocator.
  TLResourceLoadEventQueue(TLResourceManagerImpl* manager, TLKR::TLAllocator* allocator);
  virtual bool PostEvent(const TLResourceIdentity& identity, tl_int32 code, void* userData) = 0;
  virtual ~TLResourceLoadEventQueue();
  virtual bool Submit() = 0;

  bool PostStarted(const TLResourceRequest& request) { return PostCode(request, kTLResourceEventStarted); }
  bool PostCompleted(const TLResourceRequest& request) { return PostCode(request, kTLResourceEventCompleted); }
  bool PostChunk(const TLResourceRequest& request) { return PostCode(request, kTLResourceEventChunk); }
  bool PostNoBuffer(const TLResourceRequest& request) { return PostCode(request, kTLResourceEventNoBuffer); }
  bool PostCode(const TLResourceRequest& request, tl_int32 code) {
    return PostEvent(request.identity, code, request.userData);
  }

  // Called by the transfer task manager when it drops the queue after its last task.
  void SetTakenOver() { __atomic_store_n(&state_, kTakenOver, __ATOMIC_SEQ_CST); }
  tl_int32 GetState() const { return __atomic_load_n(&state_, __ATOMIC_SEQ_CST); }
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }

 protected:
  // A new registry on the allocator, its lists reserved to the capacity; null on failure.
  TLTransferTaskRegistry* CreateRegistry(tl_uint32 capacity, TLTransferTaskPool* pool);
  void DestroyRegistry(TLTransferTaskRegistry*& registry);

  TLKR::TLAllocator* allocator_;
  TLResourceManagerImpl* manager_;
  TLRSD::TransferTaskManager* taskManager_;
  tl_int32 state_ = kCreated;
};

class TLResourceFileLoadEventQueue : public TLResourceLoadEventQueue {
 public:
  struct Command {
    tl_int32 type;
    TLResourceInfo* info;
    TLResourceFileRequest request;
  };

  TLResourceFileLoadEventQueue(TLResourceManagerImpl* manager, TLKR::TLAllocator* allocator);
  ~TLResourceFileLoadEventQueue() override;

  bool Initialise(tl_uint32 capacity, TLTransferTaskPool* pool);
  void SetPriority(tl_int32 priority) { priority_ = priority; }
  tl_int32 GetPriority() const { return priority_; }
  TLTransferTaskRegistry* GetTaskRegistry() const { return registry_; }

  TLResourceFileHandle& RequestFile(TLResourceFileHandle& out, const TLResourceFileRequest& request);
  TLResourceFileHandle& RequestFileToCache(TLResourceFileHandle& out, const TLResourceFileRequest& request);
  bool Submit() override;
  bool PeekEvent(TLResourceFileLoadEvent& out);
  void PopEvent();
  bool PostEvent(const TLResourceIdentity& identity, tl_int32 code, void* userData) override;
  void ProcessCommands();
  void CancelTask(TLResourceInfo* info);
  tl_uint32 CountCommands();

 private:
  typedef std::list<TLResourceFileLoadEvent, TLKR::TLStdAllocator<TLResourceFileLoadEvent>> EventList;
  typedef std::vector<Command, TLKR::TLStdAllocator<Command>> CommandList;

  TLResourceFileHandle& Request(TLResourceFileHandle& out, const TLResourceFileRequest& request, tl_int32 type);
  void CleanUp();

  tl_int32 priority_ = 0;
  TLTransferTaskRegistry* registry_ = nullptr;
  EventList* events_ = nullptr;
  // The events listed, changed under the event lock and read without it.
  volatile tl_uint32 eventCount_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> eventLock_;
  CommandList* commands_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> commandLock_;
  // Emptied event nodes kept for later events, at most kSpareEvents, under their own lock.
  static constexpr tl_uint32 kSpareEvents = 64;
  EventList* spares_ = nullptr;
  tl_uint32 spareCount_ = 0;  // written under the spare lock, read without it
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> spareLock_;
  // The posters' own share of the kept nodes, taken from the spares all at once when it
  // runs out: the manager posting many events and the client dropping them meet at the
  // spare lock once a few dozen events, not at every event. Locked before the spares.
  EventList* stash_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> stashLock_;
};

class TLResourceStreamLoadEventQueue : public TLResourceLoadEventQueue {
 public:
  struct Command {
    tl_int32 type;
    TLResourceInfo* info;
    TLResourceStreamRequest request;
  };

  TLResourceStreamLoadEventQueue(TLResourceManagerImpl* manager, TLKR::TLAllocator* allocator);
  ~TLResourceStreamLoadEventQueue() override;

  bool Initialise(tl_uint32 capacity, TLTransferTaskPool* pool);
  TLTransferTaskRegistry* GetTaskRegistry() const { return registry_; }

  TLResourceStreamHandle& RequestStream(TLResourceStreamHandle& out, const TLResourceStreamRequest& request);
  bool Submit() override;
  bool PeekEvent(TLResourceStreamLoadEvent& out);
  void PopEvent();
  bool PostEvent(const TLResourceIdentity& identity, tl_int32 code, void* userData) override;
  void ProcessCommands();
  tl_uint32 CountCommands();

  // One block of count buffers of size bytes (allocator null: the queue's).
  bool SetupBufferPool(tl_uint32 size, tl_uint32 count, TLKR::TLAllocator* allocator);
  // The highest free buffer; null when none is free.
  void* TakeBuffer();
  // Only the start of one of the pool's buffers is accepted; any other address raises
  // "Given Pointer is Out Of Range...".
  void ReturnBuffer(void* buffer);
  tl_uint32 GetBufferSize() const { return bufferSize_; }
  tl_uint32 CountFreeBuffers();
  void CancelStream(TLResourceInfo* info);
  void PauseStream(TLResourceInfo* info);
  void ResumeStream(TLResourceInfo* info);

 private:
  typedef std::list<TLResourceStreamLoadEvent, TLKR::TLStdAllocator<TLResourceStreamLoadEvent>> EventList;
  typedef std::vector<Command, TLKR::TLStdAllocator<Command>> CommandList;
  typedef std::vector<void*, TLKR::TLStdAllocator<void*>> BufferList;

  void CleanUp();
  void ReleaseBufferPool();

  tl_uint32 bufferSize_ = 0;
  tl_uint32 bufferCount_ = 0;
  EventList* events_ = nullptr;
  // The events listed, changed under the event lock and read without it.
  volatile tl_uint32 eventCount_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> eventLock_;
  CommandList* commands_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> commandLock_;
  TLTransferTaskRegistry* registry_ = nullptr;
  tl_uint8* blockBase_ = nullptr;
  tl_uint32 blockBytes_ = 0;
  BufferList* freeBuffers_ = nullptr;
  BufferList* usedBuffers_ = nullptr;
  TLKR::TLAllocator* blockAllocator_ = nullptr;
};
