#include "ClassLibrary/Core/Resource/CacheSystem.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLRSD {

namespace {

const char kCacheSource[] = "ClassLibrary/Core/Resource/Source/CacheSystem";

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }
void* ClosedHandle() { return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }

[[noreturn]] void CacheError(tl_int32 line) { TLPanic(kCacheSource, line, "cache error!!!(%d)", line); }

bool SameKey(const CacheKey& a, const CacheKey& b) {
  for (tl_int32 i = 0; i < 4; ++i) {
    if (a.Word(i) != b.Word(i)) return false;
  }
  return true;
}

}  // namespace

// ---- the raw file ----

tl_int32 TLRawFile::Open(const tl_wchar* path, tl_uint32 flags) {
  Close();
  DWORD access = 0;
  if (flags & kRead) access |= GENERIC_READ;
  if (flags & kWrite) access |= GENERIC_WRITE;
  DWORD creation = 0;
  if (flags & kCreateNew) {
    creation = CREATE_NEW;
  } else if (flags & kCreateAlways) {
    // Made anew without following a link: whatever stands at the name goes first.
    DeleteFileW(path);
    creation = CREATE_NEW;
  } else if (flags & kOpenExisting) {
    creation = OPEN_EXISTING;
  } else if (flags & kOpenAlways) {
    creation = OPEN_ALWAYS;
  } else if (flags & kTruncateExisting) {
    creation = TRUNCATE_EXISTING;
  }
  HANDLE handle = CreateFileW(path, access, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  handle_ = handle;
  flags_ |= 1;
  return 0;
}

tl_int32 TLRawFile::Read(void* buffer, tl_uint32 size, tl_uint32* done) {
  DWORD n = 0;
  const BOOL ok = IsOpen() && ReadFile(AsHandle(handle_), buffer, size, &n, nullptr);
  if (done) *done = n;
  return ok ? 0 : -1;
}

tl_int32 TLRawFile::Write(const void* data, tl_uint32 size, tl_uint32* done) {
  DWORD n = 0;
  const BOOL ok = IsOpen() && WriteFile(AsHandle(handle_), data, size, &n, nullptr);
  if (done) *done = n;
  return ok ? 0 : -1;
}

tl_int32 TLRawFile::Seek(tl_int64 offset) {
  if (!IsOpen()) return 1;
  LONG high = static_cast<LONG>(offset >> 32);
  const DWORD low = SetFilePointer(AsHandle(handle_), static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return 1;
  return 0;
}

void TLRawFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(AsHandle(handle_));
  handle_ = ClosedHandle();
  flags_ &= ~1u;
}

// ---- the cache system ----

CacheSystem::CacheSystem() { std::memset(index_, 0, sizeof index_); }

CacheSystem::~CacheSystem() {
  file_.Close();
  while (currentBlock_) {
    void* previous = *static_cast<void**>(currentBlock_);
    TLDeallocate(currentBlock_);
    currentBlock_ = previous;
  }
}

void CacheSystem::Init(TLKR::TLAllocator* heap) {
  EnableRefCount();
  AddRef();
  AddRef();
  heap_ = heap;
  TLIO::TLFileHandle handle(heap);
  handle.Open(u"temp:/cache.bin", 0, 1, false);
  TLIO::TLFileOperator* active = handle.GetActiveOperator();
  if (!active) return;
  file_.Open(active->GetPath(), TLRawFile::kRead | TLRawFile::kWrite | TLRawFile::kCreateAlways);
}

void CacheSystem::Shutdown() { Release(); }

tl_int32 CacheSystem::Reserve(const tl_wchar* path, tl_uint32 size, CachePendingRecord* record) {
  CacheKeyFromPath(path, &record->key);
  record->start = writeOffset_;
  record->end = writeOffset_;
  // Offsets are 32-bit: a copy that would reach past them is not cached at all.
  if (static_cast<tl_uint64>(writeOffset_) + size > 0xFFFFFFFFull) {
    record->state = CachePendingRecord::kFailed;
    return 1;
  }
  record->state = CachePendingRecord::kWriting;
  writeOffset_ += size;
  return 0;
}

tl_int32 CacheSystem::Write(CachePendingRecord* record, const void* data, tl_uint32 size) {
  if (record->state != CachePendingRecord::kWriting) return 0;
  TLScopedLock lock(fileMutex_);
  if (filePosition_ != record->end) {
    if (file_.Seek(record->end) != 0) {
      record->state = CachePendingRecord::kFailed;
      return 1;
    }
    filePosition_ = record->end;
  }
  tl_uint32 done = 0;
  if (file_.Write(data, size, &done) == 0 && done == size) {
    filePosition_ += size;
    record->end += size;
    return 0;
  }
  record->state = CachePendingRecord::kFailed;
  filePosition_ = record->end + done;
  return 1;
}

void CacheSystem::Commit(CachePendingRecord* record) {
  if (record->state != CachePendingRecord::kWriting) return;
  TLScopedLock lock(indexMutex_);
  CacheIndexEntry* entry = AllocateEntry();
  if (!entry) return;
  entry->key = record->key;
  entry->offset = record->start;
  entry->size = record->end - record->start;
  const tl_uint32 bucket = record->key.Word(0) % kBucketCount;
  entry->next = index_[bucket];
  index_[bucket] = entry;
  record->state = CachePendingRecord::kCommitted;
}

CacheIndexEntry* CacheSystem::AllocateEntry() {
  if (entriesLeft_ >= kEntriesPerBlock) {
    // A block: the link to the previous block, then the entries.
    const tl_size bytes = sizeof(CacheIndexEntry) * (kEntriesPerBlock + 1);
    void* block = TLAllocate(bytes, 8, heap_ ? heap_ : TLGetDefaultHeap());
    if (!block) return nullptr;
    std::memset(block, 0, bytes);
    *static_cast<void**>(block) = currentBlock_;
    currentBlock_ = block;
    entriesLeft_ = 0;
  }
  CacheIndexEntry* entries = static_cast<CacheIndexEntry*>(currentBlock_) + 1;
  return &entries[entriesLeft_++];
}

const CacheIndexEntry* CacheSystem::Find(const CacheKey& key) {
  TLScopedLock lock(indexMutex_);
  const tl_uint32 bucket = key.Word(0) % kBucketCount;
  CacheIndexEntry* previous = nullptr;
  for (CacheIndexEntry* entry = index_[bucket]; entry; previous = entry, entry = entry->next) {
    if (!SameKey(entry->key, key)) continue;
    if (previous) {
      previous->next = entry->next;
      entry->next = index_[bucket];
      index_[bucket] = entry;
    }
    return entry;
  }
  return nullptr;
}

const CacheIndexEntry* CacheSystem::Find(const tl_wchar* path) {
  CacheKey key;
  CacheKeyFromPath(path, &key);
  return Find(key);
}

tl_int32 CacheSystem::ReadAt(const CacheIndexEntry* entry, tl_uint32 position, void* buffer, tl_uint32 size) {
  TLScopedLock lock(fileMutex_);
  const tl_uint32 offset = entry->offset + position;
  if (offset != filePosition_) {
    if (file_.Seek(offset) != 0) return 1;
    filePosition_ = offset;
  }
  tl_uint32 done = 0;
  if (file_.Read(buffer, size, &done) == 0 && done == size) {
    filePosition_ += size;
    return 0;
  }
  // The handle stands somewhere unknown: the next access seeks again.
  filePosition_ = 0xFFFFFFFFu;
  return 1;
}

TLIO::TLFileOperator* CacheSystem::CreateOperator(TLIO::TLWString& path, const tl_wchar* pathText, void* owner,
                                                  TLKR::TLAllocator* heap, bool) {
  const CacheIndexEntry* entry = Find(pathText);
  if (!entry) return nullptr;
  TLKR::TLAllocator* target = heap ? heap : heap_;
  return new (4, target) TLCacheFileOperator(path.c_str(), this, owner, target, entry);
}

// ---- the operator of a cached copy ----

TLCacheFileOperator::TLCacheFileOperator(const tl_wchar* path, CacheSystem* device, void* owner,
                                         TLKR::TLAllocator* heap, const CacheIndexEntry* entry)
    : TLFileOperator(path, device, owner, heap), entry_(entry) {
  device->AddRef();
}

TLCacheFileOperator::~TLCacheFileOperator() { device_->Release(); }

TLIO::TLFileOperator* TLCacheFileOperator::Clone() {
  TLCacheFileOperator* copy = new (4, heap_) TLCacheFileOperator(GetPath(), Cache(), owner_, heap_, entry_);
  if (copy) copy->position_ = position_;
  return copy;
}

bool TLCacheFileOperator::Open(tl_uint32) {
  status_ = 0;
  position_ = 0;
  return true;
}

bool TLCacheFileOperator::Close() {
  status_ = 0;
  return true;
}

bool TLCacheFileOperator::Seek(bool, tl_int64 offset, tl_int32 origin) {
  tl_int64 target = origin == 2 ? entry_->size + offset : origin == 1 ? position_ + offset : offset;
  if (target < 0) target = 0;
  if (target > entry_->size) target = entry_->size;
  position_ = static_cast<tl_uint32>(target);
  status_ = 0;
  return true;
}

tl_int32 TLCacheFileOperator::Read(void* buffer, tl_int32 count) {
  if (IsEof()) {
    status_ = 0;
    return -1;
  }
  if (count <= 0) {
    status_ = 0;
    return 0;
  }
  // Never past the copy's end: the next copy in the cache file is not ours.
  const tl_uint32 n = static_cast<tl_uint32>(count) < GetRemaining() ? static_cast<tl_uint32>(count) : GetRemaining();
  if (Cache()->ReadAt(entry_, position_, buffer, n) != 0) {
    status_ = -1;
    return -1;
  }
  status_ = 0;
  position_ += n;
  return static_cast<tl_int32>(n);
}

void TLCacheFileOperator::CreateEnumerator(TLIO::TLFileEnumerator&) { CacheError(__LINE__); }
TLDateTime TLCacheFileOperator::GetLastAccessTime() { CacheError(__LINE__); }
TLDateTime TLCacheFileOperator::GetLastWriteTime() { CacheError(__LINE__); }
tl_int32 TLCacheFileOperator::GetMaxTransferSize() { CacheError(__LINE__); }
void TLCacheFileOperator::Truncate() { CacheError(__LINE__); }
bool TLCacheFileOperator::SetReadOnly(bool) { CacheError(__LINE__); }
tl_int32 TLCacheFileOperator::Write(const void*, tl_int32) { CacheError(__LINE__); }
tl_uint32 TLCacheFileOperator::GetBufferAlignment() { CacheError(__LINE__); }
tl_uint32 TLCacheFileOperator::GetSizeAlignment() { CacheError(__LINE__); }
bool TLCacheFileOperator::ReadAsync(void*, tl_int32) { CacheError(__LINE__); }
bool TLCacheFileOperator::WriteAsync(const void*, tl_int32) { CacheError(__LINE__); }
bool TLCacheFileOperator::GetAsyncResult(tl_uint32*, tl_uint32*) { CacheError(__LINE__); }
bool TLCacheFileOperator::Delete() { CacheError(__LINE__); }
bool TLCacheFileOperator::IsVerified() { CacheError(__LINE__); }
bool TLCacheFileOperator::Rename(const tl_wchar*) { CacheError(__LINE__); }
bool TLCacheFileOperator::RenameNarrow(const char*) { CacheError(__LINE__); }
bool TLCacheFileOperator::CreateDirectory() { CacheError(__LINE__); }
bool TLCacheFileOperator::BeginEnumeration() { CacheError(__LINE__); }
bool TLCacheFileOperator::NextEntry(TLIO::TLWString&) { CacheError(__LINE__); }
void TLCacheFileOperator::EndEnumeration() { CacheError(__LINE__); }

}  // namespace TLRSD
