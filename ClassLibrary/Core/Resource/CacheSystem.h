// The single-file cache: loaded files are appended to "temp:/cache.bin", made anew at
// every start, and an index in memory maps the digest of each file's path to the place
// of its copy. The cache is a file device: a cached copy opens as a read-only
// TLCacheFileOperator.
//
// Writing a copy: Reserve (one thread at a time), any number of Writes, Commit. A copy
// whose write failed, or whose reservation would pass the 32-bit offset range, is never
// committed and never found. The index only grows.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/Resource/Md5.h"

namespace TLRSD {

struct CacheIndexEntry {
  CacheIndexEntry* next;
  CacheKey key;
  tl_uint32 offset;
  tl_uint32 size;
};

// Filled by the writer of a copy.
struct CachePendingRecord {
  enum : tl_uint32 { kCommitted = 0, kWriting = 1, kFailed = 2 };
  CacheKey key;
  tl_uint32 start;
  tl_uint32 end;
  tl_uint32 state;
};

// A file of the host opened through the platform: handle (-1 while closed) and flags
// (bit 0 open).
class TLRawFile {
 public:
  enum : tl_uint32 {
    kRead = 0x01,
    kWrite = 0x02,
    kCreateNew = 0x08,
    kCreateAlways = 0x10,
    kOpenExisting = 0x20,
    kOpenAlways = 0x40,
    kTruncateExisting = 0x80,
  };
  TLRawFile() {}
  ~TLRawFile() { Close(); }
  TLRawFile(const TLRawFile&) = delete;
  TLRawFile& operator=(const TLRawFile&) = delete;

  // 0 or -1. "Create always" removes the name first and then creates the file
  // exclusively, so that it never writes through a link left at the name.
  tl_int32 Open(const tl_wchar* path, tl_uint32 flags);
  // 0 with the count moved, or -1.
  tl_int32 Read(void* buffer, tl_uint32 size, tl_uint32* done);
  tl_int32 Write(const void* data, tl_uint32 size, tl_uint32* done);
  // Absolute offset from the start: 0, or non-zero on failure.
  tl_int32 Seek(tl_int64 offset);
  void Close();
  bool IsOpen() const { return (flags_ & 1) != 0; }

 private:
  void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
  tl_uint32 flags_ = 0;
};

class CacheSystem : public TLIO::TLFileDevice {
 public:
  enum : tl_uint32 { kBucketCount = 1021, kEntriesPerBlock = 128 };

  CacheSystem();
  ~CacheSystem() override;

  // Takes two references and creates the cache file; a file that cannot be created
  // leaves the cache closed (nothing is ever committed then).
  void Init(TLKR::TLAllocator* heap);
  // Drops one reference.
  void Shutdown();

  // 0; 1 when the copy would pass the 32-bit offset range (the record fails and the
  // reservation is not made).
  tl_int32 Reserve(const tl_wchar* path, tl_uint32 size, CachePendingRecord* record);
  tl_int32 Write(CachePendingRecord* record, const void* data, tl_uint32 size);
  void Commit(CachePendingRecord* record);
  const CacheIndexEntry* Find(const CacheKey& key);
  const CacheIndexEntry* Find(const tl_wchar* path);
  tl_int32 ReadAt(const CacheIndexEntry* entry, tl_uint32 position, void* buffer, tl_uint32 size);

  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar* pathText, void* owner,
                                       TLKR::TLAllocator* heap, bool flag) override;
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return 0; }

  bool IsFileOpen() const { return file_.IsOpen(); }
  tl_uint32 GetWriteOffset() const { return writeOffset_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  CacheIndexEntry* AllocateEntry();

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> fileMutex_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> indexMutex_;
  CacheIndexEntry* index_[kBucketCount];
  tl_uint32 filePosition_ = 0;
  TLRawFile file_;
  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint32 entriesLeft_ = kEntriesPerBlock;
  void* currentBlock_ = nullptr;
  tl_uint32 writeOffset_ = 0;
};

// A cached copy opened read-only. Every writing, enumerating or asynchronous operation
// is a fatal error ("cache error!!!(%d)" with the line).
class TLCacheFileOperator : public TLIO::TLFileOperator {
 public:
  TLCacheFileOperator(const tl_wchar* path, CacheSystem* device, void* owner, TLKR::TLAllocator* heap,
                      const CacheIndexEntry* entry);
  ~TLCacheFileOperator() override;

  TLIO::TLFileOperator* Clone() override;
  void CreateEnumerator(TLIO::TLFileEnumerator& enumerator) override;
  bool IsFile() override { return true; }
  bool IsWritable() override { return false; }
  TLDateTime GetLastAccessTime() override;
  TLDateTime GetLastWriteTime() override;
  tl_int64 GetSize() override { return entry_->size; }
  tl_uint32 GetRemaining() override { return position_ < entry_->size ? entry_->size - position_ : 0; }
  tl_int32 GetMaxTransferSize() override;
  void Truncate() override;
  bool IsEof() override { return position_ == entry_->size; }
  bool IsDirectory() override { return false; }
  bool IsOpen() override { return true; }
  bool Open(tl_uint32) override;
  bool Close() override;
  bool SetReadOnly(bool) override;
  bool Seek(bool bounded, tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override { return position_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  tl_uint32 GetOpenMode() override { return 1; }
  bool Delete() override;
  bool Exists() override { return true; }
  bool IsVerified() override;
  bool Rename(const tl_wchar* newName) override;
  bool RenameNarrow(const char* newName) override;
  bool CreateDirectory() override;
  bool BeginEnumeration() override;
  bool NextEntry(TLIO::TLWString& out) override;
  void EndEnumeration() override;

  const CacheIndexEntry* GetEntry() const { return entry_; }

 private:
  CacheSystem* Cache() const { return static_cast<CacheSystem*>(device_); }

  const CacheIndexEntry* entry_;
  tl_uint32 position_ = 0;
};

}  // namespace TLRSD
