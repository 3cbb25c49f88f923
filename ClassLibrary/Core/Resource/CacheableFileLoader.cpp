#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRSD {

namespace {

const char kCacheableSource[] = "ClassLibrary/Core/Resource/Source/CacheableFileLoader";

}  // namespace

CacheableFileLoader::CacheableFileLoader(const char* statisticsName) : FileLoader(statisticsName) {
  for (Writer& writer : writers_) writer.path = nullptr;
}

CacheableFileLoader::~CacheableFileLoader() {
  Stop();
  TLDelete(manager_);
}

bool CacheableFileLoader::SetupCache(TLKR::TLAllocator* heap, bool useSystemCache, tl_uint32 directoryCount,
                                     PostProcessor* postProcessor, TransferWorkBufferPool* pool,
                                     CacheSystem* cache) {
  if (!heap || !postProcessor) return false;
  if (!writes_) writes_ = new (8, heap) WriteList(WriteList::allocator_type(heap));
  if (!pending_) pending_ = new (8, heap) WriteList(WriteList::allocator_type(heap));
  if (!cacheFile_) cacheFile_ = new (8, heap) TLIO::TLFileHandle(heap);
  if (!writes_ || !pending_ || !cacheFile_) return false;
  if (!manager_) manager_ = new (8, heap) CacheManager(useSystemCache, directoryCount);
  if (!manager_) return false;
  return Setup(heap, postProcessor, this, pool, cache);
}

bool CacheableFileLoader::Stop() {
  FileLoader::Stop();
  if (output_.IsOpen()) output_.Close();
  TLDelete(writes_);
  TLDelete(pending_);
  TLDelete(cacheFile_);
  // The cache manager lives on the loader's heap, which may go after the stop.
  TLDelete(manager_);
  manager_ = nullptr;
  writes_ = nullptr;
  pending_ = nullptr;
  cacheFile_ = nullptr;
  return true;
}

tl_int32 CacheableFileLoader::OpenFile(const FileOpenRequest& request, tl_int32* status) {
  if (request.stream->IsOpen()) request.stream->Close();
  if (request.openKind != 0) {
    if (cache_) {
      const CacheIndexEntry* entry = cache_->Find(request.path);
      if (!entry) {
        *status = kTransferNotFound;
        return 1;
      }
      // The task reads the entry from its own thread.
      if (request.cacheEntry) __atomic_store_n(request.cacheEntry, entry, __ATOMIC_SEQ_CST);
      *status = kTransferOpened;
      if (request.callback) request.callback(request.callbackData);
      return 0;
    }
    manager_->OpenCacheFile(request.path, request.patch != 0, 1, *request.file);
    return OpenStream(request, status);
  }
  return OpenPlain(request, status);
}

void CacheableFileLoader::QueueCacheWrite(const CacheWriteItem& item) {
  TLScopedLock lock(writeLock_);
  if (item.cacheWriteStatus) TLInterlockedExchange(item.cacheWriteStatus, kTransferCacheWriteQueued);
  writes_->push_back(item);
  CountRequest();
  workSignal_.Set(true);
}

bool CacheableFileLoader::TakeCacheWrites() {
  if (!writes_) return false;
  TLScopedLock lock(writeLock_);
  for (const CacheWriteItem& item : *writes_) pending_->push_back(item);
  writes_->clear();
  return !pending_->empty();
}

bool CacheableFileLoader::HasQueuedCacheWrites() {
  if (!writes_) return false;
  TLScopedLock lock(writeLock_);
  return !writes_->empty();
}

void CacheableFileLoader::RunCacheWrites() {
  for (const CacheWriteItem& item : *pending_) {
    WriteCacheChunk(item);
    if (item.copied) TLDeallocate(const_cast<tl_uint8*>(item.chunk));
    // The chunk is written: its task may retire from here on.
    if (item.task) item.task->DropHeldChunk();
  }
  pending_->clear();
}

void CacheableFileLoader::WriteCacheChunk(const CacheWriteItem& item) {
  if (!cache_) {
    WriteSystemCacheChunk(item);
    return;
  }
  if (item.abandon) {
    // The copy in progress is never committed (and so never found).
    for (Writer& w : writers_) {
      if (w.path == item.path) w.path = nullptr;
    }
    if (item.cacheWriteStatus) TLInterlockedExchange(item.cacheWriteStatus, kTransferDone);
    return;
  }
  Writer* writer = nullptr;
  if (item.first) {
    for (Writer& w : writers_) {
      if (!w.path) {
        writer = &w;
        break;
      }
    }
    if (writer) {
      writer->path = item.path;
      cache_->Reserve(item.path, item.totalSize, &writer->record);
    }
  } else {
    for (Writer& w : writers_) {
      if (w.path == item.path) {
        writer = &w;
        break;
      }
    }
  }
  if (writer) cache_->Write(&writer->record, item.chunk, item.size);
  TransferWorkBufferPool::Unref(item.holder);
  if (item.last) {
    if (writer) {
      cache_->Commit(&writer->record);
      writer->path = nullptr;
    }
    if (item.cacheWriteStatus) TLInterlockedExchange(item.cacheWriteStatus, kTransferDone);
  }
}

void CacheableFileLoader::WriteSystemCacheChunk(const CacheWriteItem& item) {
  if (item.abandon) {
    // An incomplete copy is never left behind.
    if (output_.IsOpen() && outputPath_ == item.path) {
      output_.Close();
      cacheFile_->Delete();
    }
    outputPath_ = nullptr;
    if (item.cacheWriteStatus) TLInterlockedExchange(item.cacheWriteStatus, kTransferDone);
    return;
  }
  if (item.first) {
    if (output_.IsOpen()) TLPanic(kCacheableSource, __LINE__, "m_fileOutputStream is open in illegal state.");
    cacheFile_->Close();
    manager_->OpenCacheFile(item.path, item.patch != 0, 1, *cacheFile_);
    output_.Open(cacheFile_, false, false, false);
    outputPath_ = item.path;
  }
  if (output_.IsOpen()) {
    tl_uint32 done = 0;
    while (done < item.size) {
      const tl_int32 n = output_.Write(item.chunk + done, static_cast<tl_int32>(item.size - done));
      if (output_.GetLastError() != 0 || n <= 0) {
        // An incomplete copy is never left behind.
        output_.Close();
        cacheFile_->Delete();
        break;
      }
      done += static_cast<tl_uint32>(n);
    }
  }
  TransferWorkBufferPool::Unref(item.holder);
  if (item.last) {
    if (output_.IsOpen()) output_.Close();
    outputPath_ = nullptr;
    if (item.cacheWriteStatus) TLInterlockedExchange(item.cacheWriteStatus, kTransferDone);
  }
}

}  // namespace TLRSD
