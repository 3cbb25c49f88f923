#include "ClassLibrary/Core/Resource/FileLoader.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/PostProcessor.h"
#include "ClassLibrary/Core/Resource/ProgressSignal.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace TLRSD {

namespace {

const char kLoaderSource[] = "ClassLibrary/Core/Resource/Source/FileLoader";

// The longest a loader throttled to 0 waits before each pass.
const tl_int32 kThrottleWaitMilliseconds = 10;

void SetWord(volatile tl_int32* word, tl_int32 value) {
  if (word) TLInterlockedExchange(word, value);
}

tl_int32 StreamError(tl_int32 status) { return status == TLIO::kTLIOMediumChanged ? kTransferMediumChanged : kTransferFailed; }

template <class Queue>
Queue* MakeQueue(TLKR::TLAllocator* heap) {
  return new (8, heap) Queue(typename Queue::allocator_type(heap));
}

}  // namespace

FileLoader::FileLoader(const char* statisticsName) : statisticsName_(statisticsName) {}

FileLoader::~FileLoader() {
  Stop();
  ReleaseQueues();
}

void FileLoader::ReleaseQueues() {
  TLDelete(reads_);
  TLDelete(opens_);
  TLDelete(closes_);
  reads_ = nullptr;
  opens_ = nullptr;
  closes_ = nullptr;
}

bool FileLoader::Setup(TLKR::TLAllocator* heap, PostProcessor* postProcessor, CacheableFileLoader* cacheLoader,
                       TransferWorkBufferPool* pool, CacheSystem* cache) {
  if (!heap) return false;
  pool_ = pool;
  heap_ = heap;
  cache_ = cache;
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  const tl_int32 once = properties->GetInt(u"Core.Resource.OnceReadSize", 0x10000);
  onceReadSize_ = once > 0 ? static_cast<tl_uint32>(once) : 0x10000;
  if (!reads_) reads_ = MakeQueue<ReadQueue>(heap);
  if (!opens_) opens_ = MakeQueue<OpenQueue>(heap);
  if (!closes_) closes_ = MakeQueue<CloseQueue>(heap);
  if (!reads_ || !opens_ || !closes_) return false;
  postProcessor_ = postProcessor;
  useSystemCache_ = properties->GetBool(u"Core.Resource.UseSystemCache", false) ? 1 : 0;
  if (useSystemCache_) cacheLoader_ = cacheLoader;
  // The cacheable loader is its own cache loader whatever the switch says.
  const bool cacheable = cacheLoader != nullptr && static_cast<FileLoader*>(cacheLoader) == this;
  if (cacheable) cacheLoader_ = cacheLoader;
  if (!timer_) timer_ = TLSY::TLGetRuntime()->GetTimer();
  workSignal_.Set(true);
  if (!thread_) {
    const char* name = cacheable ? "Core.Res.CacheableFileLoader" : "Core.Res.FileLoader";
    const tl_int32 group = properties->GetInt(
        cacheable ? u"Core.Resource.HDDFileLoaderWorkGroup" : u"Core.Resource.ROMFileLoaderWorkGroup", 0);
    const tl_int32 temporary = properties->GetInt(u"Core.Resource.FileLoaderTempHeapSize", 0);
    thread_ = new (4, TLGetSystemHeap()) TLKR::TLThread(this, 0x2000, group, name, temporary);
    if (!thread_) return false;
    TLInterlockedExchange(&running_, 1);
    thread_->Start();
  }
  TLInterlockedExchange(&stopWord_, 0);
  return true;
}

bool FileLoader::Stop() {
  if (thread_) {
    TLInterlockedExchange(&running_, 0);
    workSignal_.Set(true);
    resumeSignal_.Set(true);
    thread_->Wait(-1);
    TLDeleteToHeap(thread_, TLGetSystemHeap());
    thread_ = nullptr;
  }
  ReleaseQueues();
  return true;
}

bool FileLoader::IsCacheLoader() const { return cacheLoader_ && static_cast<const FileLoader*>(cacheLoader_) == this; }

void FileLoader::QueueRead(const FileReadRequest& request) {
  TLScopedLock lock(queueLock_);
  SetWord(request.readStatus, kTransferReadQueued);
  reads_->push_back(request);
  reads_->back().bytesDone = 0;
  CountRequest();
  workSignal_.Set(true);
}

void FileLoader::QueueOpen(const FileOpenRequest& request) {
  TLScopedLock lock(queueLock_);
  SetWord(request.openStatus, kTransferOpenQueued);
  opens_->push_back(request);
  CountRequest();
  workSignal_.Set(true);
}

void FileLoader::QueueClose(const FileCloseRequest& request) {
  TLScopedLock lock(queueLock_);
  SetWord(request.openStatus, kTransferCloseQueued);
  closes_->push_back(request);
  CountRequest();
  workSignal_.Set(true);
}

void FileLoader::SetThrottle(bool enable, tl_int32 microseconds) {
  TLInterlockedExchange(&throttled_, enable ? 1 : 0);
  TLInterlockedExchange(&throttleSleep_, enable ? microseconds : 0);
}

void FileLoader::Suspend(bool suspend) {
  TLInterlockedExchange(&throttled_, suspend ? 1 : 0);
  TLInterlockedExchange(&throttleSleep_, 0);
  TLInterlockedExchange(&suspended_, suspend ? 1 : 0);
  resumeSignal_.Set(!suspend);
}

void FileLoader::SetStopWord(tl_int32 word) {
  TLInterlockedExchange(&stopWord_, word);
  if (word & 1) Resume();
}

void FileLoader::Resume() {
  TLInterlockedExchange(&suspended_, 0);
  resumeSignal_.Set(true);
}

void FileLoader::Throttle() {
  if (!TLInterlockedRead(&throttled_) && !TLInterlockedRead(&suspended_)) return;
  if (TLInterlockedRead(&suspended_) && !(TLInterlockedRead(&stopWord_) & 1)) {
    resumeSignal_.Lock(TLKR::kTLInfinite);
    return;
  }
  const tl_int32 sleep = TLInterlockedRead(&throttleSleep_);
  if (sleep > 0) {
    TLKR::TLThreadTraits::Sleep(sleep);
  } else {
    resumeSignal_.Lock(kThrottleWaitMilliseconds);
  }
}

tl_uint64 FileLoader::GetLastActivity() const { return lastActivity_.load(); }

tl_uint64 FileLoader::Now() { return static_cast<tl_uint64>(timer_->GetCounter()); }

void FileLoader::TakeRequests(ReadQueue& normal, ReadQueue& bypass, ReadQueue& background, OpenQueue& opens,
                              CloseQueue& closes) {
  TLScopedLock lock(queueLock_);
  // Urgent reads go ahead of everything already there, in the order they came; but a
  // read whose chunks go to the post-processor never goes ahead of a started one of that
  // kind: each would keep one of the post-processor's few works taken.
  size_t urgentNormal = 0, urgentBypass = 0, urgentBackground = 0;
  const auto postProcessed = [](const FileReadRequest& r) { return r.containerSize != 0 || r.cipherName != nullptr; };
  for (const FileReadRequest& request : *reads_) {
    if (!request.urgent) continue;
    if (request.bypass) {
      bypass.insert(bypass.begin() + urgentBypass++, request);
    } else if (request.background) {
      background.insert(background.begin() + urgentBackground++, request);
    } else {
      size_t at = urgentNormal;
      if (postProcessed(request)) {
        for (size_t i = normal.size(); i > at; --i) {
          if (normal[i - 1].bytesDone != 0 && postProcessed(normal[i - 1])) {
            at = i;
            break;
          }
        }
      }
      normal.insert(normal.begin() + at, request);
      urgentNormal = at + 1;
    }
  }
  for (const FileReadRequest& request : *reads_) {
    if (request.urgent) continue;
    (request.bypass ? bypass : request.background ? background : normal).push_back(request);
  }
  for (const FileOpenRequest& request : *opens_) opens.push_back(request);
  for (const FileCloseRequest& request : *closes_) closes.push_back(request);
  reads_->clear();
  opens_->clear();
  closes_->clear();
}

void FileLoader::Run(TLKR::TLThreadMessageQueue*) {
  ReadQueue normal{ReadQueue::allocator_type(heap_)};
  ReadQueue bypass{ReadQueue::allocator_type(heap_)};
  ReadQueue background{ReadQueue::allocator_type(heap_)};
  OpenQueue opens{OpenQueue::allocator_type(heap_)};
  CloseQueue closes{CloseQueue::allocator_type(heap_)};
  // Set by a pass that closed files: their tasks go back to the manager, which retires
  // them and admits the next ones, whose reads come here soon after.
  bool handedBack = false;
  HandOffLook look;
  while (TLInterlockedRead(&running_)) {
    TakeRequests(normal, bypass, background, opens, closes);
    const bool cacheWrites = TakeCacheWrites();
    if (cacheWrites || !normal.empty() || !bypass.empty() || !background.empty() || !opens.empty() ||
        !closes.empty()) {
      Throttle();
      if (cacheWrites) {
        // Opens, closes and reads wait for the cache.
        RunCacheWrites();
        NotifyProgress();
        continue;
      }
      if (normal.empty() && bypass.empty()) {
        if (!closes.empty() || !opens.empty()) {
          handedBack = handedBack || !closes.empty();
          RunCloses(closes);
          RunOpens(opens);
        } else if (!background.empty()) {
          tl_uint64 last = lastActivity_.load();
          if (cacheLoader_) {
            const tl_uint64 other = static_cast<FileLoader*>(cacheLoader_)->GetLastActivity();
            if (other > last) last = other;
          }
          const tl_uint64 now = Now();
          const tl_uint64 frequency = static_cast<tl_uint64>(timer_->GetFrequency());
          const tl_uint64 idle = now > last && frequency ? (now - last) * 1000 / frequency : 0;
          if (idle >= 100) {
            StepFrontRead(background);
          } else {
            TLKR::TLThreadTraits::Sleep(1000);
          }
        }
      }
      StepFrontRead(normal);
      StepAllReads(bypass);
      // A notice hands work back (a read done, a close, a failure): the manager's next
      // request for this loader follows it within a pass, so it is looked for first.
      if (progressDue_) {
        NotifyProgress();
        handedBack = true;
      }
      progressDue_ = false;
      continue;
    }
    tl_uint32 seen;
    {
      // Both locks across the test and the reset: a request or a cache write queued
      // after the test finds the signal already reset and sets it again.
      TLScopedLock lock(queueLock_);
      LockCacheWrites();
      seen = GetRequestCount();
      if (reads_->empty() && opens_->empty() && closes_->empty() && !HasQueuedCacheWrites()) workSignal_.Set(false);
      UnlockCacheWrites();
    }
    if (!TLInterlockedRead(&running_)) break;
    // After a hand-back the next requests are looked for a hand-off's while before the
    // loader sleeps; they are taken at the top of the loop.
    const bool expecting = handedBack;
    handedBack = false;
    tl_int64 lookStart = 0;
    if (expecting) {
      lookStart = HandOffLook::Now();
      if (SpinUntil([&] { return GetRequestCount() != seen || !TLInterlockedRead(&running_); }, look.GetBound())) {
        look.Answered(HandOffLook::Since(lookStart));
        continue;
      }
    }
    workSignal_.Lock(TLKR::kTLInfinite);
    // The requests (or the stop) came while the loader slept: how soon tells its next look.
    if (expecting) look.Answered(HandOffLook::Since(lookStart));
  }
  // Cache writes still listed are carried out before the thread ends.
  if (TakeCacheWrites()) RunCacheWrites();
}

void FileLoader::NotifyProgress() {
  if (ProgressSignal* signal = __atomic_load_n(&progress_, __ATOMIC_SEQ_CST)) signal->Notify();
}

bool FileLoader::Wanted(const FileOpenRequest& request) {
  return !request.task || (request.task->IsScheduled() && request.task->MayAllocate());
}

void FileLoader::RunOpens(OpenQueue& opens) {
  while (!opens.empty()) {
    const FileOpenRequest& request = opens.front();
    // The open of a task that the manager steps and that may claim its buffer gives the
    // manager work at once: it queues the task's read while the later opens run. (A task
    // behind one still without its buffer is stepped when that one gets it.) The task is
    // looked at just before its status is written, the last time the loader touches the
    // request; the manager marks a task before it steps it, so only a task admitted in
    // that instant waits for the manager's next paced pass.
    bool wanted;
    if (TLInterlockedRead(&stopWord_) & 1) {
      wanted = Wanted(request);
      SetWord(request.errorStatus, kTransferAborted);
    } else {
      tl_int32 status = 0;
      const tl_int32 result = OpenFile(request, &status);
      if (result < 0) return;  // this one and the later ones wait for the next pass
      wanted = Wanted(request);
      SetWord(result == 0 ? request.openStatus : request.errorStatus, status);
    }
    if (wanted) NotifyProgress();
    opens.pop_front();
  }
}

tl_int32 FileLoader::OpenPlain(const FileOpenRequest& request, tl_int32* status) {
  request.file->Open(request.path, 0, 1, false);
  if (request.patch == 1) {
    if (!request.file->UsePatch(true) || !request.file->HasAlternative()) {
      *status = kTransferNotFound;
      return 1;
    }
  } else {
    request.file->UsePatch(false);
  }
  return OpenStream(request, status);
}

tl_int32 FileLoader::OpenStream(const FileOpenRequest& request, tl_int32* status) {
  if (request.stream->Open(request.file, false)) {
    *status = kTransferOpened;
    if (request.callback) request.callback(request.callbackData);
    return 0;
  }
  switch (request.stream->GetLastError()) {
    case -18:
      return -1;
    case TLIO::kTLIOMediumChanged:
      *status = kTransferMediumChanged;
      break;
    case TLIO::kTLIONotFound:
      *status = kTransferNotFound;
      break;
    default:
      *status = kTransferFailed;
      break;
  }
  return 1;
}

tl_int32 FileLoader::OpenFile(const FileOpenRequest& request, tl_int32* status) { return OpenPlain(request, status); }

void FileLoader::RunCloses(CloseQueue& closes) {
  if (!closes.empty()) progressDue_ = true;
  for (const FileCloseRequest& request : closes) {
    if (request.stream) request.stream->Close();
    SetWord(request.openStatus, kTransferClosed);
  }
  closes.clear();
}

void FileLoader::StepFrontRead(ReadQueue& reads) {
  if (reads.empty()) return;
  if (ReadChunk(reads.front())) reads.pop_front();
}

void FileLoader::StepAllReads(ReadQueue& reads) {
  for (auto it = reads.begin(); it != reads.end();) {
    if (ReadChunk(*it)) {
      it = reads.erase(it);
    } else {
      ++it;
    }
  }
}

bool FileLoader::FailRead(const FileReadRequest& request, tl_int32 status) {
  progressDue_ = true;
  SetWord(request.errorStatus, status);
  if (cacheLoader_ && request.readKind == 2 && request.bytesDone != 0) {
    // Chunks of this file went to the cache writer: the copy is never completed.
    if (request.task) request.task->AddHeldChunk();
    CacheWriteItem item = {};
    item.path = request.path;
    item.cacheWriteStatus = request.cacheWriteStatus;
    item.errorStatus = request.errorStatus;
    item.task = request.task;
    item.patch = request.patch;
    item.abandon = 1;
    cacheLoader_->QueueCacheWrite(item);
  }
  if (postProcessor_ && (request.containerSize != 0 || request.cipherName)) {
    if (request.task) request.task->AddHeldChunk();
    if (request.containerSize != 0) {
      PostProcessor::DecompressTask marker = {};
      marker.key = request.path;
      marker.task = request.task;
      marker.transfer = request.transfer;
      marker.end = 1;
      postProcessor_->PushDecompressTask(marker);
    } else {
      PostProcessor::DecryptTask marker = {};
      marker.key = request.path;
      marker.task = request.task;
      marker.transfer = request.transfer;
      marker.end = 1;
      postProcessor_->PushDecryptTask(marker);
    }
  }
  return true;
}

bool FileLoader::ReadChunk(FileReadRequest& request) {
  if (TLInterlockedRead(&stopWord_) & 1) return FailRead(request, kTransferAborted);
  if (request.cacheEntry) {
    request.seek = -1;
  } else if (request.seek != -1) {
    if (!request.stream->Seek(request.seek, 0)) {
      // A position the file does not have (a range past its end) fails the transfer.
      return FailRead(request, StreamError(request.stream->GetLastError()));
    }
    // A partial range is never written into the cache.
    if (request.seek != 0 && request.readKind == 2) request.readKind = 0;
    request.seek = -1;
  }

  tl_uint8* target;
  TransferWorkBufferSlot* holder = nullptr;
  tl_uint32 room;
  if (request.containerSize != 0 || !request.destination) {
    target = pool_->Acquire(1, &holder);
    room = pool_->GetBufferSize();
  } else {
    target = request.destination + request.bytesDone;
    room = onceReadSize_;
  }
  if (room > onceReadSize_) room = onceReadSize_;
  tl_uint32 lead = 0;
  if (request.containerSize != 0 && request.header && request.bytesDone == 0 && request.headerLength < room) {
    std::memcpy(target, request.header, request.headerLength);
    lead = request.headerLength;
  }
  const tl_uint32 left = request.byteCount - request.bytesDone;
  const tl_uint32 ask = left < room - lead ? left : room - lead;

  bool arrived;
  if (request.cacheEntry) {
    arrived = cache_ && cache_->ReadAt(request.cacheEntry, request.bytesDone, target + lead, ask) == 0;
  } else {
    arrived = request.stream->Read(target + lead, static_cast<tl_int32>(ask)) == static_cast<tl_int32>(ask);
  }
  if (!request.background) lastActivity_.store(Now());
  if (!arrived) {
    TransferWorkBufferPool::Unref(holder);
    return FailRead(request, request.cacheEntry ? kTransferFailed : StreamError(request.stream->GetLastError()));
  }
  request.bytesDone += ask;
  const bool complete = request.bytesDone == request.byteCount;
  if (!request.cacheEntry && request.stream->GetLastError() != 0) {
    TransferWorkBufferPool::Unref(holder);
    return FailRead(request, StreamError(request.stream->GetLastError()));
  }
  const tl_uint32 size = lead + ask;
  const bool forCache = request.readKind == 2;
  const bool forPost = request.containerSize != 0 || request.cipherName != nullptr;
  if ((forCache || forPost) && size == 0) TLPanic(kLoaderSource, __LINE__, "Bad Task was about to be assigned.");
  if (forCache) {
    if (!cacheLoader_) TLPanic(kLoaderSource, __LINE__, "m_pCacheManager is NULL...");
    const tl_uint8* chunk = target;
    tl_uint8* copy = nullptr;
    if (holder) {
      TransferWorkBufferPool::AddRef(holder);
    } else if (request.cipherName) {
      // The post-processor deciphers these bytes in place while the cache writer may
      // still be writing them: the cache gets its own copy of the enciphered chunk (from
      // the heap, not the work buffers, which the cache writer's own reads may wait for).
      copy = static_cast<tl_uint8*>(TLAllocate(size, 8, heap_));
      if (copy) std::memcpy(copy, target, size);
      chunk = copy;
    }
    if (request.task) request.task->AddHeldChunk();
    CacheWriteItem item = {chunk,
                           holder,
                           request.path,
                           size,
                           request.cacheWriteStatus,
                           request.errorStatus,
                           request.task,
                           request.patch,
                           request.byteCount,
                           static_cast<tl_uint8>(TLInterlockedRead(request.cacheWriteStatus) == kTransferDone),
                           static_cast<tl_uint8>(complete)};
    item.copied = copy ? 1 : 0;
    if (!holder && request.cipherName && !copy) {
      // No memory for the copy: this file is not cached.
      item.abandon = 1;
      request.readKind = 0;
    }
    cacheLoader_->QueueCacheWrite(item);
  }
  const bool first = TLInterlockedRead(request.readStatus) == kTransferReadQueued;
  if (forPost && request.task) request.task->AddHeldChunk();
  if (request.containerSize != 0) {
    TransferWorkBufferPool::AddRef(holder);
    PostProcessor::DecompressTask task = {target,
                                          holder,
                                          request.path,
                                          size,
                                          first ? request.destination : nullptr,
                                          first ? request.containerSize : 0,
                                          request.readStatus,
                                          request.errorStatus,
                                          request.task,
                                          request.transfer,
                                          static_cast<tl_uint8>(complete),
                                          0};
    postProcessor_->PushDecompressTask(task);
  } else if (request.cipherName) {
    TransferWorkBufferPool::AddRef(holder);
    PostProcessor::DecryptTask task = {target,
                                       holder,
                                       request.path,
                                       size,
                                       first ? request.destination : nullptr,
                                       first ? request.byteCount : 0,
                                       request.containerSize,
                                       request.readStatus,
                                       request.cipherName,
                                       request.keyGeneratorName,
                                       request.keyBytes,
                                       request.keyLength,
                                       request.errorStatus,
                                       request.task,
                                       static_cast<tl_uint8>(complete),
                                       request.transfer,
                                       0};
    postProcessor_->PushDecryptTask(task);
  } else {
    SetWord(request.readStatus, complete ? kTransferDone : kTransferReadPartDone);
  }
  TransferWorkBufferPool::Unref(holder);
  if (!complete) return false;
  StepFinishedRead(request);
  return true;
}

void FileLoader::StepFinishedRead(const FileReadRequest& request) {
  if (!request.task) {
    progressDue_ = true;
    return;
  }
  request.task->Step();
  for (tl_int32 i = 0; i < 20 && request.task->GetState() == kTransferStateWaitingForBuffer; ++i) {
    TLKR::TLThreadTraits::Sleep(500);
    request.task->Step();
  }
  if (!request.task->WaitsOnWorker()) progressDue_ = true;
  if (TransferTask* next = request.nextTask) {
    const tl_int32 before = next->GetState();
    next->Step();
    if (next->GetState() != before && !next->WaitsOnWorker()) progressDue_ = true;
  }
}

}  // namespace TLRSD
