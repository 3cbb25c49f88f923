/*
 * Routes every kit allocation by its type bits to a heap or a small-block pool, and writes the
 * type into the block's header so that reallocation and free find the same source later. File
 * requests turn into a record that is either a window on a project image in memory or a file
 * handle with a stream; open makes it, read and seek move its position, close destroys it. The
 * heaps and pools come from VCRuntime and must not appear or vanish while blocks live, because
 * reallocation and free ask again which of them exist. The host is optional everywhere.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCallback.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLVC {
namespace {

constexpr FMOD_MEMORY_TYPE kPhysicalTypes = 0x100000 | 0x400000;
constexpr FMOD_MEMORY_TYPE kStreamFile = 0x1;
constexpr FMOD_MEMORY_TYPE kStreamDecode = 0x2;
constexpr FMOD_MEMORY_TYPE kPersistent = 0x200000;
constexpr tl_size kPhysicalAlignment = 2048;
constexpr tl_size kPoolAlignment = 4;

// Atomic because the host may be set while kit threads are inside a callback; VCFmodOpen loads it
// once, so a whole open works with one host.
std::atomic<VCFmodCallbackHost*> g_host{nullptr};
// The fixed-block pools are not thread-safe themselves; the kit calls from several threads.
std::mutex g_fixedPools;

tl_uint32 Word(const void* block, tl_uint32 offset) {
  tl_uint32 v;
  std::memcpy(&v, static_cast<const tl_uint8*>(block) + offset, 4);
  return v;
}
// The top byte of the word at 12 is kept: with 0xAB000000 stored, type 0x200000 gives 0xAB200000.
void SetType(void* block, FMOD_MEMORY_TYPE type) {
  tl_uint32 v = (Word(block, 12) & 0xFF000000u) | (type & 0xFFFFFFu);
  std::memcpy(static_cast<tl_uint8*>(block) + 12, &v, 4);
}
FMOD_MEMORY_TYPE StoredType(const void* block) { return Word(block, 12) & 0xFFFFFFu; }

// A pool allocation: the 336- and 624-byte pools by exact size, the small-object pool
// of the index otherwise.
void* PoolAllocate(VCSmallObjectPool* pool, tl_uint32 size) {
  VCRuntime* rt = VCRuntime::GetInstance();
  // 336 counts the 16-byte header, so PoolFree recognises the same block by a payload of 320; 624
  // and 608 pair up the same way. The two sets of numbers must change together.
  if (size == 336 && rt->GetFixedPool336()) {
    std::lock_guard<std::mutex> hold(g_fixedPools);
    return rt->GetFixedPool336()->Allocate();
  }
  if (size == 624 && rt->GetFixedPool624()) {
    std::lock_guard<std::mutex> hold(g_fixedPools);
    return rt->GetFixedPool624()->Allocate();
  }
  return pool ? pool->Allocate(size, kPoolAlignment) : nullptr;
}

// A pool free by the block's first word (its payload size).
void PoolFree(VCSmallObjectPool* pool, void* block) {
  VCRuntime* rt = VCRuntime::GetInstance();
  // The payload size is read from the block itself, so the header must still be intact when a
  // block is given back.
  tl_uint32 payload = Word(block, 0);
  if (payload == 320 && rt->GetFixedPool336()) {
    std::lock_guard<std::mutex> hold(g_fixedPools);
    rt->GetFixedPool336()->Free(block);
  } else if (payload == 608 && rt->GetFixedPool624()) {
    std::lock_guard<std::mutex> hold(g_fixedPools);
    rt->GetFixedPool624()->Free(block);
  } else if (pool) {
    // The pool is told the whole size, header included: a payload of 100 is freed as 116.
    pool->Free(block, static_cast<tl_size>(payload) + 16, kPoolAlignment);
  }
}

void* PoolReallocate(VCSmallObjectPool* pool, void* block, tl_uint32 size) {
  // The new block comes first; when it cannot be had, the old one stays valid and untouched.
  void* fresh = PoolAllocate(pool, size);
  if (!fresh) return nullptr;
  if (block) {
    // The sum is 64 bits wide so that a huge payload cannot wrap. The copy takes the smaller of
    // old and new size: with a payload of 100, growing to 200 copies 116 bytes and shrinking to 64
    // copies 64. The stored type travels with the header.
    tl_uint64 keep = static_cast<tl_uint64>(Word(block, 0)) + 16;
    std::memcpy(fresh, block, static_cast<size_t>(keep < size ? keep : size));
    PoolFree(pool, block);
  }
  return fresh;
}

bool HasPool1() { return VCRuntime::GetInstance()->GetPool1() != nullptr; }
bool HasKitHeap() { return VCRuntime::GetInstance()->GetKitHeap() != nullptr; }

// The last path component: after the last "\", and after the last "/" as well.
const char* LastComponent(const char* name) {
  // For "a\b/c.fsb" the first search leaves "b/c.fsb" and the second "c.fsb".
  const char* back = std::strrchr(name, '\\');
  const char* part = back ? back + 1 : name;
  const char* slash = std::strrchr(part, '/');
  return slash ? slash + 1 : part;
}

// The stream reads through the file handle, so it is closed and deleted before it. A memory record
// has neither; its image belongs to someone else and is left alone.
void DestroyRecord(VCFmodFileRecord* record) {
  TLKR::TLAllocator* kit = VCRuntime::GetInstance()->GetKitHeap();
  if (record->stream) {
    record->stream->Close();
    TLDelete(record->stream);
  }
  if (record->file) {
    record->file->Close();
    TLDelete(record->file);
  }
  if (kit) TLDeleteToHeap(record, kit);
}

}  // namespace

void VCSetFmodCallbackHost(VCFmodCallbackHost* host) { g_host.store(host); }
VCFmodCallbackHost* VCGetFmodCallbackHost() { return g_host.load(); }

VCFmodThreadGuard::VCFmodThreadGuard() : foreign_(TLThreadMarkerIsClear()) {
  if (foreign_) {
    tl_int32 size = VCRuntime::GetInstance()->GetSettings().GetInt(u"FMODThreadTempHeapSize", 8192);
    // A negative setting becomes 0 rather than a huge unsigned size.
    TLKR::TLTemporaryHeap::SetThreadSize(size > 0 ? static_cast<tl_uint32>(size) : 0);
  }
}

VCFmodThreadGuard::~VCFmodThreadGuard() {
  // An engine thread keeps its temporary heap, which code further up its stack may still be using.
  if (foreign_) TLThreadExitCleanup();
}

// Physical bits are tested before the stream bits, so they win in a combined type. A non-zero type
// with none of the known bits gets null without a panic.
void* VCFmodAllocate(unsigned int size, FMOD_MEMORY_TYPE type) {
  VCFmodThreadGuard guard;
  VCRuntime* rt = VCRuntime::GetInstance();
  void* block = nullptr;
  TLKR::TLAllocator* heap = nullptr;
  if (type == 0) {
    heap = rt->GetKitHeap();
    if (heap) block = PoolAllocate(rt->GetPool0(), size);
  } else if (type & kPhysicalTypes) {
    heap = rt->GetPhysicalHeap();
    if (heap) block = TLAllocate(size, kPhysicalAlignment, heap);
  } else if (type & (kStreamFile | kStreamDecode | kPersistent)) {
    if (type & kStreamFile) {
      heap = rt->GetStreamFileHeap();
      if (heap) block = TLAllocate(size, kPoolAlignment, heap);
    } else if (type & kStreamDecode) {
      heap = rt->GetStreamDecodeHeap();
      if (heap) block = TLAllocate(size, kPoolAlignment, heap);
    } else if (HasPool1()) {
      // The heap is noted here just for the fallback test and the panic report; the memory itself
      // comes from pool 1.
      heap = rt->GetPersistentHeap() ? rt->GetPersistentHeap() : rt->GetKitHeap();
      block = PoolAllocate(rt->GetPool1(), size);
    } else {
      heap = nullptr;
    }
    // This covers an absent heap, not a full one: a heap that exists but cannot serve the request
    // goes on to the panic below.
    if (!heap && rt->GetKitHeap()) {
      // The chosen heap or pool is absent: pool 0 serves.
      heap = rt->GetKitHeap();
      block = PoolAllocate(rt->GetPool0(), size);
    }
  } else {
    return nullptr;
  }
  if (!block) {
    tl_int32 id = heap ? heap->GetHeapId() : 0;
    tl_int32 freeBytes = heap ? static_cast<tl_int32>(heap->GetFreeBytes()) : 0;
    tl_int32 largest = heap ? static_cast<tl_int32>(heap->GetLargestFreeBlock()) : 0;
    TLPanic("ApplicationLibrary\\Vellacord_fmod\\Source\\FMOD\\VCFmodCallback", 694,
            "FMODのCallback内でメモリ確保に失敗しました。type:%d  HeapId: %d allocSize: %d  FreeSize: %d    MaxFree: %d",
            static_cast<tl_int32>(type), id, static_cast<tl_int32>(size), freeBytes, largest);
  }
  // The type occupies bytes 12 to 15, so a smaller block has no room for it.
  if (size >= 16) SetType(block, type);
  return block;
}

// The type argument is ignored in favour of the one stored in the block. A null block gives null,
// not a fresh allocation.
void* VCFmodReallocate(void* block, unsigned int size, FMOD_MEMORY_TYPE) {
  VCFmodThreadGuard guard;
  if (!block) return nullptr;
  VCRuntime* rt = VCRuntime::GetInstance();
  FMOD_MEMORY_TYPE type = StoredType(block);
  if (type & kPhysicalTypes) {
    TLKR::TLAllocator* heap = rt->GetPhysicalHeap();
    return heap ? heap->ReallocateAligned(block, size, kPhysicalAlignment) : nullptr;
  }
  if (type & kStreamFile) {
    TLKR::TLAllocator* heap = rt->GetStreamFileHeap();
    // Without the stream heap the block came from pool 0 in VCFmodAllocate, so it has to be
    // resized there.
    return heap ? heap->Reallocate(block, size) : PoolReallocate(rt->GetPool0(), block, size);
  }
  if (type & kStreamDecode) {
    TLKR::TLAllocator* heap = rt->GetStreamDecodeHeap();
    return heap ? heap->Reallocate(block, size) : PoolReallocate(rt->GetPool0(), block, size);
  }
  if (type & kPersistent) return PoolReallocate(HasPool1() ? rt->GetPool1() : rt->GetPool0(), block, size);
  if (type != 0) return nullptr;
  return HasKitHeap() ? PoolReallocate(rt->GetPool0(), block, size) : nullptr;
}

void VCFmodFree(void* block, FMOD_MEMORY_TYPE) {
  VCFmodThreadGuard guard;
  if (!block) return;
  VCRuntime* rt = VCRuntime::GetInstance();
  FMOD_MEMORY_TYPE type = StoredType(block);
  if (type & kPhysicalTypes) {
    // TLDeallocate takes the block alone; the heap lookups in this function tell whether a block
    // came from a heap or from the pool 0 fallback. Physical blocks have no such fallback.
    if (rt->GetPhysicalHeap()) TLDeallocate(block);
  } else if (type & kStreamFile) {
    if (rt->GetStreamFileHeap()) TLDeallocate(block);
    else PoolFree(rt->GetPool0(), block);
  } else if (type & kStreamDecode) {
    if (rt->GetStreamDecodeHeap()) TLDeallocate(block);
    else PoolFree(rt->GetPool0(), block);
  } else if (type & kPersistent) {
    PoolFree(HasPool1() ? rt->GetPool1() : rt->GetPool0(), block);
  } else if (type == 0 && HasKitHeap()) {
    PoolFree(rt->GetPool0(), block);
  }
}

FMOD_RESULT VCFmodOpen(const char* name, int, unsigned int* filesize, void** handle, void**) {
  VCFmodThreadGuard guard;
  if (!name || !handle) return FMOD_ERR_FILE_NOTFOUND;
  VCRuntime* rt = VCRuntime::GetInstance();
  TLKR::TLAllocator* kit = rt->GetKitHeap();
  VCFmodCallbackHost* host = g_host.load();
  // The name is a zero-terminated text; the kit hands over only images that start with
  // "FEV1" and a zero, so the compare stops inside either.
  if (std::strncmp(name, "FEV1", 5) == 0) {
    // A project image in memory: the kit passes the image's length in the size slot.
    // The record keeps it, so reads stop at the image's end.
    VCFmodFileRecord* record = kit ? new (kit) VCFmodFileRecord() : nullptr;
    if (!record) return FMOD_ERR_FILE_NOTFOUND;
    // The image is not copied, so it must outlive the record.
    record->memoryBase = reinterpret_cast<const tl_uint8*>(name);
    record->memoryPosition = record->memoryBase;
    record->memorySize = filesize ? *filesize : 0;
    if (host) host->AddOpenFile(record);
    *handle = record;
    return FMOD_OK;
  }
  TLKR::TLAllocator* general = rt->GetGeneralHeap();
  TLIO::TLWString path = TLIO::TLMakeWString(general);
  path.InsertNarrow(0, name, TLIO::TLWString::npos, kTLTextEncodingNative);
  tl_uint8 taken = host ? host->CallFileNameCallback(name, path) : 0;
  // With the kit's own loading disabled, a file passes when the callback took it or when its last
  // path component is a known wave bank. Without a host nothing is refused here.
  if (taken == 0 && host && host->IsFmodLoaderDisabled() && !host->HasWaveBankFile(LastComponent(name)))
    return FMOD_ERR_FILE_NOTFOUND;
  TLIO::TLFileHandle* file = new (general) TLIO::TLFileHandle(path.c_str(), general, 0, false);
  if (!file) return FMOD_ERR_FILE_NOTFOUND;
  if (!file->IsAvailable() || !file->IsFile()) {
    TLDelete(file);
    return FMOD_ERR_FILE_NOTFOUND;
  }
  VCFmodFileRecord* record = kit ? new (kit) VCFmodFileRecord() : nullptr;
  TLIO::TLFileInputStream* stream = kit ? new (kit) TLIO::TLFileInputStream(file, false) : nullptr;
  // Whatever was made so far is undone by hand, stream before file, because the record does not
  // hold either of them yet.
  if (!record || !stream || !stream->IsOpen()) {
    if (stream) {
      stream->Close();
      TLDelete(stream);
    }
    file->Close();
    TLDelete(file);
    if (record) TLDeleteToHeap(record, kit);
    return FMOD_ERR_FILE_NOTFOUND;
  }
  record->file = file;
  record->stream = stream;
  if (host) host->AddOpenFile(record);
  tl_int64 size = file->GetSize();
  // A size that does not fit 32 bits is reported as 0.
  if (filesize) *filesize = size > 0 && size <= 0xFFFFFFFFll ? static_cast<unsigned int>(size) : 0;
  *handle = record;
  return FMOD_OK;
}

FMOD_RESULT VCFmodClose(void* handle, void*) {
  VCFmodThreadGuard guard;
  VCFmodFileRecord* record = static_cast<VCFmodFileRecord*>(handle);
  if (!record) return FMOD_OK;
  // The host forgets the record before it is destroyed, so its list holds no dead pointer.
  if (VCFmodCallbackHost* host = g_host.load()) host->RemoveOpenFile(record);
  DestroyRecord(record);
  return FMOD_OK;
}

FMOD_RESULT VCFmodRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*) {
  VCFmodThreadGuard guard;
  VCFmodFileRecord* record = static_cast<VCFmodFileRecord*>(handle);
  if (bytesread) *bytesread = 0;
  if (!record || (!buffer && sizebytes)) return FMOD_ERR_FILE_BAD;
  if (record->memoryBase) {
    // Within the image: a read past its end gives what is left, at the end nothing.
    tl_size offset = static_cast<tl_size>(record->memoryPosition - record->memoryBase);
    tl_size left = offset < record->memorySize ? record->memorySize - offset : 0;
    tl_size n = sizebytes < left ? sizebytes : left;
    // With 10 bytes left, a request for 20 succeeds with 10, and the next one fails here.
    if (n == 0 && sizebytes != 0) return FMOD_ERR_FILE_BAD;
    std::memcpy(buffer, record->memoryPosition, n);
    record->memoryPosition += n;
    if (bytesread) *bytesread = static_cast<unsigned int>(n);
    return FMOD_OK;
  }
  unsigned int got = 0;
  // The stream may deliver less than asked, so reading goes on until the request is full. Unlike a
  // memory read, a short file is an error, and bytesread then stays 0.
  while (got < sizebytes) {
    tl_int32 n = record->stream->Read(static_cast<tl_uint8*>(buffer) + got, static_cast<tl_int32>(sizebytes - got));
    if (n < 1) return FMOD_ERR_FILE_BAD;
    got += static_cast<unsigned int>(n);
  }
  if (bytesread) *bytesread = sizebytes;
  return FMOD_OK;
}

FMOD_RESULT VCFmodSeek(void* handle, unsigned int pos, void*) {
  VCFmodThreadGuard guard;
  VCFmodFileRecord* record = static_cast<VCFmodFileRecord*>(handle);
  if (!record) return FMOD_ERR_FILE_BAD;
  if (record->memoryBase) {
    // A position past the image's end is refused rather than remembered.
    if (pos > record->memorySize) return FMOD_ERR_FILE_BAD;
    // A position equal to the size is accepted; the next non-empty read then fails.
    record->memoryPosition = record->memoryBase + pos;
    return FMOD_OK;
  }
  return record->stream->Seek(pos, 0) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

}  // namespace TLVC
