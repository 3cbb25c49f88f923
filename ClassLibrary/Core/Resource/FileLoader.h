// The file loaders: threads that open, read and close files for the transfer tasks, so
// that no game thread and not the task manager ever waits on a medium. Tasks queue
// open, read and close requests; the loader writes the outcome into the tasks' status
// words (the numbers of TransferStatus). Reads move in chunks of at most
// "Core.Resource.OnceReadSize" bytes; after every chunk the loader takes new requests.
// Within one loader: reads go before opens and closes; only the front normal read
// advances, an urgent read goes ahead of the others, every bypass (stream) read
// advances one chunk per pass, and background (cache-only) reads wait until both
// loaders have read nothing for a task for 100 ms.
//
// Container chunks and reads without destination go through the shared work buffers
// to the post-processor (decompression) or the cache writer; encrypted chunks are read
// into the destination and decrypted there by the post-processor.
//
// CacheableFileLoader serves the fixed disk and the cached copies, and writes the
// chunks of cache-fill reads (of either loader) into the cache.
#pragma once

#include <atomic>
#include <deque>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {
class TLFileHandle;
class TLFileInputStream;
class TLSeekableInputStream;
}  // namespace TLIO
namespace TLSY {
class TLTimer;
}

namespace TLRSD {

class CacheableFileLoader;
class CacheSystem;
class ProgressSignal;
class PostProcessor;
class TransferTask;
class TransferWorkBufferPool;
struct CacheIndexEntry;
struct TransferWorkBufferSlot;

typedef void (*FileLoaderCallback)(void* data);

struct FileOpenRequest {
  const tl_wchar* path;
  TLIO::TLFileHandle* file;
  TLIO::TLFileInputStream* stream;
  tl_int32 openKind;  // 0 plain, 1 the cached copy, 2 from the source while filling the cache
  tl_int32 patch;
  volatile tl_int32* openStatus;
  volatile tl_int32* errorStatus;
  TransferTask* task;
  FileLoaderCallback callback;  // the task's loader callback, called when the file is open
  void* callbackData;
  const CacheIndexEntry** cacheEntry;  // where the cacheable loader stores a cache entry
};

struct FileReadRequest {
  const tl_wchar* path;  // also the file's identity for the post-processor
  tl_int64 seek;         // -1: no seek
  tl_uint8* destination;
  tl_uint32 byteCount;
  tl_uint32 bytesDone;
  TLIO::TLSeekableInputStream* stream;
  volatile tl_int32* readStatus;
  volatile tl_int32* cacheWriteStatus;
  volatile tl_int32* errorStatus;
  tl_int32 readKind;  // 2: also write the chunks into the cache
  tl_int32 patch;
  const tl_uint8* header;
  tl_uint32 headerLength;
  tl_uint32 containerSize;  // not 0: the chunks are decompressed into the destination
  const CacheIndexEntry* cacheEntry;  // not null: read from the single-file cache
  const tl_wchar* cipherName;         // not null: the chunks are decrypted in the destination
  const tl_wchar* keyGeneratorName;
  const void* keyBytes;
  tl_uint32 keyLength;
  TransferTask* task;
  TransferTask* nextTask;
  tl_uint8 urgent;
  tl_uint8 bypass;
  tl_uint8 background;
  tl_uint64 transfer;  // the task's transfer number: the post-processor's key
};

struct FileCloseRequest {
  const tl_wchar* path;
  TLIO::TLSeekableInputStream* stream;
  volatile tl_int32* openStatus;
};

struct CacheWriteItem {
  const tl_uint8* chunk;
  TransferWorkBufferSlot* holder;
  const tl_wchar* path;
  tl_uint32 size;
  volatile tl_int32* cacheWriteStatus;
  volatile tl_int32* errorStatus;
  TransferTask* task;
  tl_int32 patch;
  tl_uint32 totalSize;
  tl_uint8 first;
  tl_uint8 last;
  tl_uint8 abandon = 0;  // no chunk: the read failed, the copy in progress is dropped
  tl_uint8 copied = 0;   // the chunk is the writer's own block, freed once written
};

class FileLoader : public TLKR::TLRunnable {
 public:
  explicit FileLoader(const char* statisticsName);
  ~FileLoader() override;
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // 0 opened (out: 12); positive: failed (out: the error status); negative: try again
  // on a later pass.
  virtual tl_int32 OpenFile(const FileOpenRequest& request, tl_int32* status);
  virtual bool Setup(TLKR::TLAllocator* heap, PostProcessor* postProcessor, CacheableFileLoader* cacheLoader,
                     TransferWorkBufferPool* pool, CacheSystem* cache);
  virtual bool Stop();

  void QueueRead(const FileReadRequest& request);
  void QueueOpen(const FileOpenRequest& request);
  void QueueClose(const FileCloseRequest& request);
  void SetThrottle(bool enable, tl_int32 microseconds);
  void Suspend(bool suspend);
  void SetOpenLimit(tl_int32 limit) { openLimit_ = limit; }
  // The throttle (or suspend) word and the throttle sleep.
  tl_int32 GetThrottleWord() const { return __atomic_load_n(&throttled_, __ATOMIC_SEQ_CST); }
  tl_int32 GetThrottleSleep() const { return __atomic_load_n(&throttleSleep_, __ATOMIC_SEQ_CST); }
  tl_int32 GetStopWord() const { return __atomic_load_n(&stopWord_, __ATOMIC_SEQ_CST); }
  // Bit 0 set: every open and read ends at once with error status 18, and a suspended
  // loader resumes (its work ends at once, so nothing waits on it).
  void SetStopWord(tl_int32 word);
  bool IsSuspended() const { return __atomic_load_n(&suspended_, __ATOMIC_SEQ_CST) != 0; }
  // Ends a suspension without touching the throttle words (the stop and the manager's
  // thread stop use it: nothing may wait on a suspended loader then).
  void Resume();
  // The timer of the idle test (the runtime's timer by default).
  void SetTimer(TLSY::TLTimer* timer) { timer_ = timer; }
  tl_uint64 GetLastActivity() const;
  tl_uint32 GetOnceReadSize() const { return onceReadSize_; }
  const char* GetStatisticsName() const { return statisticsName_; }
  // The event set when this loader has given the transfer task manager something to do:
  // at once when an open of a task the manager steps and that may claim its buffer ends
  // (so that the manager queues its read while the later opens run), and after a pass that ended a close, a failed read,
  // or a read whose task is not left waiting on a worker (a task this loader stepped into
  // its close needs the manager only once the close has run). The manager's throttle wait
  // ends there; what goes unsignalled is picked up by its next paced pass. Null sets
  // nothing.
  void SetProgressSignal(ProgressSignal* signal) { __atomic_store_n(&progress_, signal, __ATOMIC_SEQ_CST); }

 protected:
  typedef std::deque<FileReadRequest, TLKR::TLStdAllocator<FileReadRequest>> ReadQueue;
  typedef std::deque<FileOpenRequest, TLKR::TLStdAllocator<FileOpenRequest>> OpenQueue;
  typedef std::deque<FileCloseRequest, TLKR::TLStdAllocator<FileCloseRequest>> CloseQueue;

  // The cacheable loader's cache writes: taken into a private list at every pass,
  // carried out before anything else, and counted as work.
  virtual bool TakeCacheWrites() { return false; }
  virtual void RunCacheWrites() {}
  virtual bool HasQueuedCacheWrites() { return false; }
  // Held around the idle test and the reset of the work signal, so that a cache write
  // queued in between is not lost.
  virtual void LockCacheWrites() {}
  virtual void UnlockCacheWrites() {}
  bool IsCacheLoader() const;
  tl_int32 OpenPlain(const FileOpenRequest& request, tl_int32* status);
  tl_int32 OpenStream(const FileOpenRequest& request, tl_int32* status);

  TLKR::TLAllocator* heap_ = nullptr;
  PostProcessor* postProcessor_ = nullptr;
  CacheableFileLoader* cacheLoader_ = nullptr;
  CacheSystem* cache_ = nullptr;
  TransferWorkBufferPool* pool_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> queueLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> workSignal_;
  ProgressSignal* progress_ = nullptr;
  void NotifyProgress();
  // Counts every request and cache write queued (under its lock): what a loader that
  // expects work looks at before it sleeps.
  void CountRequest() { __atomic_add_fetch(&requests_, 1u, __ATOMIC_SEQ_CST); }
  tl_uint32 GetRequestCount() const { return __atomic_load_n(&requests_, __ATOMIC_SEQ_CST); }

 private:
  void TakeRequests(ReadQueue& normal, ReadQueue& bypass, ReadQueue& background, OpenQueue& opens,
                    CloseQueue& closes);
  void RunOpens(OpenQueue& opens);
  // Whether the end of the open gives the manager work at once.
  static bool Wanted(const FileOpenRequest& request);
  void RunCloses(CloseQueue& closes);
  void StepFrontRead(ReadQueue& reads);
  void StepAllReads(ReadQueue& reads);
  bool ReadChunk(FileReadRequest& request);
  // Ends a read with an error status; a read whose chunks go to the post-processor
  // sends the end marker that gives its work back, a cache fill drops its copy in
  // progress. True (the read is done).
  bool FailRead(const FileReadRequest& request, tl_int32 status);
  // Steps the task of a read that ended (and the task after it) and notes whether the
  // manager has something to do with either afterwards.
  void StepFinishedRead(const FileReadRequest& request);
  tl_uint64 Now();
  void ReleaseQueues();
  // The throttle before a pass with work: a suspended loader waits for its resumption,
  // a throttled one sleeps its microseconds, or (a throttle of 0) waits on the resume
  // signal for a bounded time.
  void Throttle();

  ReadQueue* reads_ = nullptr;
  OpenQueue* opens_ = nullptr;
  CloseQueue* closes_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> resumeSignal_;
  TLKR::TLThread* thread_ = nullptr;
  volatile tl_int32 running_ = 0;
  tl_uint8 useSystemCache_ = 0;
  tl_int32 openLimit_ = 32;
  tl_uint32 onceReadSize_ = 0x10000;
  volatile tl_int32 throttleSleep_ = 0;
  volatile tl_int32 throttled_ = 0;
  volatile tl_int32 suspended_ = 0;
  const char* statisticsName_;
  std::atomic<tl_uint64> lastActivity_{0};
  volatile tl_int32 stopWord_ = 0;
  TLSY::TLTimer* timer_ = nullptr;
  // The pass gave the manager something to do (the loader's thread alone touches it).
  bool progressDue_ = false;
  volatile tl_uint32 requests_ = 0;
};

}  // namespace TLRSD
