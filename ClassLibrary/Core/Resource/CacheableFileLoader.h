// The loader of the fixed disk and of cached copies; it also writes the chunks of
// cache-fill reads into the single-file cache (when there is one) or into the system
// cache's files.
#pragma once

#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Resource/CacheManager.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"

namespace TLRSD {

class CacheableFileLoader : public FileLoader {
 public:
  explicit CacheableFileLoader(const char* statisticsName);
  ~CacheableFileLoader() override;

  tl_int32 OpenFile(const FileOpenRequest& request, tl_int32* status) override;
  bool Stop() override;
  virtual bool SetupCache(TLKR::TLAllocator* heap, bool useSystemCache, tl_uint32 directoryCount,
                          PostProcessor* postProcessor, TransferWorkBufferPool* pool, CacheSystem* cache);

  void QueueCacheWrite(const CacheWriteItem& item);
  bool IsCacheEnabled() const { return manager_ && manager_->IsEnabled(); }
  bool IsCacheable(const tl_wchar* path) const { return manager_ && manager_->IsCacheable(path); }
  CacheManager* GetCacheManager() const { return manager_; }

 protected:
  bool TakeCacheWrites() override;
  void RunCacheWrites() override;
  bool HasQueuedCacheWrites() override;
  void LockCacheWrites() override { writeLock_.Lock(TLKR::kTLInfinite); }
  void UnlockCacheWrites() override { writeLock_.Unlock(); }

 private:
  typedef std::vector<CacheWriteItem, TLKR::TLStdAllocator<CacheWriteItem>> WriteList;
  struct Writer {
    const tl_wchar* path;
    CachePendingRecord record;
  };

  void WriteCacheChunk(const CacheWriteItem& item);
  void WriteSystemCacheChunk(const CacheWriteItem& item);

  CacheManager* manager_ = nullptr;
  TLIO::TLFileHandle* cacheFile_ = nullptr;
  TLIO::TLFileOutputStream output_;
  const tl_wchar* outputPath_ = nullptr;  // the file whose copy output_ writes
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> writeLock_;
  WriteList* writes_ = nullptr;
  WriteList* pending_ = nullptr;
  Writer writers_[2];
};

}  // namespace TLRSD
